// zelsession history [PRODUCT [VERSION [SESSION]]] [--json]: the changes this program made, newest
// first. Names are checked and found as export finds them; a product, version or session that is
// gone now is still listed when the history holds changes of it (a deleted session is what one
// looks for here), and refused only when neither the registry nor the history knows it. Reading
// the history never writes: a registry that does not exist is an empty history.
#include <ostream>
#include <sstream>

#include "cli/Commands.h"
#include "cli/HistoryText.h"
#include "cli/RegistryAccess.h"
#include "cli/SessionLookup.h"

namespace zel::cli {

const char* const kHistoryUsage =
    "  zelsession history [PRODUCT [VERSION [SESSION]]] [--json]\n"
    "      Lists the changes made to the sessions (of PRODUCT, VERSION or SESSION), newest\n"
    "      first, one per line, tab-separated: history entry, local time, what was done,\n"
    "      the sessions it touched (their number and the first few when there are many).\n"
    "      --json writes a JSON array instead, one object per entry: id, when (ISO 8601),\n"
    "      what, action, sessions (every one) and keys (keys above the sessions).\n";

namespace {

void printText(const std::vector<history::HistoryEntry>& entries, std::ostream& out) {
    for (const auto& e : entries) {
        auto names = sessionNames(e);
        // Set As Default touches the version's key only: name that instead of nothing.
        if (names.empty()) names = otherKeyNames(e);
        out << e.id << "\t" << localTimeText(e.atMs) << "\t" << e.what << "\t"
            << shortNameList(names) << "\n";
    }
}

std::string jsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + jsonString(items[i]);
    return out + "]";
}

void printJson(const std::vector<history::HistoryEntry>& entries, std::ostream& out) {
    out << "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        out << (i ? ",\n " : "\n ") << "{\"id\": " << e.id
            << ", \"when\": " << jsonString(isoTimeText(e.atMs))
            << ", \"what\": " << jsonString(e.what) << ", \"action\": " << jsonString(e.action)
            << ", \"sessions\": " << jsonArray(sessionNames(e))
            << ", \"keys\": " << jsonArray(otherKeyNames(e)) << "}";
    }
    out << (entries.empty() ? "]\n" : "\n]\n");
}

int listHistory(const Args& names, bool json, std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    std::vector<history::HistoryEntry> entries;
    if (hive) {
        auto at = [&](size_t i) { return i < names.size() ? names[i] : std::string(); };
        entries = history::SessionHistory(hive).list(at(0), at(1), at(2));
    }
    if (entries.empty() && !names.empty()) {
        std::ostringstream why;
        if (!findNames(hive, names, "history", why)) {
            err << why.str();
            return exitRefused;
        }
    }
    if (json) {
        printJson(entries, out);
    } else {
        printText(entries, out);
    }
    return exitOk;
}

}  // namespace

int runHistory(const Args& args, std::ostream& out, std::ostream& err) {
    Args names;
    bool json = false;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kHistoryUsage;
            return exitOk;
        }
        if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] == '-') {
            err << "zelsession history: unknown option " << a << "\n" << kHistoryUsage;
            return exitUsage;
        } else {
            names.push_back(a);
        }
    }
    if (names.size() > 3) {
        err << "zelsession history: too many arguments\n" << kHistoryUsage;
        return exitUsage;
    }
    if (!checkNames(names, "history", err)) return exitRefused;
    try {
        return listHistory(names, json, out, err);
    } catch (const std::exception& e) {
        err << "zelsession history: " << e.what() << "\n";
        return exitRefused;
    }
}

}  // namespace zel::cli
