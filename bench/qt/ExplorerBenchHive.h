#pragma once
// The explorer benchmarks' registry: a temporary folder with hives holding QMV 3.1.0 with N
// sessions of 20 values each (the four list columns, a user and fifteen more values of the session
// value table), "Session 0" current; the program set up as the explorer needs it (cache folder,
// own version, no mail system unless ZEL_BENCH_REAL_MAIL is set).
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "platform/mapi/NoMailBackend.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/SessionValues.h"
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

inline void buildHive(int count) {
    auto hive = zel::reg::Hive::open(hivePath(count));
    const std::string sessions = std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0\\Sessions";
    std::vector<std::string> extra;
    for (const auto& v : zel::SessionValues()) {
        std::string name(v.name);
        if (name == zel::kValueHostAddress || name == zel::kValuePort ||
            name == zel::kValueServer || name == zel::kValueComment || name == "User")
            continue;
        if (extra.size() < 15) extra.push_back(name);
    }
    zel::reg::Hive::Transaction t(*hive);
    for (int i = 0; i < count; ++i) {
        auto key = zel::reg::RegKey::create(hive, sessions + "\\Session " + std::to_string(i));
        key.setString("Host_IP_Addr",
                      "192.168." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256));
        key.setDword("TcpIp_Port", 3000 + i % 100);
        key.setString("Server", "$ZEL" + std::to_string(i % 10));
        key.setString("Comment_Remarks", "Session number " + std::to_string(i));
        key.setString("User", "OPS.MANAGER");
        for (const auto& name : extra) key.setString(name, "0");
    }
    zel::reg::RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0")
        .setString("CurrentSession", "Session 0");
    t.commit();
}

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
