// The steps of a Transaction on the Win32 backend: the copies of versions, keys made and deleted,
// values written, commit and rollback (Win32Hive.h says how they make a change whole).
#include "platform/registry/win32/Win32Hive.h"
#include "platform/win32/WideText.h"

namespace zel::reg {

using namespace win32hive;
using win32::narrow;
using win32::widen;

// Prepares a Transaction's key changes beside the keys that readers see and puts them in place at
// the outermost commit. Changes within a version go into the copy made by stage(), new keys are
// built under pending names, and deletions are mostly just noted. Such a step is a Pending, found
// by folded path through newKeys, deletedKeys and units, which hold indexes into pending; its
// elements may therefore go only from the end. Values and keys written directly are logged in
// undo. begin() notes the sizes of the lists, and rollback() winds them back to there.
std::string Hive::Impl::Pending::logicalPath() const {
    return joinPath(parentPath, narrow(step.finalName));
}

// True means that a copy was made just now: handles the caller holds still lead to the original
// and must be resolved again. False covers a path outside any version, one already copied, and one
// inside a new or deleted key, where no copy is needed.
bool Hive::Impl::prepareWrite(const std::string& logicalPath) {
    if (depth == 0) return false;
    const std::string unit = unitOf(logicalPath);
    if (unit.empty()) return false;
    if (units.count(foldName(unit)) || insideNewKey(unit) || inside(unit, deletedKeys))
        return false;
    return stage(unit) != nullptr;
}

std::string Hive::Impl::physicalOf(const std::string& logicalPath) const {
    std::string out = rootPath;
    for (const auto& s : splitPath(logicalPath)) out = physicalJoin(out, s);
    return out;
}

// Files the step under its index in pending, the number forget() later uses. Steps inside a copy
// or another staged unit are not journaled, as they go with it. The journal is made by the first
// step that needs it, so commit() may find none.
void Hive::Impl::record(size_t n) {
    const Pending& p = pending[n];
    if (!p.journaled) return;
    if (!journal) journal = std::make_unique<Journal>();
    journal->record(n, physicalOf(p.parentPath), p.step);
}

void Hive::Impl::forget(Pending& p) {
    p.dropped = true;
    // The index comes from the address, so p must be the element in pending itself and not a copy
    // of it.
    if (p.journaled && journal) journal->forget(static_cast<size_t>(&p - pending.data()));
}

// Copies a version beside itself; every change to it until commit goes into the copy.
Handle Hive::Impl::stage(const std::string& unitPath) {
    const auto segments = splitPath(unitPath);
    std::string parentPath = "\\";
    Handle parent = resolve(root, parentPath, parentPathOf(segments));
    if (!parent) return nullptr;
    std::string spelled;
    Handle current = openChild(parent, parentPath, segments.back(), spelled);
    if (!current) return nullptr;
    Pending p;
    p.parent = parent;
    // The walk starts from a lone backslash for the root, whereas the step keeps the root as an
    // empty path.
    p.parentPath = parentPath == "\\" ? "" : parentPath;
    p.step.finalName = widen(spelled);
    p.step.newName = uniqueName(L"new");
    p.step.oldName = uniqueName(L"old");
    p.unit = true;
    p.journaled = true;
    const size_t index = pending.size();
    pending.push_back(p);
    Handle copy;
    try {
        // Recorded before the copy exists: if the program stops in between, the journal names a
        // key that may be missing, instead of a key being left that nothing names.
        record(index);
        DWORD disposition = 0;
        copy = createKey(hkey(parent), p.step.newName, unitPath, &disposition);
        LONG rc = copyKeyTree(hkey(current), hkey(copy));
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot copy the registry key " + unitPath);
    } catch (...) {
        // Clearing up may fail as well, for instance when the copy was never made; the first error
        // is the one to report.
        try {
            carryOut(hkey(parent), p.step, false);
        } catch (...) {
        }
        forget(pending[index]);
        // The step is still the last one and no map refers to it yet, so it can be taken off.
        pending.pop_back();
        throw;
    }
    const std::string folded = foldName(unitPath);
    units[folded] = index;
    byNewName[p.step.newName] = index;
    // The path gets a fresh number when its copy comes, and again when the copy is dropped, so a
    // number noted earlier no longer matches.
    unitEpoch[folded] = ++generation;
    return copy;
}

// A key this Transaction creates: built under a pending name (replacing a key of that name that
// it deleted), renamed into place at commit.
Handle Hive::Impl::beginNew(const Handle& parent, const std::string& parentPath,
                            const std::wstring& finalName) {
    const std::string logical = joinPath(parentPath, narrow(finalName));
    const std::string folded = foldName(logical);
    size_t index = pending.size();
    if (auto it = deletedKeys.find(folded); it != deletedKeys.end()) {
        // Takes over the step of the deletion, so that a single step holds both the oldName of the
        // key that goes and the newName of the one that replaces it.
        index = it->second;
        deletedKeys.erase(it);
    } else {
        Pending p;
        p.parent = parent;
        p.parentPath = parentPath;
        p.step.finalName = finalName;
        p.journaled = !insideUnit(parentPath);
        pending.push_back(std::move(p));
    }
    Pending& p = pending[index];
    p.step.newName = uniqueName(L"pending");
    Handle key;
    try {
        record(index);  // before the key exists
        key = createKey(hkey(parent), p.step.newName, logical);
    } catch (...) {
        // Puts things back as they were: a step made here is marked dropped but keeps its place,
        // so that other indexes stay right, while one taken over becomes a deletion again and is
        // recorded without its newName.
        p.step.newName.clear();
        if (p.step.oldName.empty()) {
            forget(p);
        } else {
            deletedKeys[folded] = index;
            record(index);
        }
        throw;
    }
    newKeys[folded] = index;
    byNewName[p.step.newName] = index;
    return key;
}

// A key made in a staged copy goes straight under its name: nobody reads the copy, and a
// rollback removes it again. One made where this Transaction deleted a key replaces that key now.
Handle Hive::Impl::createInCopy(const Handle& parent, const std::string& parentPath,
                                const std::string& name) {
    const std::string logical = joinPath(parentPath, name);
    const std::string folded = foldName(logical);
    if (auto it = deletedKeys.find(folded); it != deletedKeys.end()) {
        Pending& old = pending[it->second];
        // The deleted key is still in the copy under its own name, since its removal was due only
        // at commit. It must go now, or the new key would take over its contents.
        removeTree(hkey(parent), old.step.finalName, logical);
        // Were the step left standing, commit() would remove finalName and with it the key made
        // below.
        old.dropped = true;
        deletedKeys.erase(it);
    }
    Handle key = createKey(hkey(parent), widen(name), logical);
    // The 0 is no index into pending; for created only the presence of the path counts.
    created[folded] = 0;
    Undo u;
    u.key = parent;
    u.name = widen(name);
    u.createdKey = true;
    u.folded = folded;
    undo.push_back(std::move(u));
    return key;
}

// The steps inside a key that goes: their keys go with it.
void Hive::Impl::dropBelow(const std::string& folded) {
    // The backslash keeps a\bc out when a\b goes, and leaves the key a\b itself to the caller.
    const std::string prefix = folded + "\\";
    for (auto* index : {&newKeys, &deletedKeys, &units, &created}) {
        for (auto it = index->begin(); it != index->end();) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) {
                ++it;
                continue;
            }
            // The keys in created lie in the tree that is about to go and need no step undone;
            // only their paths are struck out.
            if (index != &created) {
                Pending& p = pending[it->second];
                if (!p.dropped) {
                    carryOut(hkey(p.parent), p.step, false);
                    forget(p);
                }
                if (p.unit) unitEpoch[it->first] = ++generation;
            }
            it = index->erase(it);
        }
    }
}

