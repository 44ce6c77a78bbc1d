// Values already in a key are loaded once when the key line is reached and compared in memory,
// so that telling "added" from "changed" (and skipping identical writes) costs no query per
// value: a backup of ten thousand sessions imports in one pass.
#include "transfer/RegFileImport.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "platform/text/TextEncodings.h"
#include "store/history/RecordedChange.h"

namespace zel {

namespace {

// Applies the key and value lines of a registry file to a hive, or to a preview of it in a dry
// run, and reports each difference as a change. An import opens one transaction, feeds the
// operations in file order to the applier, finishes it and then commits; an exception on the way
// skips the commit. The applier keeps the current key's values in memory and queues writes until
// the next key line, a value deletion or the end. A separate scope check refuses files that reach
// beyond sessions, and a summary folds changes into counts by version and session.
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";

// Cuts the 17 characters of the hive name and keeps the backslash after it: HKEY_CURRENT_USER\A\B
// gives \A\B. The key must begin with that name, which callers ensure by checking it against the
// maker's root first.
std::string hivePath(const std::string& key) {
    return key.substr(kCurrentUser.size());
}

// The names below the maker's root key ("QMV", "3.1.0", "Sessions", "Prod", ...), or nullopt for
// a key outside it.
std::optional<std::vector<std::string>> belowMakerRoot(std::string_view key) {
    static const std::string root = MakerRootFileKey();
    const auto below = regKeyBelow(key, root);
    if (!below) return std::nullopt;
    return reg::splitPath(*below);
}

// True for a session key or a key below one: product\version\Sessions\name[\...].
bool isSessionOrBelow(const std::vector<std::string>& below) {
    return below.size() >= 4 && reg::namesEqual(below[2], "Sessions");
}


// Only 1 takes the singular, so zero reads as "0 keys".
std::string countText(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The transaction of an import: for a dry run a read of one committed state (nothing is written
// and no write lock is taken, so it never waits for another program's write), otherwise a change
// that commit() makes whole, with its history entry.
class ImportTransaction {
  public:
    // One of the two members is filled, never both, and commit() does nothing for a dry run.
    ImportTransaction(const std::shared_ptr<reg::Hive>& hive, bool dryRun, std::string_view what) {
        if (dryRun) {
            read_.emplace(*hive);
        } else {
            write_.emplace(hive, std::string(what), "import");
        }
    }
    void commit() {
        if (write_) write_->commit();
    }

  private:
    std::optional<reg::Hive::ReadTransaction> read_;
    std::optional<history::RecordedChange> write_;
};

}  // namespace

std::string regTypeName(uint32_t type) {
    // The kStoredStringForm bit is cleared for the comparison, so it does not affect the name. A
    // type outside the list is printed whole, with that bit still in it.
    switch (type & ~reg::kStoredStringForm) {
        case reg::regNone:
            return "REG_NONE";
        case reg::regSz:
            return "REG_SZ";
        case reg::regExpandSz:
            return "REG_EXPAND_SZ";
        case reg::regBinary:
            return "REG_BINARY";
        case reg::regDword:
            return "REG_DWORD";
        case reg::regDwordBigEndian:
            return "REG_DWORD_BIG_ENDIAN";
        case reg::regLink:
            return "REG_LINK";
        case reg::regMultiSz:
            return "REG_MULTI_SZ";
        case reg::regQword:
            return "REG_QWORD";
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "type 0x%x", type);
            return buf;
        }
    }
}

std::string describeChange(const RegFileChange& c) {
    auto valueText = [&] {
        if (c.valueName.empty()) return std::string("(default)");
        // A quotation mark inside the name is escaped, so the name cannot seem to end early.
        std::string shown;
        for (char ch : visibleText(c.valueName)) {
            if (ch == '"') shown += '\\';
            shown += ch;
        }
        return "\"" + shown + "\"";
    };
    const std::string key = visibleKeyPath(c.key());
    switch (c.kind) {
        case RegFileChange::Kind::addedKey:
            return "added key " + key;
        case RegFileChange::Kind::deletedKey: {
            const std::string counts = countText(c.removedKeys, "key", "keys") + ", " +
                                       countText(c.removedValues, "value", "values");
            // Four names below the root mean the session key itself. For QMV, 3.1.0, Sessions,
            // Prod with 3 keys and 1 value the text starts "deleted session Prod of QMV 3.1.0: 3
            // keys, 1 value"; keys above or below a session take the plain form.
            auto below = belowMakerRoot(c.key());
            if (below && below->size() == 4 && isSessionOrBelow(*below)) {
                return "deleted session " + visibleText((*below)[3]) + " of " +
                       visibleText((*below)[0]) + " " + visibleText((*below)[1]) + ": " + counts +
                       " (" + key + ")";
            }
            return "deleted key " + key + ": " + counts;
        }
        case RegFileChange::Kind::addedValue:
            return "added value " + valueText() + " (" + regTypeName(c.type) + ") in " + key;
        case RegFileChange::Kind::changedValue:
            return "changed value " + valueText() + " (" + regTypeName(c.type) + ") in " + key;
        case RegFileChange::Kind::deletedValue:
            return "deleted value " + valueText() + " in " + key;
    }
    return {};
}

// Expects the operations in file order. A key line above a session is held back for one operation,
// so that the refusal can name the value that follows it. Since refuse() always raises, no more
// than one operation is ever held.
void SessionFileScope::check(const RegFileOperation& op) {
    using Kind = RegFileOperation::Kind;
    if (pending_) {
        // A key line above a session: name the value it sets, when the next line sets one.
        const bool valueOfIt = op.keyPath == pending_->keyPath &&
                               (op.kind == Kind::setValue || op.kind == Kind::deleteValue);
        refuse(valueOfIt ? op : *pending_, *pending_);
    }
    auto below = belowMakerRoot(op.key());
    if (!below) {
        throw RegFileError(op.line, "the key " + visibleKeyPath(op.key()) + " lies outside " +
                                        MakerRootFileKey() + "; this file is not accepted");
    }
    if (isSessionOrBelow(*below)) return;
    if (op.kind == Kind::deleteKey) {
        // Indexed by the number of names below the maker's root: 0 is the root itself, 1 a
        // product, 2 a version. The last entry serves three names ending in Sessions; anything
        // else at that depth or deeper is just "the key".
        static const char* const what[] = {"the maker's root key", "the product", "the version",
                                           "the Sessions key"};
        const bool sessionsKey = below->size() == 3 && reg::namesEqual((*below)[2], "Sessions");
        const std::string subject = below->size() < 3 ? what[below->size()]
                                    : sessionsKey     ? what[3]
                                                      : "the key";
        throw RegFileError(op.line, "the file deletes " + subject + " " +
                                        visibleKeyPath(op.key()) + " with everything below it" +
                                        kScopeRule);
    }
    if (op.kind == Kind::createKey) {
        pending_ = op;
        return;
    }
    refuse(op, op);
}

void SessionFileScope::finish() {
    // A held key line that ends the file has no later operation to trigger its refusal. Without
    // this call such a file would pass.
    if (pending_) refuse(*pending_, *pending_);
}

// Always raises. The first operation decides the wording and, for a value, the line number; the
// second gives the path. Callers with only one operation pass it twice.
void SessionFileScope::refuse(const RegFileOperation& value, const RegFileOperation& key) {
    using Kind = RegFileOperation::Kind;
    const std::string path = visibleKeyPath(key.key());
    if (value.kind == Kind::setValue || value.kind == Kind::deleteValue) {
        const std::string name = value.valueName.empty()
                                     ? std::string("(default)")
                                     : "\"" + visibleText(value.valueName) + "\"";
        throw RegFileError(value.line,
                           "the file " +
                               std::string(value.kind == Kind::setValue ? "sets" : "deletes") +
                               " the value " + name + " on " + path + ", which is not a session" +
                               kScopeRule);
    }
    throw RegFileError(key.line, "the key " + path + " is not a session" + kScopeRule);
}

void checkSessionFileScope(const RegFile& file) {
    // One scope serves the whole file, because it carries the held key line from one operation to
    // the next.
    SessionFileScope scope;
    for (const auto& op : file.operations) scope.check(op);
    scope.finish();
}

// Exactly four names are required, so keys below a session such as its DefaultACLs do not count as
// sessions.
bool isSessionKey(std::string_view key) {
    auto below = belowMakerRoot(key);
    return below && below->size() == 4 && isSessionOrBelow(*below);
}

// The view is built from the member hive_, since the parameter of similar name has been moved from
// by then. This relies on hive_ being declared before view_ in the class.
RegFileApplier::RegFileApplier(std::shared_ptr<reg::Hive> hive, ChangeHandler onChange,
                               bool preview)
    : hive_(std::move(hive)),
      onChange_(std::move(onChange)),
      preview_(preview),
      view_(hive_),
      makerRoot_(MakerRootFileKey()) {}

void RegFileApplier::apply(const RegFileOperation& op) {
    // Value operations share their key line's string, so each key is checked once.
    if (op.keyPath != checked_) {
        if (!regKeyIsWithin(op.key(), makerRoot_)) {
            throw RegFileError(op.line, "the key " + visibleKeyPath(op.key()) + " lies outside " +
                                            makerRoot_ + "; this file is not accepted");
        }
        checked_ = op.keyPath;
    }
    using Kind = RegFileOperation::Kind;
    switch (op.kind) {
        case Kind::createKey:
            // The queued values belong to the key that is still open, so they are written before
            // another key takes its place.
            writePending();
            openKey(op);
            break;
        case Kind::deleteKey:
            // Values queued for the previous key go out first, so that the deletion also counts
            // and removes them when that key lies in the deleted tree.
            writePending();
            deleteKey(op);
            break;
        case Kind::setValue: {
            // The reader only gives values after a key line, which sets current_.
            auto [it, isNew] = values_.try_emplace(reg::foldName(op.valueName));
            // The same type and the same bytes mean no write and no reported change, even when the
            // spelling of the name differs in case.
            if (!isNew && it->second.type == op.type && it->second.data == op.data) break;
            it->second.name = op.valueName;
            it->second.type = op.type;
            it->second.data = op.data;
            // The queue points into values_, so it has to be written before an entry is erased or
            // the map is cleared.
            pending_.push_back(&it->second);
            onChange_({isNew ? RegFileChange::Kind::addedValue : RegFileChange::Kind::changedValue,
                       op.line, op.keyPath, op.valueName, op.type, 0, 0, {}});
            break;
        }
        case Kind::deleteValue: {
            auto it = values_.find(reg::foldName(op.valueName));
            // Deleting a value that the key does not have changes nothing and is not reported.
            if (it == values_.end()) break;
            // The value may have been set under this same key line and still be queued. Writing
            // first keeps the order of the file and gets rid of the pointer to the entry erased
            // next.
            writePending();
            values_.erase(it);
            if (preview_) {
                view_.deleteValue(currentPath_, op.valueName);
            } else {
                current_->deleteValue(op.valueName);
            }
            onChange_({RegFileChange::Kind::deletedValue, op.line, op.keyPath, op.valueName, 0, 0,
                       0, {}});
            break;
        }
    }
}

void RegFileApplier::finish() {
    writePending();
}

void RegFileApplier::writePending() {
    // This return also covers the times when no key is open, before the first key line and after a
    // key deletion, when current_ must not be used.
    if (pending_.empty()) return;
    // A value set twice since the key line is written twice with its last data: the same end.
    writes_.clear();
    for (const Stored* v : pending_) writes_.push_back({v->name, v->type, v->data});
    pending_.clear();
    if (preview_) {
        view_.setValues(currentPath_, writes_);
    } else {
        current_->setValues(writes_);
    }
}

// Makes the key of this line the current one. For an existing key the stored values are loaded and
// nothing is reported; for a new key the map stays empty, so the values that follow count as
// added.
void RegFileApplier::openKey(const RegFileOperation& op) {
    const std::string path = hivePath(op.key());
    values_.clear();
    bool created = true;
    if (preview_) {
        currentPath_ = path;
        // If the parent exists, so does everything above it, and the walk upward can be skipped.
        // The check has to come before createKey, which makes the missing keys itself.
        if (!view_.keyExists(path.substr(0, path.rfind('\\')))) reportMissingAncestors(op);
        created = view_.createKey(path);
    } else {
        const size_t slash = path.rfind('\\');
        const std::string_view leaf = std::string_view(path).substr(slash + 1);
        // The parent stays open between key lines, so sibling keys skip the lookup. For \A\B\C the
        // last slash is at 4, the length of the kept path \A\B, and the first 4 characters must
        // match it. A spelling that differs in case only costs another open.
        if (!parent_ || parentPath_.size() != slash || path.compare(0, slash, parentPath_) != 0) {
            parentPath_ = path.substr(0, slash);
            parent_ = reg::RegKey::open(hive_, parentPath_);
        }
        if (parent_) {
            current_ = parent_->createSubkey(leaf, &created);
        } else {
            // Has to run before the create below, after which no ancestor would be missing any
            // more.
            reportMissingAncestors(op);
            current_ = reg::RegKey::create(hive_, path);
            // The parent exists now, so it is opened for the next sibling to use.
            parent_ = reg::RegKey::open(hive_, parentPath_);
        }
    }
    if (!created) {
        for (auto& v : preview_ ? view_.values(path) : current_->values()) {
            // Folded in a statement of its own: the right side of the assignment below is
            // evaluated first, so folding inside the brackets would read a name already moved
            // away.
            std::string folded = reg::foldName(v.name);
            values_[std::move(folded)] = {std::move(v.name), v.type, std::move(v.data)};
        }
        return;
    }
    // Reported after any missing ancestors, so a change list names a key after the keys above it.
    onChange_({RegFileChange::Kind::addedKey, op.line, op.keyPath, {}, 0, 0, 0, {}});
}

void RegFileApplier::reportMissingAncestors(const RegFileOperation& op) {
    // Creating a key creates the keys above it that are missing. A file that names a new session
    // only through a key below it (...\Sessions\New\DefaultACLs) adds the session key too, and
    // the summary must call that an added session: the missing session key and the keys between
    // it and this one are changes of their own. Product, version and Sessions keys made on the
    // way are not listed: they belong to the change that needed them.
    const std::string_view key = op.key();
    std::vector<std::string> missing;
    // Goes up one name at a time from the nearest parent. The test for end > 0 keeps end - 1 from
    // wrapping around.
    for (size_t end = key.rfind('\\'); end != std::string_view::npos && end > 0;
         end = key.rfind('\\', end - 1)) {
        std::string above(key.substr(0, end));
        const auto below = belowMakerRoot(above);
        if (!below || !isSessionOrBelow(*below) || view_.keyExists(hivePath(above))) break;
        missing.push_back(std::move(above));
    }
    // The walk collected the nearest key first, so it is reported backwards. For Sessions\New\A\B
    // with New missing, the list holds A, New; the changes come out as New, A and then B from
    // openKey.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        onChange_({RegFileChange::Kind::addedKey, op.line,
                   std::make_shared<const std::string>(std::move(*it)), {}, 0, 0, 0, {}});
}

