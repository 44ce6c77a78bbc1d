// Undo puts images back in an order that never needs a key that is not there yet: keys above the
// sessions that existed (shallow ones first), then the session keys, then the keys above the
// sessions that the entry had made (deep ones first), which by then hold nothing of their own.
#include "store/history/SessionHistory.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/registry/HistoryTables.h"
#include "store/MakerRootKey.h"
#include "store/SessionCatalog.h"
#include "store/SessionNameRules.h"
#include "store/history/KeyImage.h"
#include "store/history/KeyPlace.h"
#include "store/history/RecordedChange.h"
#include "store/history/UnsettledEntries.h"

namespace zel::history {

namespace {

namespace rows = reg::history;

// Product and version are read off by depth, so an item for a product key leaves version and
// session empty.
TouchedKey touchedKey(const rows::ItemRow& item) {
    TouchedKey key;
    const auto segments = reg::splitPath(item.path);
    if (segments.size() >= kProductDepth) key.product = segments[kProductDepth - 1];
    if (segments.size() >= kVersionDepth) key.version = segments[kVersionDepth - 1];
    // A kept-whole key beside "Sessions" has depth 5, not 6, so it gets no session name and
    // displayName falls back to its path.
    if (item.tree && segments.size() == kSessionDepth) key.session = segments.back();
    key.path = item.path;
    key.existedBefore = item.before.has_value();
    key.existsAfter = item.afterHash.has_value();
    return key;
}

// A key that came or went with everything below it, or was kept whole: whatever lies below it
// is its business too.
bool wholeTree(const rows::ItemRow& item) {
    // The last two tests matter for containers: a version key present before and after had just
    // its own values kept and covers nothing below it, while one that was created or deleted
    // covers its tree.
    return item.tree || !item.before || !item.afterHash;
}

// The folded paths above a folded path ("\A\B\C" gives "\A\B" and "\A").
std::vector<std::string> ancestorsOf(const std::string& fold) {
    std::vector<std::string> out;
    // For "\A\B\C" the backslashes are found at 4, 2 and 0: the first two give "\A\B" and "\A",
    // and 0 ends the loop. The at > 0 test also keeps at - 1 from wrapping round.
    for (size_t at = fold.rfind('\\'); at != std::string::npos && at > 0;
         at = fold.rfind('\\', at - 1)) {
        out.push_back(fold.substr(0, at));
    }
    return out;
}

// Tells whether items of other entries concern the keys of one entry: the same key, or one key
// below another that was kept whole or that came or went with its tree.
class Overlap {
  public:
    // Builds the three sets once, so each foreign item costs a few lookups instead of a comparison
    // with every item of this entry.
    explicit Overlap(const std::vector<rows::ItemRow>& mine) {
        for (const auto& m : mine) {
            exact_.insert(m.fold);
            if (wholeTree(m)) covering_.insert(m.fold);
            for (auto& a : ancestorsOf(m.fold)) above_.insert(std::move(a));
        }
    }
    bool touches(const rows::ItemRow& theirs) const {
        // Three cases in turn: the same key; their whole tree above one of ours (they deleted the
        // version, we changed a session in it); our whole tree above their key (the reverse). Two
        // sessions side by side share ancestors but match none of these, so they do not overlap.
        if (exact_.contains(theirs.fold)) return true;
        if (wholeTree(theirs) && above_.contains(theirs.fold)) return true;
        for (const auto& a : ancestorsOf(theirs.fold))
            if (covering_.contains(a)) return true;
        return false;
    }

