// zelsession restore PRODUCT VERSION SESSION [--as NEW] [--at ID]: one session as it was, from
// the history. A session of that name that exists now is never overwritten by a session it is
// not: only --at may put an earlier state of the same session back in its place (that is one
// more change, and can be undone in turn).
#include <optional>
#include <ostream>

#include "app/HistorySettings.h"
#include "cli/Commands.h"
#include "cli/RegistryAccess.h"
#include "cli/SessionLookup.h"
#include "platform/text/AsciiText.h"
#include "store/SessionCatalog.h"
#include "store/history/SessionHistory.h"

namespace zel::cli {

const char* const kRestoreUsage =
    "  zelsession restore PRODUCT VERSION SESSION [--as NEW] [--at ID]\n"
    "      Puts SESSION back as it was before it was last deleted, or with --at as it was\n"
    "      before history entry ID; with --as under the name NEW. A name taken now is\n"
    "      refused (give --as), except that --at puts the earlier state of a session that\n"
    "      still exists back in its place. Prints the new history entry, which zelsession\n"
    "      undo can undo.\n";

namespace {

int usage(std::ostream& err, const std::string& why) {
    err << "zelsession restore: " << why << "\n" << kRestoreUsage;
    return exitUsage;
}

// Whether entry `entry` left the session `name` of product / version in place: then a session
// of that name now is the one whose earlier state is asked for.
bool entryKeptSession(const history::SessionHistory& h, int64_t entry, const Args& names) {
    const auto e = h.entry(entry);
    if (!e) return false;
    for (const auto& key : e->keys)
        if (!key.session.empty() && reg::foldName(key.product) == reg::foldName(names[0]) &&
            reg::foldName(key.version) == reg::foldName(names[1]) &&
            reg::foldName(key.session) == reg::foldName(names[2]))
            return key.existsAfter;
    return false;
}

int restore(const Args& names, const std::optional<std::string>& asName, std::optional<int64_t> at,
            std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    if (!hive) {
        err << "zelsession restore: the history holds no session " << names[0] << " " << names[1]
            << " " << names[2] << "\n";
        return exitRefused;
    }
    ApplyHistorySettings(hive);
    history::SessionHistory h(hive);
    const auto [entry, seq] = h.findSessionState(names[0], names[1], names[2], at.value_or(0));
    const std::string name = asName.value_or(names[2]);
    const bool sameName = reg::foldName(name) == reg::foldName(names[2]);
    bool replace = false;
    if (hive->keyExists(reg::joinPath(sessionsKeyPath(names[0], names[1]), name))) {
        replace = at && sameName && entryKeptSession(h, entry, names);
        if (!replace) {
            err << "zelsession restore: a session named " << name << " already exists in "
                << names[0] << " " << names[1] << "; give another name with --as NEW\n";
            return exitRefused;
        }
    }
    const int64_t made = h.restore(entry, seq, asName && !sameName ? *asName : "", replace);
    const auto done = h.entry(made);
    out << (done ? done->what : "Restore session " + name) << ": history entry " << made << "\n";
    return exitOk;
}

}  // namespace

int runRestore(const Args& args, std::ostream& out, std::ostream& err) {
    Args names;
    std::optional<std::string> asName;
    std::optional<int64_t> at;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kRestoreUsage;
            return exitOk;
        }
        if (a == "--as" || a == "--at") {
            if (i + 1 == args.size() || (a == "--as" ? asName.has_value() : at.has_value()))
                return usage(err, a + " needs one value");
            const std::string& value = args[++i];
            if (a == "--as") {
                asName = value;
                continue;
            }
            const auto number = parseInt32(value);
            if (!number || *number <= 0 || Trim(value) != value)
                return usage(err, "\"" + value + "\" is not a history entry number");
            at = *number;
        } else if (!a.empty() && a[0] == '-') {
            return usage(err, "unknown option " + a);
        } else {
            names.push_back(a);
        }
    }
    if (names.size() != 3) return usage(err, "give PRODUCT VERSION SESSION");
    Args checked = names;
    if (asName) checked.push_back(*asName);
    if (!checkNames(checked, "restore", err)) return exitRefused;
    try {
        return restore(names, asName, at, out, err);
    } catch (const std::exception& e) {
        err << "zelsession restore: " << e.what()
            << "\nzelsession restore: nothing was restored.\n";
        return exitRefused;
    }
}

}  // namespace zel::cli