// Runs as a Transaction of its own, nested if one is open, so a failure halfway takes back only
// what it did. Returns false when there is no such child. What happens to the child depends on
// where it came from: a key that was there before stays in place until commit, while one made by
// this Transaction goes at once.
bool Hive::Impl::deleteChild(const Handle& parentIn, const std::string& parentPath,
                             const std::string& name) {
    checkWrite("the registry key " + joinPath(parentPath, name));
    begin();
    bool deleted = false;
    try {
        Handle parent = parentIn;
        if (prepareWrite(parentPath)) {
            std::string again = "\\";
            parent = resolve(root, again, parentPath);
        }
        std::string spelled;
        Handle child = parent ? openChild(parent, parentPath, name, spelled) : nullptr;
        if (child) {
            // Only the existence and the spelling were needed, and the handle should not stay open
            // on a key that is being removed.
            child.reset();
            deleted = true;
            const std::string logical = joinPath(parentPath, spelled);
            const std::string folded = foldName(logical);
            // Comes first, because the steps below hold handles to keys inside the one that goes
            // and could not be undone after it.
            dropBelow(folded);
            if (auto it = newKeys.find(folded); it != newKeys.end()) {
                // A key this Transaction built: it simply goes (a key it replaced stays deleted).
                const size_t index = it->second;
                Pending& p = pending[index];
                newKeys.erase(it);
                byNewName.erase(p.step.newName);
                carryOut(hkey(p.parent), p.step, false);
                // Cleared only after byNewName and carryOut() have used it; an empty newName is
                // what makes the step a plain deletion.
                p.step.newName.clear();
                if (p.step.oldName.empty() && p.step.restoreName.empty()) {
                    forget(p);
                } else {
                    p.step.restoreName.clear();
                    // A step with a restoreName stands for a key that existed before its case-only
                    // rename. It turns into a deletion and needs the oldName it did not have so
                    // far.
                    if (p.step.oldName.empty()) p.step.oldName = uniqueName(L"old");
                    deletedKeys[folded] = index;
                    record(index);
                }
            } else if (auto unit = units.find(folded); unit != units.end()) {
                // A version being changed: its copy goes, the version with it at commit.
                const size_t index = unit->second;
                Pending& p = pending[index];
                units.erase(unit);
                byNewName.erase(p.step.newName);
                carryOut(hkey(p.parent), p.step, false);
                // From here on the step is a deletion like others; it keeps the oldName that
                // stage() gave it.
                p.unit = false;
                p.step.newName.clear();
                deletedKeys[folded] = index;
                record(index);
                unitEpoch[folded] = ++generation;
            } else if (created.erase(folded) || insideNewKey(parentPath)) {
                // Readers do not see a key in a copy or inside a new key, so it is deleted
                // directly and needs no step. The erase in the condition both tests for the path
                // and strikes it out.
                LONG rc = RegDeleteTreeW(hkey(parent), widen(spelled).c_str());
                if (rc != ERROR_SUCCESS) fail(rc, "Cannot delete the registry key " + logical);
            } else {
                // Only noted here. At commit a journaled step goes through carryOut() with its
                // oldName, while one inside a copy has its key removed outright, as its newName is
                // empty.
                Pending p;
                p.parent = parent;
                p.parentPath = parentPath;
                p.step.finalName = widen(spelled);
                p.step.oldName = uniqueName(L"old");
                p.journaled = !insideUnit(parentPath);
                pending.push_back(std::move(p));
                record(pending.size() - 1);
                deletedKeys[folded] = pending.size() - 1;
            }
        }
    } catch (...) {
        rollback();
        throw;
    }
    // Outside the try: a failing outermost commit() has already ended the Transaction, and a
    // rollback() after it would find no mark of its own.
    commit();
    return deleted;
}

