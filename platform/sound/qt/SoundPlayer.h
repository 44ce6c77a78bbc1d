#pragma once
// Playing a wave file synchronously, as the Try buttons of the Sound Scheme tab do.
//
// Contract
// - PlaySoundFileSync returns when the sound has finished, or at the latest after its playing
//   time plus the margin: a device that never reports the end cannot hang the caller. While it
//   waits, the program repaints but takes no user input.
// - It shows nothing and never raises; the status says what happened: played; notPlayable (not a
//   wave file the player can play, unreadable, or the player refused it); noDevice (the machine
//   has no sound output, or the program's sound module is not installed); timedOut (the end was
//   not reported in time).
// - The player is the sound module libzelsound, loaded at the first call from the folder given to
//   SetSoundModuleFolder (tests), the program's folder, or ../lib/zel-session-manager beside it.
#include <QString>

namespace zel::sound {

enum class TSoundStatus { played, notPlayable, noDevice, timedOut };

// Longest file taken (a wave file of this size plays for several minutes).
inline constexpr qint64 kMaxSoundFileBytes = 64 * 1024 * 1024;
// Time allowed beyond the sound's length, and for loading it.
inline constexpr int kSoundMarginMs = 2000;

TSoundStatus PlaySoundFileSync(const QString& path, int marginMs = kSoundMarginMs);

const char* SoundStatusName(TSoundStatus status);

// Where to look for the sound module first (before the first sound); empty = nowhere special.
void SetSoundModuleFolder(const QString& folder);

}  // namespace zel::sound
