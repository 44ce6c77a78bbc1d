// The recorder sits on the hive as its change watch while the change is made. It keeps each key's
// image the first time the key is touched, so the image is what the key held before this action;
// later touches of the same key within the action cost one lookup.
#include "store/history/RecordedChange.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/registry/HistoryTables.h"
#include "store/MakerRootKey.h"
#include "store/history/HistoryRetention.h"
#include "store/history/KeyImage.h"
#include "store/history/KeyPlace.h"
#include "store/history/UnsettledEntries.h"

namespace zel::history {

class RecordedChange::Recorder : public reg::ChangeWatch {
  public:
    Recorder(std::shared_ptr<reg::Hive> hive, std::string what, std::string action,
             int64_t target)
        : hive_(std::move(hive)), what_(std::move(what)), action_(std::move(action)),
          target_(target) {}

    void setWhat(std::string what) { what_ = std::move(what); }

    void beforeChange(std::string_view path, Reach reach, std::string_view copiedFrom) override {
        // The usual run: a key is made, then its values written, each a call of its own.
        if (path == lastPath_ && copiedFrom.empty()) return;
        auto segments = reg::splitPath(path);
        auto place = placeOf(segments);
        if (!place) {
            // A key above the maker's root going (or coming) takes the whole root with it.
            if (reach != Reach::tree || !isAboveMakerRoot(segments)) return;
            segments = reg::splitPath(kMakerRootKey);
            place = placeOf(segments);
            copiedFrom = {};
        }
        segments.resize(place->depth);
        recordMissingContainersAbove(segments);
        if (place->tree) {
            record(segments, true);
            // Another call for this key or a key below it finds its image taken.
            if (reach == Reach::values || segments.size() == reg::splitPath(path).size())
                lastPath_ = path;
            return;
        }
        const bool atContainer = place->depth == reg::splitPath(path).size() ||
                                 reach == Reach::tree;
        if (!atContainer) return;
        record(segments, false);
        if (reach != Reach::tree) return;
        // Keys above the sessions may go or come: what we know of them no longer holds.
        parents_.clear();
        containersReplaced_ = true;
        if (copiedFrom.empty()) {
            recordBelow(segments, reg::RegKey::open(hive_, joinSegments(segments)), segments);
        } else {
            recordBelow(segments, reg::RegKey::open(hive_, copiedFrom), segments);
        }
    }

    void finish(int64_t& committedEntry) {
        if (touched_.empty()) return;
        reg::history::EntryRow row;
        row.atMs = startedMs_;
        row.what = what_;
        row.action = action_;
        row.target = target_;
        row.items = static_cast<int64_t>(touched_.size());
        const int64_t entry = reg::history::addEntry(*hive_, row);
        // Keys above the sessions that were missing when first looked at may exist now. The
        // others are still the same keys unless one was replaced or removed: only a change of a
        // whole tree at or above the sessions' containers does that (beforeChange), and it may
        // have been looked at again, just before it went.
        if (containersReplaced_)
            parents_.clear();
        else
            std::erase_if(parents_, [](const auto& parent) { return !parent.second; });
        for (auto& item : touched_) {
            item.row.entry = entry;
            if (auto key = open(reg::splitPath(item.row.path))) {
                item.row.afterHash =
                    fingerprint(item.row.tree ? readTreeImage(*key) : readValuesImage(*key));
            }
            reg::history::addItem(*hive_, item.row);
            item.row.before.reset();  // done with it: the memory goes back at once
        }
        const auto retention = historyRetention();
        reg::history::prune(*hive_, retention.entries, nowMs() - retention.days * 86'400'000);
        committedEntry = entry;
    }

  private:
    // Kept until commit, when the fingerprints are known: each item is then written once. The
    // path is split again then: an import keeps one string per key in memory, not one per segment.
    struct Touched {
        reg::history::ItemRow row;
    };

    static int64_t nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // Opens a key through its parent, whose key is kept while nothing above the sessions
    // changes: an action touches thousands of sessions of one version.
    std::optional<reg::RegKey> open(const std::vector<std::string>& segments) {
        if (segments.empty()) return reg::RegKey::root(hive_);
        std::vector<std::string> parentSegments(segments.begin(), segments.end() - 1);
        const std::string parentFold = reg::foldName(joinSegments(parentSegments));
        auto it = parents_.find(parentFold);
        if (it == parents_.end())
            it = parents_.emplace(parentFold, open(parentSegments)).first;
        if (!it->second) return std::nullopt;
        return it->second->openSubkey(segments.back());
    }