// Windows refuses a rename that changes only letter case: the key goes through a hidden name,
// as a step of its own.
void Hive::Impl::renameCaseOnly(const Handle& parentIn, const std::string& parentPath,
                                const std::wstring& oldName, const std::wstring& newName) {
    checkWrite("the registry key " + joinPath(parentPath, narrow(oldName)));
    begin();
    try {
        Handle parent = parentIn;
        if (prepareWrite(parentPath)) {
            std::string again = "\\";
            parent = resolve(root, again, parentPath);
        }
        Pending p;
        p.parent = parent;
        p.parentPath = parentPath;
        p.step.finalName = newName;
        p.step.newName = uniqueName(L"rename");
        // The name to go back to. oldName stays empty, as no other key is replaced.
        p.step.restoreName = oldName;
        p.journaled = !insideUnit(parentPath);
        pending.push_back(std::move(p));
        const size_t index = pending.size() - 1;
        // Recorded before the rename, so that a key left under the hidden name can be found again
        // if the program stops.
        record(index);
        const Pending& made = pending[index];
        LONG rc = renameKey(hkey(parent), oldName, made.step.newName);
        if (rc != ERROR_SUCCESS) fail(rc, "Cannot rename " + joinPath(parentPath, narrow(oldName)));
        // Counts as a new key until commit: renaming Foo to foo takes Foo to the hidden name now,
        // and the commit gives it the name foo.
        newKeys[foldName(made.logicalPath())] = index;
        byNewName[made.step.newName] = index;
    } catch (...) {
        rollback();
        throw;
    }
    commit();
}