void RegFileApplier::deleteKey(const RegFileOperation& op) {
    current_.reset();
    parent_.reset();  // it may lie below the deleted key
    values_.clear();
    // Counted before the deletion, so a dry run shows what the import removes.
    RegFileChange change{RegFileChange::Kind::deletedKey, op.line, op.keyPath, {}, 0, 0, 0, {}};
    const std::string path = hivePath(op.key());
    // A key that is not there gives no change. The open key and its values have been dropped by
    // then all the same, so a new key line is needed before any further value.
    if (!view_.keyExists(path)) return;
    view_.countTree(path, change.removedKeys, change.removedValues);
    // Above the session level: which sessions go with it, by version (names as stored).
    if (auto below = belowMakerRoot(op.key()); below && below->size() <= 3) {
        // The path serves the lookup, while product and version are the names to report. The
        // Sessions key is found without regard to case, and a version without sessions adds no
        // entry.
        auto sessionsOf = [&](const std::string& version, const std::string& product,
                              const std::string& versionName) {
            for (const auto& name : view_.subkeyNames(version)) {
                if (!reg::namesEqual(name, "Sessions")) continue;
                const size_t n = view_.subkeyNames(reg::joinPath(version, name)).size();
                if (n) change.removedSessions.push_back({product, versionName, n});
            }
        };
        auto versionsOf = [&](const std::string& product, const std::string& productName) {
            for (const auto& name : view_.subkeyNames(product))
                sessionsOf(reg::joinPath(product, name), productName, name);
        };
        const std::string parent = path.substr(0, path.rfind('\\'));
        // The file may spell the name in another case than the hive does. This finds the stored
        // spelling, and gives back the file's own when there is none.
        auto stored = [&](const std::string& name) {
            for (const auto& s : view_.subkeyNames(parent))
                if (reg::namesEqual(s, name)) return s;
            return name;
        };
        // The number of names tells how far to descend: 3 counts the sessions directly, 2 looks
        // through a version, 1 through a product, 0 through every product. Deleting a product
        // whose version 3.1.0 holds 5 sessions and whose 3.2.0 holds none gives one entry, for
        // 3.1.0 with 5.
        if (below->size() == 3 && reg::namesEqual((*below)[2], "Sessions")) {
            const size_t n = view_.subkeyNames(path).size();
            if (n) change.removedSessions.push_back({(*below)[0], (*below)[1], n});
        } else if (below->size() == 2) {
            sessionsOf(path, (*below)[0], (*below)[1]);
        } else if (below->size() == 1) {
            versionsOf(path, stored((*below)[0]));
        } else if (below->empty()) {
            for (const auto& name : view_.subkeyNames(path))
                versionsOf(reg::joinPath(path, name), name);
        }
    }
    // The counts and session names above had to be gathered first, as nothing can be read from the
    // tree afterwards. The change is reported only if the deletion took place.
    if (preview_ ? view_.deleteTree(path) : hive_->deleteTree(path)) onChange_(change);
}

