// zel_change_sessions FILE paste|delete [COUNT]: one user action on the sessions of QMV 3.1.0 in
// the hive FILE, recorded in its history as the explorer records it, for tests that kill it.
// - paste: COUNT (default 100) new sessions "Pasted 0", "Pasted 1", ... each written from a
//   session record block of the first session (the block Copy puts on the clipboard), the way
//   Paste writes a block from the clipboard; one entry "Paste N sessions".
// - delete: the first COUNT sessions in enumeration order, the current session left out; one
//   entry "Delete N sessions".
// Prints "done" after the commit. Exit status 0 after the commit, 1 on a registry error or when
// there are too few sessions, 2 on a wrong command line.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/SessionCatalog.h"
#include "store/history/RecordedChange.h"
#include "transfer/RegistryExport.h"
#include "transfer/SessionRecordBlock.h"

namespace {

using namespace zel;

const std::string kVersion = std::string(kMakerRootKey) + "\\QMV\\3.1.0";
const std::string kSessions = kVersion + "\\Sessions";

std::string counted(const char* verb, int count) {
    return std::string(verb) + " " + std::to_string(count) +
           (count == 1 ? " session" : " sessions");
}

int paste(const std::shared_ptr<reg::Hive>& hive, int count) {
    auto sessions = reg::RegKey::open(hive, kSessions);
    const auto names = sessions ? sessions->subkeyNames() : std::vector<std::string>{};
    if (names.empty()) {
        std::cerr << "no session to copy\n";
        return 1;
    }
    const auto block = buildSessionRecordBlock(hive, true, reg::joinPath(kSessions, names.front()));
    const SessionRecords records = parseSessionRecordBlock(block.data(), block.size());
    history::RecordedChange change(hive, counted("Paste", count), "paste");
    for (int i = 0; i < count; ++i)
        writeSessionRecords(sessions->createSubkey("Pasted " + std::to_string(i)), records);
    change.commit();
    return 0;
}

int remove(const std::shared_ptr<reg::Hive>& hive, int count) {
    auto sessions = reg::RegKey::open(hive, kSessions);
    std::string current;
    if (auto version = reg::RegKey::open(hive, kVersion))
        if (auto value = version->value("CurrentSession")) current = value->text();
    std::vector<std::string> doomed;
    for (const auto& name : sessions ? sessions->subkeyNames() : std::vector<std::string>{}) {
        if (static_cast<int>(doomed.size()) == count) break;
        if (!SameSessionName(name, current)) doomed.push_back(name);
    }
    if (static_cast<int>(doomed.size()) < count) {
        std::cerr << "fewer than " << count << " sessions to delete\n";
        return 1;
    }
    history::RecordedChange change(hive, counted("Delete", count), "delete");
    for (const auto& name : doomed) sessions->deleteSubkeyTree(name);
    change.commit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc >= 3 ? argv[2] : "";
    const int count = argc >= 4 ? std::atoi(argv[3]) : 100;
    if (argc < 3 || argc > 4 || (kind != "paste" && kind != "delete") || count <= 0) {
        std::cerr << "usage: zel_change_sessions FILE paste|delete [COUNT]\n";
        return 2;
    }
    try {
        auto hive = reg::Hive::open(argv[1]);
        const int status = kind == "paste" ? paste(hive, count) : remove(hive, count);
        if (status == 0) std::cout << "done" << std::endl;
        return status;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