  private:
    std::set<std::string> exact_, covering_, above_;
};

// The back of each vector is the step to take next. A step pairs the entry whose images would be
// put back with the words of the action it began as.
struct Stacks {
    std::vector<HistoryStep> undo, redo;
};

// The stacks as the history leaves them (see the contract).
Stacks stacksOf(const std::vector<rows::EntryRow>& entries) {
    // Replays the entries in the order given, which has to be oldest first. With 1 "new", 2
    // "rename" and 3 an undo of 2, undo holds 1 and redo holds 3 under the words of 2. Redoing
    // puts back entry 3 and adds entry 4 with target 3, which moves the step to undo as 4.
    Stacks s;
    auto take = [](std::vector<HistoryStep>& from, int64_t id) -> std::optional<HistoryStep> {
        auto it = std::find_if(from.begin(), from.end(),
                               [&](const HistoryStep& step) { return step.entry == id; });
        if (it == from.end()) return std::nullopt;
        HistoryStep step = *it;
        from.erase(it);
        return step;
    };
    for (const auto& e : entries) {
        // Target 0 marks an ordinary action, restore included. It clears redo, since the undone
        // steps no longer follow from the present state.
        if (e.target == 0) {
            s.undo.push_back({e.id, e.what});
            s.redo.clear();
        } else if (auto step = take(s.undo, e.target)) {
            s.redo.push_back({e.id, step->what});
        } else if (auto again = take(s.redo, e.target)) {
            // An undo or redo whose target is on neither stack, for instance because the retention
            // dropped that entry, is passed over and changes nothing.
            s.undo.push_back({e.id, again->what});
        }
    }
    return s;
}

}  // namespace

std::string TouchedKey::displayName() const {
    if (!session.empty()) return product + " " + version + " " + session;
    const auto segments = reg::splitPath(path);
    std::string out;
    // Starts at the product: five segments ending in P, V and "Sessions" give "P\V\Sessions". The
    // maker root has nothing from there on, so its full path is returned instead.
    for (size_t i = kProductDepth - 1; i < segments.size(); ++i)
        out += (out.empty() ? "" : "\\") + segments[i];
    return out.empty() ? path : out;
}

SessionHistory::SessionHistory(std::shared_ptr<reg::Hive> hive) : hive_(std::move(hive)) {
    // Settles what a killed commit left behind before this object reads the history for the first
    // time.
    settleUnsettledEntries(hive_);
}

std::vector<HistoryEntry> SessionHistory::list(std::string_view product,
                                               std::string_view version,
                                               std::string_view session) const {
    reg::Hive::ReadTransaction read(*hive_);
    std::vector<HistoryEntry> out;
    std::set<int64_t> wanted;
    // An empty product means the whole history, whatever version and session say. A session counts
    // only when its version is given too.
    const bool narrowed = !product.empty();
    if (narrowed) {
        std::string prefix = reg::joinPath(kMakerRootKey, product);
        if (!version.empty()) prefix = reg::joinPath(prefix, version);
        if (!version.empty() && !session.empty())
            prefix = reg::joinPath(sessionsKeyPath(product, version), session);
        // Split, joined and folded the way the recorder builds an item's fold; a prefix made
        // otherwise could miss the stored rows.
        prefix = reg::foldName(joinSegments(reg::splitPath(prefix)));
        for (const auto& item : rows::itemsBelow(*hive_, prefix)) wanted.insert(item.entry);
        // A key above the one asked for that went or came (a product deleted) touched it too.
        // Those are rare; they are found through the entries' own items below.
    }
    const auto all = rows::entries(*hive_);
    // Walks backwards, so the last entry in the table comes first in the result.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (narrowed && !wanted.contains(it->id)) continue;
        HistoryEntry e{it->id, it->atMs, it->what, it->action, it->target, {}};
        for (const auto& item : rows::items(*hive_, it->id, false))
            e.keys.push_back(touchedKey(item));
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<HistoryEntry> SessionHistory::entry(int64_t id) const {
    reg::Hive::ReadTransaction read(*hive_);
    auto row = rows::entry(*hive_, id);
    if (!row) return std::nullopt;
    HistoryEntry e{row->id, row->atMs, row->what, row->action, row->target, {}};
    for (const auto& item : rows::items(*hive_, id, false)) e.keys.push_back(touchedKey(item));
    return e;
}

// The stacks are worked out from the stored entries on each call and never cached, so entries
// added or pruned in the meantime are taken into account.
std::optional<HistoryStep> SessionHistory::nextUndo() const {
    reg::Hive::ReadTransaction read(*hive_);
    auto stacks = stacksOf(rows::entries(*hive_));
    if (stacks.undo.empty()) return std::nullopt;
    return stacks.undo.back();
}

std::optional<HistoryStep> SessionHistory::nextRedo() const {
    reg::Hive::ReadTransaction read(*hive_);
    auto stacks = stacksOf(rows::entries(*hive_));
    if (stacks.redo.empty()) return std::nullopt;
    return stacks.redo.back();
}

std::vector<std::string> SessionHistory::changedSince(int64_t id) const {
    reg::Hive::ReadTransaction read(*hive_);
    std::vector<std::string> out;
    for (const auto& item : rows::items(*hive_, id, false)) {
        // Compares the key's present state with the one the entry left, not the history in
        // between. An empty afterHash stands for a key that was gone once the entry was made.
        if (currentFingerprint(hive_, item) != item.afterHash)
            out.push_back(touchedKey(item).displayName());
    }
    return out;
}

std::vector<int64_t> SessionHistory::laterEntriesTouching(int64_t id) const {
    reg::Hive::ReadTransaction read(*hive_);
    std::vector<int64_t> out;
    const Overlap overlap(rows::items(*hive_, id, false));
    for (const auto& e : rows::entries(*hive_)) {
        // Relies on ids growing with time; the test also leaves out the entry itself. Undo and
        // redo entries count like any others, so an entry that was undone usually reports its own
        // undo.
        if (e.id <= id) continue;
        const auto theirs = rows::items(*hive_, e.id, false);
        if (std::any_of(theirs.begin(), theirs.end(),
                        [&](const auto& t) { return overlap.touches(t); }))
            out.push_back(e.id);
    }
    return out;
}

int64_t SessionHistory::putBack(int64_t id, const std::string& what, const std::string& action) {
    // Opened before anything is written, so the keys as they are now become the before-images of
    // the new entry. That is what makes an undo redoable: redo simply puts back the undo's entry.
    // A throw further down rolls everything back.
    RecordedChange change(hive_, what, action, id);
    auto items = rows::items(*hive_, id, true);
    // An entry without items is no error as long as its row exists; an unknown id is.
    if (items.empty() && !rows::entry(*hive_, id))
        throw HistoryError("There is no history entry " + std::to_string(id));
    auto depth = [](const rows::ItemRow& item) { return reg::splitPath(item.path).size(); };
    // Pointers into items, which must therefore stay unchanged until the last loop is done.
    // Sessions that did not exist before the entry go into the sessions group too, and are deleted
    // there.
    std::vector<const rows::ItemRow*> kept, sessions, made;
    for (const auto& item : items) {
        if (item.tree) sessions.push_back(&item);
        else if (item.before) kept.push_back(&item);
        else made.push_back(&item);
    }
    // Shallow first, so a product at depth 3 is written before its version at depth 4.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](auto* a, auto* b) { return depth(*a) < depth(*b); });
    std::stable_sort(made.begin(), made.end(),
                     [&](auto* a, auto* b) { return depth(*a) > depth(*b); });
    // These images hold a container's own values; the sessions below it have items of their own.
    for (auto* item : kept) writeBack(hive_, item->path, *item->before, false);
    // Thousands of sessions of one version: their parent is opened once.
    std::unordered_map<std::string, std::optional<reg::RegKey>> parents;
    for (auto* item : sessions) {
        auto segments = reg::splitPath(item->path);
        const std::string name = segments.back();
        segments.pop_back();
        const std::string parentPath = joinSegments(segments);
        auto& parent = parents[reg::foldName(parentPath)];
        // A parent that was not found is stored as empty and looked for again at the next item,
        // and one that no longer exists is not reused.
        if (!parent || !parent->exists()) parent = reg::RegKey::open(hive_, parentPath);
        if (item->before) {
            const auto image = decodeTreeImage(*item->before);
            // The container may be missing although this entry never touched it, for example when
            // a later entry deleted it, so it has no item in the kept group and is made here.
            if (!parent) parent = reg::RegKey::create(hive_, parentPath);
            writeBack(*parent, name, image);
        } else if (parent) {
            // No before-image means the entry created this key, so putting back removes it.
            // Without a parent there is nothing to remove.
            parent->deleteSubkeyTree(name);
        }
    }
    for (auto* item : made) hive_->deleteTree(item->path);
    change.commit();
    return change.entryId();
}

int64_t SessionHistory::undo() {
    auto step = nextUndo();
    if (!step) throw HistoryError("There is nothing to undo");
    // Uses the words carried through the stacks, so undoing a redone "rename" reads "Undo rename"
    // and prefixes do not pile up.
    return putBack(step->entry, "Undo " + step->what, "undo");
}

int64_t SessionHistory::redo() {
    auto step = nextRedo();
    if (!step) throw HistoryError("There is nothing to redo");
    return putBack(step->entry, "Redo " + step->what, "redo");
}

std::vector<DeletedSession> SessionHistory::deletedSessions(std::string_view product,
                                                            std::string_view version) const {
    reg::Hive::ReadTransaction read(*hive_);
    std::vector<DeletedSession> out;
    const std::string prefix =
        reg::foldName(joinSegments(reg::splitPath(sessionsKeyPath(product, version))));
    std::map<int64_t, std::optional<rows::EntryRow>> entries;
    for (const auto& item : rows::itemsBelow(*hive_, prefix)) {
        // Keeps whole-tree items that existed before the entry and were gone after it. Whether a
        // session of that name exists today is not looked at, and one deleted twice appears twice.
        if (!item.tree || !item.before || item.afterHash) continue;
        const auto segments = reg::splitPath(item.path);
        if (segments.size() != kSessionDepth) continue;
        // One entry can delete many sessions, so its row is fetched once and shared by their
        // items.
        auto& e = entries[item.entry];
        if (!e) e = rows::entry(*hive_, item.entry);
        // After a rename or move the session lives on under another path, so its old path does not
        // count as deleted.
        if (!e || e->action == "rename" || e->action == "move") continue;
        DeletedSession d;
        d.entry = item.entry;
        d.seq = item.seq;
        d.atMs = e->atMs;
        d.what = e->what;
        d.product = segments[kProductDepth - 1];
        d.version = segments[kVersionDepth - 1];
        d.name = segments.back();
        // The image is fetched only for items that passed the filters; without one, the values
        // stay empty.
        if (auto image = rows::itemImage(*hive_, item.entry, item.seq)) d.values = topValues(*image);
        out.push_back(std::move(d));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Turns a session's name into the entry and seq that restore takes. Entry 0 asks for its latest
// disappearance; any other number asks for the state before that entry, even if the session merely
// changed in it.
std::pair<int64_t, int64_t> SessionHistory::findSessionState(std::string_view product,
                                                             std::string_view version,
                                                             std::string_view session,
                                                             int64_t entry) const {
    reg::Hive::ReadTransaction read(*hive_);
    const std::string fold = reg::foldName(
        joinSegments(reg::splitPath(reg::joinPath(sessionsKeyPath(product, version), session))));
    const auto items = rows::itemsBelow(*hive_, fold);
    const std::string name = std::string(product) + " " + std::string(version) + " " +
                             std::string(session);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The rows may include other keys than the session itself, so the fold has to match
        // exactly.
        if (it->fold != fold || !it->tree) continue;
        if (entry != 0 && it->entry != entry) continue;
        if (entry == 0 && (!it->before || it->afterHash)) continue;
        // Reached only with a given entry, because with 0 the line above has already skipped items
        // without a before-image; the number in the message is thus a real one.
        if (!it->before) {
            throw HistoryError("The session " + name + " did not exist before history entry " +
                               std::to_string(entry));
        }
        return {it->entry, it->seq};
    }
    if (entry != 0) {
        throw HistoryError("History entry " + std::to_string(entry) +
                           " did not change the session " + name);
    }
    throw HistoryError("The history holds no deleted session " + name);
}

// Does the writing for both restore overloads, which hold an open RecordedChange around it, so a
// throw here undoes what was written before. Returns the name used, for the entry's words.
std::string SessionHistory::writeRestored(int64_t entry, int64_t seq, std::string_view asName,
                                         bool replace) {
    auto image = rows::itemImage(*hive_, entry, seq);
    std::string path;
    // The image does not say where it belongs; the path comes from the item with the same seq.
    for (const auto& item : rows::items(*hive_, entry, false))
        if (item.seq == seq) path = item.path;
    if (!image || path.empty())
        throw HistoryError("History entry " + std::to_string(entry) + " holds no such session");
    auto segments = reg::splitPath(path);
    if (!asName.empty()) {
        // A "\" would put the session below another key; a restored session takes a name a user
        // could have typed.
        if (!isTypedSessionName(asName)) {
            throw HistoryError("\"" + std::string(asName) +
                               "\" is no session name: up to " +
                               std::to_string(kMaxSessionNameLength) + " ASCII characters without \"\\\" "
                               "or \"/\" and without spaces at either end");
        }
        // Only the last segment changes, so the session returns to the product and version it was
        // in.
        segments.back() = std::string(asName);
    }
    path = joinSegments(segments);
    if (!replace && hive_->keyExists(path)) {
        throw HistoryError("A session named " + segments.back() + " already exists in " +
                           segments[kProductDepth - 1] + " " + segments[kVersionDepth - 1]);
    }
    writeBack(hive_, path, *image, true);
    return segments.back();
}

int64_t SessionHistory::restore(int64_t entry, int64_t seq, std::string_view asName,
                                bool replace) {
    // The words name the session, which is only known once the entry is read: they are set
    // before the commit, the only time they are used.
    RecordedChange change(hive_, "", "restore");
    change.setWhat("Restore session " + writeRestored(entry, seq, asName, replace));
    change.commit();
    return change.entryId();
}

int64_t SessionHistory::restore(const std::vector<RestoreRequest>& requests) {
    // Returns before a change is opened, so an empty request leaves the history alone.
    if (requests.empty()) return 0;
    RecordedChange change(hive_, "", "restore");
    std::string name;
    // All sessions share one change: they become a single undo step, and one failing request, such
    // as a name already taken, rolls back the others.
    for (const auto& r : requests) name = writeRestored(r.entry, r.seq, r.asName, false);
    change.setWhat(requests.size() == 1 ? "Restore session " + name
                                        : "Restore " + std::to_string(requests.size()) +
                                              " sessions");
    change.commit();
    return change.entryId();
}

}  // namespace zel::history