// Finds the pair without regard to case or appends it, keeping the spelling seen first. Callers
// hold on to the index rather than a reference, because the vector may move when it grows.
size_t ImportSummary::versionIndex(const std::string& product, const std::string& version) {
    for (size_t i = 0; i < versions_.size(); ++i) {
        if (reg::namesEqual(versions_[i].product, product) &&
            reg::namesEqual(versions_[i].version, version))
            return i;
    }
    versions_.push_back({product, version, 0, 0});
    return versions_.size() - 1;
}

ImportSummary::Session& ImportSummary::session(size_t version, const std::string& name) {
    // The backslash keeps the number apart from a name that starts with a digit: version 1 with
    // session 2x and version 12 with session x get different ids.
    const std::string id = std::to_string(version) + "\\" + reg::foldName(name);
    auto [it, isNew] = sessionIndex_.try_emplace(id, sessions_.size());
    // Adding an entry can move the vector, so a reference returned earlier does not outlive the
    // arrival of a new session.
    if (isNew) sessions_.push_back({version, name, State::untouched, {}});
    return sessions_[it->second];
}

void ImportSummary::add(const RegFileChange& change) {
    ++changes_;
    // A deletion above the session level is counted on each version it reached. The single
    // sessions have no entries made for them, since only their number is known here.
    if (change.kind == RegFileChange::Kind::deletedKey && !change.removedSessions.empty()) {
        for (const auto& r : change.removedSessions)
            versions_[versionIndex(r.product, r.version)].deletedAbove += r.sessions;
        lastKey_.reset();
        return;
    }
    // Changes of one key share its path: where it lies is worked out once per key.
    if (change.keyPath != lastKey_) {
        lastKey_ = change.keyPath;
        lastSession_.reset();
        lastVersion_.reset();
        auto below = belowMakerRoot(change.key());
        lastBelow_ = below ? std::move(*below) : std::vector<std::string>{};
        // The optional still tests true after its vector was moved out, so it goes on telling
        // whether the key lies below the root.
        if (below && lastBelow_.size() >= 2) lastVersion_ = versionIndex(lastBelow_[0], lastBelow_[1]);
        if (below && isSessionOrBelow(lastBelow_))
            lastSession_ = static_cast<size_t>(&session(*lastVersion_, lastBelow_[3]) - sessions_.data());
    }
    if (lastSession_) {
        Session& s = sessions_[*lastSession_];
        const bool sessionKey = lastBelow_.size() == 4;
        if (sessionKey && change.kind == RegFileChange::Kind::addedKey) {
            // Deleted and then added again in one file amounts to a changed session. An untouched
            // one becomes added, and one already added or changed stays as it is.
            s.state = s.state == State::deleted ? State::changed
                      : s.state == State::untouched ? State::added
                                                    : s.state;
        } else if (sessionKey && change.kind == RegFileChange::Kind::deletedKey) {
            // A session that this import added and then deleted leaves nothing behind, so it
            // returns to untouched; any other counts as deleted. The text is made now, while the
            // change with its counts is at hand.
            s.state = s.state == State::added ? State::untouched : State::deleted;
            s.deletion = describeChange(change);
        } else if (s.state == State::untouched) {
            // Only an untouched session moves to changed, so values set in a newly added session
            // leave it counted as added.
            s.state = State::changed;
        }
        return;
    }
    if (lastVersion_) {
        // Changes beside the sessions of a version, or on the version key itself, are counted
        // without detail.
        ++versions_[*lastVersion_].others;
        return;
    }
    // Two or more names would have given a version above, so what is left is a product key or the
    // root itself.
    const std::string place = lastBelow_.size() == 1 ? visibleText(lastBelow_[0])
                                                     : visibleKeyPath(MakerRootFileKey());
    for (size_t i = 0; i < otherPlaces_.size(); ++i) {
        if (otherPlaces_[i] == place) {
            ++otherCounts_[i];
            return;
        }
    }
    otherPlaces_.push_back(place);
    otherCounts_.push_back(1);
}

