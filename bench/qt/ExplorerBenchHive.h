#pragma once
// The explorer benchmarks' registry: a temporary folder with hives holding QMV 3.1.0 with N
// sessions of 20 values each (the four list columns, a user and fifteen more values of the session
// value table), "Session 0" current; the program set up as the explorer needs it (cache folder,
// own version, no mail system unless ZEL_BENCH_REAL_MAIL is set).
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "bench/SessionHive.h"
#include "platform/mapi/NoMailBackend.h"
#include "platform/registry/Registry.h"
#include "store/TSessionLocator.h"
#include "transfer/Mail.h"

namespace zelbench {

inline std::filesystem::path& folder() {
    static std::filesystem::path dir;
    return dir;
}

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
};

inline std::string hivePath(int sessions) {
    return (folder() / ("registry-" + std::to_string(sessions) + ".db")).string();
}

inline void buildHive(int count) { buildSessionHive(hivePath(count), count); }

inline void useHive(int sessions) {
    zel::reg::Hive::setCurrent(zel::reg::Hive::open(hivePath(sessions)));
}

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

}  // namespace zelbench
