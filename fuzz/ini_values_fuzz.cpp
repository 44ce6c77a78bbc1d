// Session values as client applications or hand edits may leave them: any bytes stored as text
// must read back through the settings object without a crash, and the cut and parsed readings
// keep their promises. The input's lines are also written and read back as an ACL template.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/text/AsciiText.h"
#include "store/TIni.h"

namespace {

// A scratch hive in a private folder; both go when the program ends (the hive first, so that
// SQLite removes its -wal and -shm files, then the folder with anything left in it).
struct ScratchHive {
    std::string folder = zel::platform::createPrivateTempFolder("zelfuzz");
    std::shared_ptr<zel::reg::Hive> hive = zel::reg::Hive::open(folder + "/hive.db");
    ~ScratchHive() {
        hive.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

std::shared_ptr<zel::reg::Hive> hive() {
    static ScratchHive scratch;
    return scratch.hive;
}

void check(bool condition) {
    if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    zel::TIni ini(hive());  // no own locator: no window settings
    ini.OpenKey("\\Sessions", true);
    ini.SetSection(text.substr(0, text.find_first_of(std::string("\\\0", 2))));
    check(ini.Section().size() <= 4 * zel::TIni::kSectionLength);

    const char* names[] = {"AutoLogoff",         "Multi_Command", "Multi_ACL",    "SubVolOwner",
                           "DisableUserDeletes", "CONFIRM_ADD",   "QmvMemoryPool"};
    for (const char* name : names) ini.WriteString(ini.Section(), name, text);
    (void)ini.ReadAutoLogoff();
    check(static_cast<int>(ini.ReadMultiCommand()) <= 2);
    check(static_cast<int>(ini.ReadMultiACL()) <= 1);
    std::string owner = ini.ReadSubVolOwner();
    std::string stored = ini.ReadString(ini.Section(), "SubVolOwner", "");
    check(stored.compare(0, owner.size(), owner) == 0 && owner.size() <= 4 * 27);
    (void)ini.ReadDisableUserDeletes();
    (void)ini.ReadConfirm(zel::TConfirmCommand::Add);
    int32_t n = ini.ReadInteger(ini.Section(), "QmvMemoryPool", 2500);
    if (auto parsed = zel::parseInt32(stored)) check(*parsed == n);

    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    try {
        ini.WriteDefaultACLs(lines);
        for (const std::string& line : ini.ReadDefaultACLs()) check(line.find('=') != 0);
    } catch (const std::invalid_argument&) {
    }
    ini.EraseSection("\\Sessions");
    return 0;
}