std::vector<std::string> ImportSummary::lines() const {
    std::vector<std::string> out;
    for (size_t v = 0; v < versions_.size(); ++v) {
        // Starts from the sessions that went with a deleted key above them; those deleted one by
        // one are added in the loop.
        size_t added = 0, changed = 0, deleted = versions_[v].deletedAbove;
        for (const auto& s : sessions_) {
            if (s.version != v) continue;
            added += s.state == State::added;
            changed += s.state == State::changed;
            deleted += s.state == State::deleted;
        }
        std::string line;
        for (auto [count, verb] : {std::pair<size_t, const char*>{added, "added"},
                                   {changed, "changed"},
                                   {deleted, "deleted"}}) {
            if (!count) continue;
            if (line.empty()) {
                // The noun appears once, with the first count. Two added, one deleted and three
                // others in QMV 3.1.0 read "2 sessions added, 1 deleted, 3 other changes in QMV
                // 3.1.0".
                line = countText(count, "session", "sessions") + " " + verb;
            } else {
                line += ", " + std::to_string(count) + " " + verb;
            }
        }
        if (versions_[v].others) {
            line += (line.empty() ? "" : ", ") +
                    countText(versions_[v].others, "other change", "other changes");
        }
        // A version whose changes cancelled each other out, such as a session added and then
        // deleted, gets no line.
        if (line.empty()) continue;
        out.push_back(line + " in " + visibleText(versions_[v].product) + " " +
                      visibleText(versions_[v].version));
    }
    for (size_t i = 0; i < otherPlaces_.size(); ++i)
        out.push_back(countText(otherCounts_[i], "other change", "other changes") + " in " +
                      otherPlaces_[i]);
    return out;
}

