// zelsession undo [ID] [--dry-run] [--force]: the explorer's Undo for scripts and for the
// administrator at a terminal. Without ID it takes the step the explorer's Edit > Undo would
// take; with ID one entry, as long as no later entry touched its sessions (putting back an older
// state under a later change would lose that change without a word). Where the explorer asks
// before overwriting a change another program made, the command line cannot ask: it refuses and
// names the sessions, and --force is the "yes".
#include <optional>
#include <ostream>

#include "app/HistorySettings.h"
#include "cli/Commands.h"
#include "cli/HistoryText.h"
#include "cli/RegistryAccess.h"
#include "platform/text/AsciiText.h"

namespace zel::cli {

const char* const kUndoUsage =
    "  zelsession undo [ID] [--dry-run] [--force]\n"
    "      Undoes the last change (as the explorer's Edit > Undo does), or history entry ID\n"
    "      when no later entry touched its sessions; undoing an undo redoes the change.\n"
    "      Prints the new history entry. A session changed since by another program or\n"
    "      window is not overwritten unasked: the undo is refused, naming the sessions, and\n"
    "      --force (there is no question on the command line) undoes all the same.\n"
    "      --dry-run prints each session that would be restored, removed or set back, and\n"
    "      changes nothing. Exit status 1 when there is nothing to undo.\n";

namespace {

// What the command puts back: the before-images of `entry`, as a new entry `what` / `action`.
struct UndoPlan {
    int64_t entry = 0;
    std::string what;
    std::string action;
};

std::string withoutPrefix(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

// The plan for entry id, following the undo and redo stacks where the entry is on top of one.
UndoPlan planFor(const history::SessionHistory& h, const history::HistoryEntry& e) {
    if (auto step = h.nextUndo(); step && step->entry == e.id)
        return {e.id, "Undo " + step->what, "undo"};
    if (auto step = h.nextRedo(); step && step->entry == e.id)
        return {e.id, "Redo " + step->what, "redo"};
    // An undo undone is a redo of the change it undid, and the other way round.
    if (e.action == "undo") return {e.id, "Redo " + withoutPrefix(e.what, "Undo "), "redo"};
    if (e.action == "redo") return {e.id, "Undo " + withoutPrefix(e.what, "Redo "), "undo"};
    return {e.id, "Undo " + e.what, "undo"};
}

const char* putBackWord(const history::TouchedKey& key) {
    if (key.existedBefore && key.existsAfter) return "set back";
    if (key.existedBefore) return "restored";
    if (key.existsAfter) return "removed";
    return nullptr;  // neither before nor after: nothing to put back
}

int undo(std::optional<int64_t> id, bool dryRun, bool force, std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    if (!hive) {
        err << "zelsession undo: there is nothing to undo\n";
        return exitRefused;
    }
    ApplyHistorySettings(hive);
    history::SessionHistory h(hive);
    std::optional<history::HistoryEntry> entry;
    UndoPlan plan;
    if (!id) {
        const auto step = h.nextUndo();
        if (!step) {
            err << "zelsession undo: there is nothing to undo\n";
            return exitRefused;
        }
        entry = h.entry(step->entry);
        plan = {step->entry, "Undo " + step->what, "undo"};
    } else {
        entry = h.entry(*id);
        if (!entry) {
            err << "zelsession undo: there is no history entry " << *id << "\n";
            return exitRefused;
        }
        plan = planFor(h, *entry);
        // The top of a stack is undone as Edit > Undo undoes it, whatever came and went since.
        const bool onTop = plan.action == "undo" ? h.nextUndo() && h.nextUndo()->entry == *id
                                                 : h.nextRedo() && h.nextRedo()->entry == *id;
        if (!onTop) {
            const auto later = h.laterEntriesTouching(*id);
            if (!later.empty()) {
                err << "zelsession undo: history entry " << entryLabel(*entry)
                    << " cannot be undone: later entries changed the same sessions:";
                for (size_t i = 0; i < later.size(); ++i) {
                    const auto other = h.entry(later[i]);
                    err << (i ? ", " : " ")
                        << (other ? entryLabel(*other) : std::to_string(later[i]));
                }
                err << ". Undo those first.\n";
                return exitRefused;
            }
        }
    }
    if (!entry) {
        err << "zelsession undo: history entry " << plan.entry << " is gone\n";
        return exitRefused;
    }
    const auto changed = h.changedSince(plan.entry);
    if (!changed.empty() && !force) {
        err << "zelsession undo: changed since history entry " << entryLabel(*entry)
            << " by another program or window: " << shortNameList(changed)
            << ". Nothing was undone; --force undoes all the same.\n";
        return exitRefused;
    }
    if (dryRun) {
        out << plan.what << " (history entry " << plan.entry << ") would put back:\n";
        for (const auto& key : entry->keys)
            if (const char* word = putBackWord(key))
                out << "  " << key.displayName() << ": " << word << "\n";
        out << "Dry run: nothing was changed.\n";
        return exitOk;
    }
    const int64_t made = h.putBack(plan.entry, plan.what, plan.action);
    if (made == 0) {
        out << plan.what << ": nothing had to change.\n";
    } else {
        out << plan.what << ": history entry " << made << "\n";
    }
    return exitOk;
}

}  // namespace

int runUndo(const Args& args, std::ostream& out, std::ostream& err) {
    std::optional<int64_t> id;
    bool dryRun = false;
    bool force = false;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kUndoUsage;
            return exitOk;
        }
        if (a == "--dry-run" || a == "-n") {
            dryRun = true;
        } else if (a == "--force") {
            force = true;
        } else if (!a.empty() && a[0] == '-') {
            err << "zelsession undo: unknown option " << a << "\n" << kUndoUsage;
            return exitUsage;
        } else if (id) {
            err << "zelsession undo: one ID only (\"" << a << "\" is one too many)\n" << kUndoUsage;
            return exitUsage;
        } else {
            const auto number = parseInt32(a);
            if (!number || *number <= 0 || Trim(a) != a) {
                err << "zelsession undo: \"" << a << "\" is not a history entry number\n"
                    << kUndoUsage;
                return exitUsage;
            }
            id = *number;
        }
    }
    try {
        return undo(id, dryRun, force, out, err);
    } catch (const std::exception& e) {
        err << "zelsession undo: " << e.what() << "\nzelsession undo: nothing was undone.\n";
        return exitRefused;
    }
}

}  // namespace zel::cli
