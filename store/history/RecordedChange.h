#pragma once
// One user action on the sessions, recorded in the history as it is made.
//
// Contract
// - A RecordedChange opens a Transaction on the hive and, until commit(), keeps the before-image
//   of every key below the maker's root that a change through this hive object is about to
//   touch, once per key: a session key (below "Sessions") with its whole tree, a key above the
//   sessions (maker root, product, version, "Sessions") with its own values only (so the
//   version's "CurrentSession"), or "did not exist". Keys outside the maker's root are not kept.
// - commit() adds a fingerprint of each touched key as it is then, writes the entry (when, what,
//   action, how many keys) unless nothing was touched, drops entries beyond the retention
//   (HistoryRetention.h), and commits the Transaction: the change and its entry are one unit.
//   Destroyed without commit(), both are rolled back.
// - Inside another RecordedChange of the same hive it is a savepoint of that one and its keys
//   belong to the outer entry (`what` is not used).
// - On the Windows registry the entry goes to the hive's history file: written before the commit
//   changes the registry and marked done after it, so that a killed commit leaves an entry that
//   the next reader settles (UnsettledEntries.h); those are settled before a change is recorded.
// - Where the hive keeps no history (read-only, or no place for the history file) it is a plain
//   Transaction.
// - Not thread-safe: one thread uses the hive object while it lives.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/registry/Registry.h"

namespace zel::history {

class RecordedChange {
  public:
    // action: a short code of the kind of change ("new", "rename", "delete", "paste", "move",
    // "copy", "default", "properties", "upgrade", "import", "restore", "undo", "redo").
    // target: for undo and redo, the entry whose before-images are put back.
    RecordedChange(std::shared_ptr<reg::Hive> hive, std::string what, std::string action,
                   int64_t target = 0);
    ~RecordedChange();
    RecordedChange(const RecordedChange&) = delete;
    RecordedChange& operator=(const RecordedChange&) = delete;

    // The entry's words when they are known only once the change is made (not used when nested).
    void setWhat(std::string what);
    void commit();
    // The entry commit() wrote; 0 before, when nothing was touched, when history is not kept,
    // or for a nested change.
    int64_t entryId() const { return committedEntry_; }

    class Recorder;

  private:
    std::shared_ptr<reg::Hive> hive_;
    reg::Hive::Transaction transaction_;
    std::unique_ptr<Recorder> recorder_;  // null when nested or not kept
    reg::ChangeWatch* previousWatch_ = nullptr;
    int64_t committedEntry_ = 0;
};

// Whether a RecordedChange records at all (on unless turned off). Off, each one is a plain
// Transaction: benchmarks turn it off to measure what recording costs.
void setRecordingEnabled(bool on);

}  // namespace zel::history