// Lists sessions in the order the changes first reached them. Sessions that went with a deleted
// product, version or Sessions key appear only as counts in lines().
std::vector<std::string> ImportSummary::sessionLines() const {
    std::vector<std::string> out;
    for (const auto& s : sessions_) {
        const std::string of = visibleText(s.name) + " of " + visibleText(versions_[s.version].product) +
                               " " + visibleText(versions_[s.version].version);
        switch (s.state) {
            case State::untouched:
                break;
            case State::added:
                out.push_back("added session " + of);
                break;
            case State::changed:
                out.push_back("changed session " + of);
                break;
            case State::deleted:
                // The stored text is already a full line with the numbers of keys and values
                // removed.
                out.push_back(s.deletion);
                break;
        }
    }
    return out;
}

std::vector<RegFileChange> applyRegFile(const std::shared_ptr<reg::Hive>& hive, const RegFile& file,
                                        bool dryRun, std::string_view what) {
    // Refuse before the first write, naming the first key outside the maker's root. Value
    // operations share their key line's string, so each key is checked once.
    const std::string* checked = nullptr;
    const std::string makerRoot = MakerRootFileKey();
    for (const auto& op : file.operations) {
        if (op.keyPath.get() == checked) continue;
        if (!regKeyIsWithin(op.key(), makerRoot)) {
            throw RegFileError(op.line, "the key " + visibleKeyPath(op.key()) + " lies outside " +
                                            makerRoot + "; this file is not accepted");
        }
        checked = op.keyPath.get();
    }

    std::vector<RegFileChange> changes;
    // Opened after the check above, so a refused file starts no transaction at all.
    ImportTransaction transaction(hive, dryRun, what);
    RegFileApplier applier(
        hive, [&changes](const RegFileChange& c) { changes.push_back(c); }, dryRun);
    for (const auto& op : file.operations) applier.apply(op);
    // The values of the last key are still queued here; committing before finish() would lose
    // them.
    applier.finish();
    transaction.commit();
    return changes;
}

