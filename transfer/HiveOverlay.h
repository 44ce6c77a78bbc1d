#pragma once
// The hive as a series of changes would leave it, worked out without writing them: what a dry run
// of an import reads. The changes are kept in memory over the stored keys; the stored keys are
// read as they are (the caller holds a reg::Hive::ReadTransaction, so that every read sees one
// committed state) and never written.
//
// Contract
// - Paths are hive paths as Registry.h takes them; names compare without case (reg::foldName).
// - With no change made, every reading is the hive's own reading (an import that writes the hive
//   itself uses it so to read the tree it deletes).
// - createKey makes the key and its missing parents and tells whether the key itself was
//   missing; setValues, deleteValue and deleteTree change keys that exist, as their RegKey and
//   Hive counterparts do (an overwritten value keeps its place and takes the new spelling).
// - Memory: one entry per key a change touched, holding every value of the keys whose values
//   were changed.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel {

class HiveOverlay {
  public:
    explicit HiveOverlay(std::shared_ptr<reg::Hive> hive);
    ~HiveOverlay();
    HiveOverlay(const HiveOverlay&) = delete;
    HiveOverlay& operator=(const HiveOverlay&) = delete;

    bool keyExists(std::string_view path) const;
    // The subkeys of an existing key, sorted as the hive enumerates them; empty when missing.
    std::vector<std::string> subkeyNames(std::string_view path) const;
    // The values of an existing key in creation order; empty when missing.
    std::vector<reg::RegValue> values(std::string_view path) const;
    // Adds the key and every key below it, and all their values, to the counts (nothing when
    // the key is missing).
    void countTree(std::string_view path, size_t& keys, size_t& values) const;

    // Makes the key (and missing parents); true when the key itself was missing.
    bool createKey(std::string_view path);
    // Sets values of an existing key, in order.
    void setValues(std::string_view path, std::span<const reg::RegKey::ValueWrite> writes);
    void deleteValue(std::string_view path, std::string_view name);
    // Deletes the key with everything below it; false when it was missing.
    bool deleteTree(std::string_view path);

  private:
    struct Node {
        std::string name;          // as spelled
        bool exists = true;        // false: deleted
        bool hidesStored = false;  // the stored key here and below is not seen (deleted or new)
        bool valuesKnown = false;  // values holds every value of the key
        std::vector<reg::RegValue> values;
        std::map<std::string, std::unique_ptr<Node>> children;  // by folded name
    };
    // A key as seen: its node (nullptr where no change touched it) and its stored key (where the
    // stored key is seen).
    struct Place {
        Node* node = nullptr;
        std::optional<reg::RegKey> stored;
        bool exists() const { return node ? node->exists : stored.has_value(); }
    };
    // The place of path; with create, nodes are made along the way for keys that exist, and
    // for missing ones (made as new keys, *created telling whether the last one was missing).
    Place find(std::string_view path, bool create = false, bool* created = nullptr) const;
    Place child(const Place& parent, std::string_view name) const;
    std::vector<std::string> subkeyNames(const Place& place) const;
    void countTree(const Place& place, size_t& keys, size_t& values) const;
    Node& loaded(std::string_view path);

    std::shared_ptr<reg::Hive> hive_;
    std::unique_ptr<Node> root_;
};

}  // namespace zel
