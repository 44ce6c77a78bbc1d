#pragma once
// The program-wide settings object: one TIni made at start-up, placed on the utility's own
// current session, and released last (releasing it stores its window settings).
//
// Contract
// - CreateProgramSettings makes the object (replacing and releasing any earlier one): lazy
//   writing off, root HKEY_CURRENT_USER, window settings of the utility's own version
//   (OwnVersionInfo()). When the own locator names no version key (no version resource), it
//   stays on the root with an empty Section. Otherwise it runs the upgrade hook for the own
//   locator, opens (creating it) the own version key's "Sessions" key and sets Section to
//   OwnCurrentSession(), cut to 32 characters.
//   Registry errors raise reg::RegistryError; the object is then not installed.
// - The upgrade of sessions between versions lives in the start-up code: it installs its routine
//   with SetUpgradeSessionsHook before calling CreateProgramSettings. Without a hook, no upgrade
//   is run.
// - ProgramSettings() is nullptr before creation and after release.

#include <memory>

#include "platform/registry/Registry.h"
#include "store/TIni.h"
#include "store/TSessionLocator.h"

namespace zel {

// Copies the sessions of the previous installed version to the locator's version (no question is
// asked for the utility's own locator).
using TUpgradeSessionsHook = void (*)(const TSessionLocator& locator,
                                      const std::shared_ptr<reg::Hive>& hive);
// nullptr restores the default, which does nothing.
void SetUpgradeSessionsHook(TUpgradeSessionsHook hook);
TUpgradeSessionsHook UpgradeSessionsHook();

TIni& CreateProgramSettings(std::shared_ptr<reg::Hive> hive = reg::Hive::current());
TIni* ProgramSettings();
// Releases the object (its destructor writes the window settings).
void ReleaseProgramSettings();

}  // namespace zel
