#pragma once
// Reading the history of a hive and putting earlier states back: listings, undo and redo, the
// deleted sessions of a version and their restore.
//
// Contract
// - Undo and redo follow one stack over the whole history (across restarts): each action entry
//   can be undone; an undo can be redone until a new action is recorded; an undo or redo is
//   itself an entry that puts back the before-images of the entry it names (`target`).
// - Every change made here is a RecordedChange: it has its own entry and can be undone in turn.
// - Names of sessions are given as "PRODUCT VERSION SESSION"; keys above the sessions as their
//   path below the maker root ("PRODUCT\VERSION").
// - Errors: reg::RegistryError from the hive; HistoryError for a missing entry or session and
//   for a refused undo or restore (its message is for the user).
// - The hive is shared; the object keeps no state of its own between calls.
// - Made, it settles the entries a killed writer left unsettled (UnsettledEntries.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel::history {

class HistoryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TouchedKey {
    std::string product, version, session;  // session empty for a key above the sessions
    std::string path;                       // full stored path
    bool existedBefore = false;
    bool existsAfter = false;
    // "QMV 3.1.0 Fred", or for a key above the sessions its path below the maker root.
    std::string displayName() const;
};

struct HistoryEntry {
    int64_t id = 0;
    int64_t atMs = 0;
    std::string what;
    std::string action;
    int64_t target = 0;
    std::vector<TouchedKey> keys;  // in order of first touch
};

// A step the undo or redo command would take: put back the before-images of `entry`; `what` is
// the words of the action it undoes or redoes.
struct HistoryStep {
    int64_t entry = 0;
    std::string what;
};

struct DeletedSession {
    int64_t entry = 0;  // the entry that deleted it
    int64_t seq = 0;
    int64_t atMs = 0;
    std::string what;  // the words of that entry
    std::string product, version, name;
    std::vector<reg::RegValue> values;  // the session key's own values as they were
};

class SessionHistory {
  public:
    explicit SessionHistory(std::shared_ptr<reg::Hive> hive);

    // Newest first. product / version / session narrow it to entries that touched a key at or
    // below that product, version or session (compared without case); empty means any.
    std::vector<HistoryEntry> list(std::string_view product = {}, std::string_view version = {},
                                   std::string_view session = {}) const;
    std::optional<HistoryEntry> entry(int64_t id) const;

    std::optional<HistoryStep> nextUndo() const;
    std::optional<HistoryStep> nextRedo() const;

    // Keys of the entry that hold something else now than the entry left (changed since by
    // another entry, another window or another program), by display name.
    std::vector<std::string> changedSince(int64_t id) const;
    // Later entries (by id) that touched a key of entry `id` (or a key above or below one).
    std::vector<int64_t> laterEntriesTouching(int64_t id) const;

    // Puts back the before-images of entry `id` as a new entry whose words are `what` ("Undo
    // Delete 3 sessions"); gives the new entry's id (0 when nothing had to change).
    int64_t putBack(int64_t id, const std::string& what, const std::string& action);
    // The undo and redo commands: the step of nextUndo() / nextRedo(); HistoryError when there is
    // none. They do not look for later changes: callers ask first (changedSince).
    int64_t undo();
    int64_t redo();

    // Sessions deleted (not renamed or moved away) in the retained history of one version,
    // newest first.
    std::vector<DeletedSession> deletedSessions(std::string_view product,
                                                std::string_view version) const;
    // The session as it was before entry `entry` (its item `seq`), under its own name or
    // `asName`. HistoryError when that name is taken now (unless replace is true, which puts
    // the earlier state in place of the session of that name) or the entry does not hold it.
    int64_t restore(int64_t entry, int64_t seq, std::string_view asName = {},
                    bool replace = false);
    // Several sessions as one entry ("Restore session Fred", "Restore 3 sessions"), each under its
    // own name or asName; a taken name or a missing item is a HistoryError and nothing is written.
    struct RestoreRequest {
        int64_t entry = 0;
        int64_t seq = 0;
        std::string asName;  // empty: the session's own name
    };
    int64_t restore(const std::vector<RestoreRequest>& requests);
    // The item of entry `entry` (or, with entry 0, of the newest entry that deleted it) that holds
    // the session's earlier state; HistoryError when none does.
    std::pair<int64_t, int64_t> findSessionState(std::string_view product,
                                                 std::string_view version,
                                                 std::string_view session,
                                                 int64_t entry = 0) const;

  private:
    // Writes the earlier state into the open change; gives the name it now has.
    std::string writeRestored(int64_t entry, int64_t seq, std::string_view asName, bool replace);

    std::shared_ptr<reg::Hive> hive_;
};

}  // namespace zel::history