// The checks and the copy of a version come once per key; each value is then one call to the
// registry (an import of many sessions writes hundreds of thousands of values).
void Hive::Impl::setValues(const Handle& key, const std::string& keyPath,
                           std::span<const RegKey::ValueWrite> writes) {
    // Returns before anything is checked or copied, so an empty list does not cost a copy of the
    // version.
    if (writes.empty()) return;
    auto what = [&](std::string_view name) {
        return "value '" + std::string(name) + "' of " + keyPath;
    };
    if (readDepth > 0 && depth == 0) checkWrite(what(writes.front().name));
    if (!deletedKeys.empty()) checkNotDeleted(keyPath, what(writes.front().name));
    Handle h = key;
    if (prepareWrite(keyPath)) {
        // key still leads to the version that readers see; writing through it would change that
        // one at once instead of the copy.
        std::string again = "\\";
        h = resolve(root, again, keyPath);
        if (!h)
            throw RegistryError(RegError::keyDeleted, "Cannot write " + what(writes.front().name) +
                                                          ": the key has been deleted");
    }
    // A key new in this Transaction is removed whole by a rollback, so its values need no undo;
    // outside a Transaction there is nothing to roll back.
    const bool logged = depth > 0 && !insideNewKey(keyPath);
    for (const auto& w : writes) {
        const std::wstring wide = widen(w.name);
        // The old value is read before it is overwritten. A value going from 1 to 2 and then to 3
        // logs 1 and 2, and the rollback, working from the end, restores 2 and then 1.
        if (logged) undo.push_back({h, wide, readStored(hkey(h), wide), false, {}});
        const std::vector<uint8_t> stored = toStored(w.type, w.data.data(), w.data.size());
        // toStored() gets the type with its kStoredStringForm bits; they are taken off before the
        // type goes to the registry.
        LONG rc = RegSetValueExW(hkey(h), wide.c_str(), 0, w.type & ~kStoredStringForm,
                                 stored.data(), static_cast<DWORD>(stored.size()));
        if (rc != ERROR_SUCCESS) {
            // This value was not written, so its old state must not be put back. Those written
            // before it stay, with their undo.
            if (logged) undo.pop_back();
            // Asks about the key itself, as the write may have failed with another code although
            // the key is gone.
            if (keyDeleted(h)) rc = ERROR_KEY_DELETED;
            if (rc == ERROR_KEY_DELETED)
                throw RegistryError(RegError::keyDeleted,
                                    "Cannot write " + what(w.name) + ": the key has been deleted");
            fail(rc, "Cannot write " + what(w.name));
        }
    }
}

bool Hive::Impl::deleteValue(const Handle& key, const std::string& keyPath,
                             std::string_view name) {
    const std::string what = "value '" + std::string(name) + "' of " + keyPath;
    checkWrite("the " + what);
    checkNotDeleted(keyPath, what);
    const std::wstring wide = widen(name);
    // Read before a copy is made: a value that is not there costs no copy of its version, and a
    // copy made now holds the same value.
    StoredValue before = readStored(hkey(key), wide);
    if (!before.exists) return false;
    Handle h = key;
    if (prepareWrite(keyPath)) {
        std::string again = "\\";
        h = resolve(root, again, keyPath);
        if (!h) return false;
    }
    LONG rc = RegDeleteValueW(hkey(h), wide.c_str());
    // The value went away between the read above and this call; to the caller that is the same as
    // not having been there.
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) fail(rc, "Cannot delete " + what);
    // Logged only after the delete has worked, so a failure leaves nothing to put back.
    if (depth > 0 && !insideNewKey(keyPath)) undo.push_back({h, wide, std::move(before), false, {}});
    return true;
}

void Hive::Impl::begin() {
    if (readDepth > 0 && depth == 0)
        throw std::logic_error("A registry change cannot start inside a read transaction");
    // One mark per level, taken off again by commit() or rollback(). If there is no history log
    // yet, 0 is the right mark, since one made later starts empty.
    marks.push_back({pending.size(), undo.size(), history ? history->mark() : 0});
    ++depth;
}

