#pragma once
// The start of every Qt benchmark program, an object held for the length of main(): offscreen
// unless QT_QPA_PLATFORM says otherwise, the QApplication, a temporary folder removed at the end,
// the cache folder in it, the utility's own version, no mail system unless ZEL_BENCH_REAL_MAIL is
// set (the machine's own would start xdg-mime processes), and on request the current-zone
// provider (the zone list itself is built when first shown, as when the program starts) and the
// program-wide settings object on the current hive. At the end the settings are released and the
// current hive is let go.
#include <QApplication>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "app/ProgramSettings.h"
#include "platform/mapi/NoMailBackend.h"
#include "platform/qt/TimeZoneList.h"
#include "platform/registry/Registry.h"
#include "store/TSessionLocator.h"
#include "transfer/Mail.h"

namespace zelbench {

// The benchmark's temporary folder, for the hives and the cache.
inline std::filesystem::path& folder() {
    static std::filesystem::path dir;
    return dir;
}

// Sets QT_QPA_PLATFORM before the QApplication member reads it.
struct OffscreenByDefault {
    OffscreenByDefault() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

// Makes the temporary folder (or takes a given one) and removes it at the end when it made it.
struct BenchFolder {
    bool made = false;
    explicit BenchFolder(const std::filesystem::path& given = {}) {
        if (!given.empty()) {
            folder() = given;
            return;
        }
        char tmpl[] = "/tmp/zel-bench-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        folder() = tmpl;
        made = true;
    }
    ~BenchFolder() {
        if (made) std::filesystem::remove_all(folder());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
};

// The cache folder, the own version and the mail system, as the windows need them.
inline void setUpProgram() {
    static zel::mapi::NoMailBackend noMail;
    zel::SetCacheDirectory((folder() / "cache").string());
    std::filesystem::create_directories(folder() / "cache");
    zel::TSessionLocator own;
    own.setInternalName("zelSetupDesk");
    own.setProductVersion("3.1.0.1");
    zel::SetOwnVersionInfo(own);
    if (qEnvironmentVariableIsEmpty("ZEL_BENCH_REAL_MAIL")) zel::setMapiBackend(&noMail);
}

class QtBenchSetup {
  public:
    QtBenchSetup(int& argc, char** argv) : app_(argc, argv) { setUpProgram(); }
    ~QtBenchSetup() {
        if (settings_) zel::ReleaseProgramSettings();
        zel::reg::Hive::setCurrent(nullptr);
    }
    QtBenchSetup(const QtBenchSetup&) = delete;
    QtBenchSetup& operator=(const QtBenchSetup&) = delete;

    // The current-zone provider only: the zone list stays unbuilt until a dialog shows it.
    static void installZoneProvider() { zel::InstallSystemTimeZoneProvider(); }
    // The program-wide settings object on the current hive, released at the end.
    void createProgramSettings() {
        zel::CreateProgramSettings(zel::reg::Hive::current());
        settings_ = true;
    }

  private:
    OffscreenByDefault offscreen_;
    QApplication app_;
    BenchFolder folder_;
    bool settings_ = false;
};

}  // namespace zelbench