// Applies each operation as soon as it is read, without holding the whole file. An error in a late
// line therefore comes after earlier writes and after onChange has reported them; the exception
// skips the commit, and the caller has to discard what it was told.
size_t importRegFileStreaming(const std::shared_ptr<reg::Hive>& hive, std::string_view bytes,
                              bool dryRun, const RegFileApplier::ChangeHandler& onChange,
                              const std::function<void()>& onSessionKey,
                              std::string_view what) {
    size_t count = 0;
    ImportTransaction transaction(hive, dryRun, what);
    RegFileApplier applier(
        hive,
        [&](const RegFileChange& c) {
            ++count;
            if (onChange) onChange(c);
        },
        dryRun);
    readRegFile(bytes, MakerRootFileKey(), [&](RegFileOperation&& op) {
        applier.apply(op);
        // Called after each key line that names a session itself, whether it creates or deletes,
        // even if the line changed nothing. It counts lines handled, not changes made.
        if (onSessionKey && op.kind != RegFileOperation::Kind::setValue &&
            op.kind != RegFileOperation::Kind::deleteValue && isSessionKey(op.key()))
            onSessionKey();
    });
    applier.finish();
    transaction.commit();
    return count;
}

std::vector<RegFileChange> importRegFile(const std::shared_ptr<reg::Hive>& hive,
                                         std::string_view bytes, bool dryRun, std::string_view what) {
    // The whole file is parsed before applyRegFile starts, so an error raised in parsing comes
    // before any transaction is opened.
    return applyRegFile(hive, parseRegFile(bytes, MakerRootFileKey()), dryRun, what);
}

}  // namespace zel