// Also lets go the key handles held by the steps. The marks, the depth and the journal are left to
// the callers.
void Hive::Impl::clearSteps() noexcept {
    pending.clear();
    newKeys.clear();
    deletedKeys.clear();
    units.clear();
    created.clear();
    byNewName.clear();
    undo.clear();
}

// The history's new entries are on disk first. The copies are read by nobody, so their steps go
// next and need no journal; then the journal says "committed" and the steps that readers see are
// taken, in the order they were made. The entries are done once the change is decided.
void Hive::Impl::commit() {
    // A nested commit only takes off its mark: its steps stay in the lists and belong to the
    // surrounding Transaction, which can still roll them back.
    if (depth == 1) {
        bool committed = false;
        try {
            if (history) history->writeEntries();
            for (const auto& p : pending) {
                if (p.dropped || p.journaled) continue;
                // Without a newName the step is a deletion. In a copy the key can be removed
                // outright, with no need to move it to an old name first.
                if (p.step.newName.empty()) {
                    removeTree(hkey(p.parent), p.step.finalName, p.logicalPath());
                } else {
                    carryOut(hkey(p.parent), p.step, true);
                }
            }
            if (journal) {
                journal->markCommitted();
                // Set before the first visible step: from here a failure no longer turns back,
                // because the journal already holds the decision.
                committed = true;
                for (const auto& p : pending)
                    if (!p.dropped && p.journaled) carryOut(hkey(p.parent), p.step, true);
                journal->finish();
                journal.reset();
            }
        } catch (...) {
            // Before "committed" nothing is seen yet and everything goes back; after it, the
            // journal stays for the next program to finish.
            if (!committed) {
                // Goes backwards, so that a later step is undone before one it may build on. The
                // steps not in the journal lie within these and go with them.
                for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
                    try {
                        if (!it->dropped && it->journaled) carryOut(hkey(it->parent), it->step, false);
                    } catch (...) {
                    }
                }
                if (journal) journal->finish();
            }
            // The history follows the decision and not the error: after "committed" the entries
            // are marked done although this call throws.
            if (history) history->finish(committed);
            journal.reset();
            for (const auto& [folded, index] : units) unitEpoch[folded] = ++generation;
            clearSteps();
            // A failed outermost commit ends the Transaction here, so its caller must not roll
            // back as well.
            marks.pop_back();
            --depth;
            throw;
        }
        if (history) history->finish(true);
        clearSteps();
    }
    marks.pop_back();
    --depth;
}

void Hive::Impl::rollback() noexcept {
    const auto [pendingSize, undoSize, historySize] = marks.back();
    if (history) history->rollbackTo(historySize);
    // Comes before the steps are undone, while the copies that these handles lead into still
    // exist, and runs from the last write to the first.
    while (undo.size() > undoSize) {
        const Undo& u = undo.back();
        if (u.createdKey) {
            RegDeleteTreeW(hkey(u.key), u.name.c_str());
            created.erase(u.folded);
        } else if (u.before.exists) {
            RegSetValueExW(hkey(u.key), u.name.c_str(), 0, u.before.type, u.before.data.data(),
                           static_cast<DWORD>(u.before.data.size()));
        } else {
            RegDeleteValueW(hkey(u.key), u.name.c_str());
        }
        undo.pop_back();
    }
    while (pending.size() > pendingSize) {
        Pending& p = pending.back();
        const size_t index = pending.size() - 1;
        if (!p.dropped) {
            // One step that cannot be undone must not keep the rest from going back, and nothing
            // may leave a noexcept method.
            try {
                carryOut(hkey(p.parent), p.step, false);
            } catch (...) {
            }
            forget(p);
        }
        const std::string folded = foldName(p.logicalPath());
        for (auto* index_ : {&newKeys, &deletedKeys, &units}) {
            auto it = index_->find(folded);
            // The path may by now be filed under another step, whose line has to stay; only one
            // with this index is erased.
            if (it != index_->end() && it->second == index) index_->erase(it);
        }
        if (!p.step.newName.empty()) byNewName.erase(p.step.newName);
        if (p.unit) unitEpoch[folded] = ++generation;
        pending.pop_back();
    }
    marks.pop_back();
    --depth;
    if (depth == 0) {
        // Only the outermost rollback closes the journal and drops the log with its lock; after a
        // nested one, the steps of the outer Transaction still need both.
        if (journal) journal->finish();
        journal.reset();
        if (history) history->discard();
        clearSteps();
    }
}

}  // namespace zel::reg