    void recordMissingContainersAbove(const std::vector<std::string>& segments) {
        if (segments.size() < 2) return;
        // Every key above a key looked at before has been looked at too.
        const std::string parentFold = reg::foldName(
            joinSegments(std::vector<std::string>(segments.begin(), segments.end() - 1)));
        if (knownContainers_.contains(parentFold)) return;
        const size_t first = reg::splitPath(kMakerRootKey).size();
        for (size_t depth = first; depth < segments.size(); ++depth) {
            std::vector<std::string> prefix(segments.begin(), segments.begin() + depth);
            const std::string fold = reg::foldName(joinSegments(prefix));
            if (!knownContainers_.insert(fold).second) continue;
            if (!open(prefix)) {
                // Missing here: everything below is missing too.
                record(prefix, false);
                for (size_t d = depth + 1; d < segments.size(); ++d) {
                    knownContainers_.insert(reg::foldName(joinSegments(
                        std::vector<std::string>(segments.begin(), segments.begin() + d))));
                }
                return;
            }
        }
    }

    // Every key below a container that is about to be replaced or go: the containers with their
    // values, the session keys whole. `from` is read, and its keys are named under `at`.
    void recordBelow(const std::vector<std::string>& at, const std::optional<reg::RegKey>& from,
                     const std::vector<std::string>& /*root*/) {
        if (!from) return;
        for (const auto& name : from->subkeyNames()) {
            auto child = from->openSubkey(name);
            if (!child) continue;
            auto segments = at;
            segments.push_back(name);
            auto place = placeOf(segments);
            if (!place) continue;
            if (place->tree) {
                record(segments, true);
                continue;
            }
            knownContainers_.insert(reg::foldName(joinSegments(segments)));
            record(segments, false);
            recordBelow(segments, child, segments);
        }
    }

    void record(const std::vector<std::string>& segments, bool tree) {
        const std::string path = joinSegments(segments);
        std::string fold = reg::foldName(path);
        if (seen_.contains(fold)) return;
        Touched item;
        item.row.path = path;
        if (auto key = open(segments)) {
            item.row.path = key->path();
            item.row.before = tree ? readTreeImage(*key) : readValuesImage(*key);
        }
        if (touched_.empty()) startedMs_ = nowMs();
        item.row.seq = static_cast<int64_t>(touched_.size()) + 1;
        item.row.fold = fold;
        item.row.tree = tree;
        touched_.push_back(std::move(item));
        seen_.insert(std::move(fold));
    }

    std::shared_ptr<reg::Hive> hive_;
    std::string what_;
    std::string action_;
    int64_t target_;
    int64_t startedMs_ = 0;
    std::string lastPath_;  // the key whose image was taken last, as the change named it
    std::unordered_set<std::string> seen_;             // folded paths of the touched keys
    std::unordered_set<std::string> knownContainers_;  // folded paths looked at already
    std::unordered_map<std::string, std::optional<reg::RegKey>> parents_;
    bool containersReplaced_ = false;  // a container's whole tree changed in this action
    std::vector<Touched> touched_;
};

namespace {
std::atomic<bool> recordingEnabled{true};
}  // namespace

void setRecordingEnabled(bool on) {
    recordingEnabled = on;
}

RecordedChange::RecordedChange(std::shared_ptr<reg::Hive> hive, std::string what,
                               std::string action, int64_t target)
    : hive_(std::move(hive)), transaction_(*hive_) {
    if (dynamic_cast<Recorder*>(hive_->changeWatch())) return;  // part of the outer action
    if (!recordingEnabled || !reg::history::available(*hive_)) return;
    settleUnsettledEntries(hive_);
    recorder_ = std::make_unique<Recorder>(hive_, std::move(what), std::move(action), target);
    previousWatch_ = hive_->setChangeWatch(recorder_.get());
}

RecordedChange::~RecordedChange() {
    if (recorder_) hive_->setChangeWatch(previousWatch_);
}

void RecordedChange::setWhat(std::string what) {
    if (recorder_) recorder_->setWhat(std::move(what));
}

void RecordedChange::commit() {
    if (recorder_) {
        hive_->setChangeWatch(previousWatch_);
        // The fingerprints read the keys as they now are; a failure leaves the change to roll
        // back with the transaction, so the watch is put back first and stays off.
        auto recorder = std::move(recorder_);
        recorder->finish(committedEntry_);
    }
    transaction_.commit();
}

}  // namespace zel::history
