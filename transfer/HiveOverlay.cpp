// Each key a change touched has a node; below a node that hides its stored key (deleted, or made
// anew after a deletion) only nodes count. Everywhere else the stored keys are read as they are,
// so a key no change touched costs nothing to keep.
#include "transfer/HiveOverlay.h"

#include <algorithm>
#include <unordered_map>

namespace zel {

// The root node exists from the start and hides nothing, so find has a node to hang the first
// segment on.
HiveOverlay::HiveOverlay(std::shared_ptr<reg::Hive> hive)
    : hive_(std::move(hive)), root_(std::make_unique<Node>()) {}

HiveOverlay::~HiveOverlay() = default;

// Looks up the change and the stored key separately. The stored key is seen only if neither the
// parent's node nor the child's own hides it; once it is dropped, everything deeper lacks it too,
// because there is no stored parent to open it from.
HiveOverlay::Place HiveOverlay::child(const Place& parent, std::string_view name) const {
    Place out;
    if (parent.node) {
        auto it = parent.node->children.find(reg::foldName(name));
        if (it != parent.node->children.end()) out.node = it->second.get();
    }
    const bool storedSeen = !(parent.node && parent.node->hidesStored) &&
                            !(out.node && out.node->hidesStored);
    if (parent.stored && storedSeen) out.stored = parent.stored->openSubkey(name);
    return out;
}

// Const although create adds nodes: they are reached through root_, whose pointer itself does not
// change. While creating, place.node is never null, since each step finds a node or makes one.
HiveOverlay::Place HiveOverlay::find(std::string_view path, bool create, bool* created) const {
    Place place{root_.get(), reg::RegKey::root(hive_)};
    // Stays true for an empty path, so the root is never reported as created.
    bool existed = true;
    for (const auto& segment : reg::splitPath(path)) {
        Place next = child(place, segment);
        existed = next.exists();
        if (!create) {
            if (!existed) return {};
            place = std::move(next);
            continue;
        }
        if (!next.node) {
            auto& slot = place.node->children[reg::foldName(segment)];
            slot = std::make_unique<Node>();
            slot->name = segment;
            next.node = slot.get();
            // A key that was not there holds nothing of the stored tree.
            if (!existed) {
                // Known values with an empty list mean that the key has none, so no reader falls
                // back to the hive.
                next.node->hidesStored = next.node->valuesKnown = true;
                next.stored.reset();
            }
        } else if (!existed) {
            // Made again after a deletion: empty, the stored key still hidden.
            *next.node = Node{segment, true, true, true, {}, {}};
        }
        place = std::move(next);
    }
    // Tells about the last segment only: for A\B\C with A and B missing but made on the way, the
    // answer is about C.
    if (created) *created = !existed;
    return place;
}

bool HiveOverlay::keyExists(std::string_view path) const {
    return find(path).exists();
}

std::vector<std::string> HiveOverlay::subkeyNames(const Place& place) const {
    std::vector<std::pair<std::string, std::string>> names;  // folded, as spelled
    const bool storedSeen = place.stored && !(place.node && place.node->hidesStored);
    if (storedSeen) {
        for (auto& name : place.stored->subkeyNames()) {
            std::string folded = reg::foldName(name);
            // A node speaks for its stored key. Without this check a changed key would be listed
            // twice and a deleted one would come back.
            if (place.node && place.node->children.count(folded)) continue;
            names.emplace_back(std::move(folded), std::move(name));
        }
    }
    if (place.node) {
        for (const auto& [folded, node] : place.node->children)
            if (node->exists) names.emplace_back(folded, node->name);
    }
    // Nodes and stored keys arrive as two separate runs; sorting by folded name merges them.
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    for (auto& entry : names) out.push_back(std::move(entry.second));
    return out;
}

std::vector<std::string> HiveOverlay::subkeyNames(std::string_view path) const {
    const Place place = find(path);
    return place.exists() ? subkeyNames(place) : std::vector<std::string>{};
}

std::vector<reg::RegValue> HiveOverlay::values(std::string_view path) const {
    const Place place = find(path);
    // A node may exist only because something below it changed; its values are then unknown and
    // the stored ones still hold.
    if (place.node && place.node->valuesKnown) return place.node->values;
    return place.stored ? place.stored->values() : std::vector<reg::RegValue>{};
}

void HiveOverlay::countTree(const Place& place, size_t& keys, size_t& values) const {
    ++keys;
    if (place.node && place.node->valuesKnown) {
        values += place.node->values.size();
    } else if (place.stored) {
        // Takes the count from the key's info, without reading the values themselves.
        values += place.stored->info().valueCount;
    }
    for (const auto& name : subkeyNames(place)) countTree(child(place, name), keys, values);
}

void HiveOverlay::countTree(std::string_view path, size_t& keys, size_t& values) const {
    const Place place = find(path);
    // The recursive form counts its own key unconditionally, so a missing one must be stopped
    // here.
    if (place.exists()) countTree(place, keys, values);
}

bool HiveOverlay::createKey(std::string_view path) {
    bool created = false;
    find(path, true, &created);
    return created;
}

// Copies the stored values into the node at the first change; later changes work on that copy. The
// reference lasts until the key or one above it is deleted.
HiveOverlay::Node& HiveOverlay::loaded(std::string_view path) {
    Place place = find(path, true);
    Node& node = *place.node;
    if (!node.valuesKnown) {
        if (place.stored) node.values = place.stored->values();
        node.valuesKnown = true;
    }
    return node;
}

void HiveOverlay::setValues(std::string_view path,
                            std::span<const reg::RegKey::ValueWrite> writes) {
    auto& values = loaded(path).values;
    // Looked up by folded name once per call: a session sets dozens of values at a time.
    std::unordered_map<std::string, size_t> index;
    // Positions are stored instead of pointers because the vector may move when it grows.
    for (size_t i = 0; i < values.size(); ++i) index.emplace(reg::foldName(values[i].name), i);
    for (const auto& w : writes) {
        // A new name gets the next free position. With three values, a new name takes index 3; if
        // it comes again in the same call, in any case, it finds 3 and overwrites, so the last
        // write wins.
        auto [it, isNew] = index.try_emplace(reg::foldName(w.name), values.size());
        if (isNew) values.emplace_back();
        reg::RegValue& v = values[it->second];
        v.name = std::string(w.name);
        v.type = w.type;
        v.data.assign(w.data.begin(), w.data.end());
    }
}

void HiveOverlay::deleteValue(std::string_view path, std::string_view name) {
    auto& values = loaded(path).values;
    std::erase_if(values, [&](const reg::RegValue& v) { return reg::namesEqual(v.name, name); });
}

bool HiveOverlay::deleteTree(std::string_view path) {
    // The root cannot be deleted. Existence is checked first because the creating find below would
    // otherwise make the missing key.
    if (reg::splitPath(path).empty() || !keyExists(path)) return false;
    Node& node = *find(path, true).node;
    // The node stays as a mark of the deletion: removing it from its parent would let the stored
    // key show again. Changes recorded below it are dropped with its children. The name is copied
    // into the new node before the old one is overwritten.
    node = Node{node.name, false, true, true, {}, {}};
    return true;
}

}  // namespace zel
