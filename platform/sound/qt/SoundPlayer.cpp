// The player itself is a module (libzelsound, SoundModule.cpp) loaded at the first sound: Qt
// Multimedia and the libraries it needs (the sound server's client, codecs, networking) would
// otherwise be loaded and initialised before the first window, for a button few users press.
#include "platform/sound/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "app/AppPaths.h"

namespace zel::sound {

namespace {

using PlayFunction = int (*)(const char16_t*, qsizetype, int);

QString& moduleFolder() {
    static QString folder;
    return folder;
}

// Beside the program (the build tree), then the installed place of the program's own libraries.
PlayFunction loadPlayer() {
    static PlayFunction play = [] () -> PlayFunction {
        QStringList folders;
        if (!moduleFolder().isEmpty()) folders << moduleFolder();
        const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
        for (const std::string& folder : OwnFileFolders(programFolder, OwnFileKind::module))
            folders << QString::fromStdString(folder);
        for (const QString& folder : folders) {
            QLibrary module(QDir(folder).filePath(QStringLiteral("libzelsound")));
            if (!module.load()) continue;
            // The module stays loaded for the program's lifetime (QLibrary does not unload it).
            if (auto f = reinterpret_cast<PlayFunction>(module.resolve("zelPlaySoundFile")))
                return f;
        }
        return nullptr;
    }();
    return play;
}

}  // namespace

void SetSoundModuleFolder(const QString& folder) {
    moduleFolder() = folder;
}

const char* SoundStatusName(TSoundStatus status) {
    switch (status) {
        case TSoundStatus::played: return "played";
        case TSoundStatus::notPlayable: return "not playable";
        case TSoundStatus::noDevice: return "no sound device";
        case TSoundStatus::timedOut: return "timed out";
    }
    return "";
}

TSoundStatus PlaySoundFileSync(const QString& path, int marginMs) {
    PlayFunction play = loadPlayer();
    if (!play) return TSoundStatus::noDevice;  // no sound support installed
    return static_cast<TSoundStatus>(play(reinterpret_cast<const char16_t*>(path.utf16()),
                                          path.size(), marginMs));
}

}  // namespace zel::sound
