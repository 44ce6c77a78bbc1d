// The sound module (libzelsound): the only code that uses Qt Multimedia, which brings in the sound
// server's client and a dozen codec libraries. It is a module of its own so that the program loads
// them at the first sound and not at start-up (SoundPlayer.cpp loads it).
//
// QSoundEffect plays uncompressed wave files with little latency, which is what the system's
// "play this file" call offers. It loads and plays asynchronously, so the call waits in a local
// event loop that ignores user input; the wait is bounded because a sound server that is missing
// or stalled may never report the end.
#include "platform/sound/qt/SoundPlayer.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <span>

#include "platform/sound/WaveFile.h"

namespace zel::sound {

namespace {

// Runs events until done() holds or the time is up; true when done() held.
template <class Done>
bool waitFor(QSoundEffect& effect, int timeoutMs, Done done) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto check = [&] {
        if (done()) loop.quit();
    };
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, check);
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, check);
    timer.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

TSoundStatus playWaveFile(const QString& path, int marginMs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSoundFileBytes)
        return TSoundStatus::notPlayable;
    const QByteArray bytes = file.readAll();
    const auto info = ParseWaveHeader(std::span(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                static_cast<size_t>(bytes.size())));
    if (!info || info->format != 1) return TSoundStatus::notPlayable;

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return TSoundStatus::noDevice;

    QSoundEffect effect(device);
    effect.setSource(QUrl::fromLocalFile(path));
    const bool loaded = waitFor(effect, marginMs, [&] {
        return effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error;
    });
    if (!loaded) return TSoundStatus::timedOut;
    if (effect.status() == QSoundEffect::Error) return TSoundStatus::notPlayable;

    bool started = false;
    effect.play();
    const uint64_t length = info->durationMs();
    const int bound = static_cast<int>(std::min<uint64_t>(length, 10u * 60 * 1000)) + marginMs;
    const bool ended = waitFor(effect, bound, [&] {
        if (effect.isPlaying()) started = true;
        return started && !effect.isPlaying();
    });
    if (!ended) {
        effect.stop();
        return TSoundStatus::timedOut;
    }
    return TSoundStatus::played;
}

}  // namespace

}  // namespace zel::sound

// The module's one entry point, found by name: plays the file (UTF-16 path) and gives the
// TSoundStatus as an int.
extern "C" Q_DECL_EXPORT int zelPlaySoundFile(const char16_t* path, qsizetype length,
                                              int marginMs) {
    const QString file = QString::fromUtf16(path, length);
    return static_cast<int>(zel::sound::playWaveFile(file, marginMs));
}
