#pragma once
// A benchmark registry without Qt: a hive file holding QMV 3.1.0 with N sessions of 20 values each
// (the four list columns, a user and fifteen more values of the session value table), "Session 0"
// current. The explorer benchmarks and the start-up benchmark build theirs with it; Scratch is a
// private folder for such files.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/SessionValues.h"

namespace zelbench {

// A private folder for the benchmark's files, removed at the end.
struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

inline void buildSessionHive(const std::string& file, int count) {
    auto hive = zel::reg::Hive::open(file);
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

}  // namespace zelbench
