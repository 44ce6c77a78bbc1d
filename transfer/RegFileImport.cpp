// Values already in a key are loaded once when the key line is reached and compared in memory,
// so that telling "added" from "changed" (and skipping identical writes) costs no query per
// value: a backup of ten thousand sessions imports in one pass.
#include "transfer/RegFileImport.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

namespace zel {

namespace {

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";

struct StoredValue {
    uint32_t type = 0;
    const std::vector<uint8_t>* data = nullptr;
};

std::string hivePath(const std::string& key) {
    return key.substr(kCurrentUser.size());
}

}  // namespace

std::string regTypeName(uint32_t type) {
    switch (type) {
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
        return (c.valueName.empty() ? std::string("(default)") : "\"" + c.valueName + "\"");
    };
    switch (c.kind) {
        case RegFileChange::Kind::addedKey:
            return "added key " + c.key();
        case RegFileChange::Kind::deletedKey:
            return "deleted key " + c.key();
        case RegFileChange::Kind::addedValue:
            return "added value " + valueText() + " (" + regTypeName(c.type) + ") in " + c.key();
        case RegFileChange::Kind::changedValue:
            return "changed value " + valueText() + " (" + regTypeName(c.type) + ") in " + c.key();
        case RegFileChange::Kind::deletedValue:
            return "deleted value " + valueText() + " in " + c.key();
    }
    return {};
}

std::vector<RegFileChange> applyRegFile(const std::shared_ptr<reg::Hive>& hive, const RegFile& file,
                                        bool dryRun) {
    // Refuse before the first write, naming the first key outside the maker's root. Value
    // operations share their key line's string, so each key is checked once.
    const std::string* checked = nullptr;
    const std::string makerRoot = MakerRootFileKey();
    for (const auto& op : file.operations) {
        if (op.keyPath.get() == checked) continue;
        if (!regKeyIsWithin(op.key(), makerRoot)) {
            throw RegFileError(op.line, "the key " + op.key() + " lies outside " + makerRoot +
                                            "; this file is not accepted");
        }
        checked = op.keyPath.get();
    }

    std::vector<RegFileChange> changes;
    reg::Hive::Transaction transaction(*hive);
    std::optional<reg::RegKey> current;
    // The values of `current` by folded name: those it held before (in `loaded`) and those this
    // file set (pointing into the operations, which outlive the loop).
    std::vector<reg::RegValue> loaded;
    std::unordered_map<std::string, StoredValue> values;
    // Consecutive sessions share their parent key: keep it to open or create each child with one
    // lookup instead of resolving the whole path again.
    std::string parentPath;
    std::optional<reg::RegKey> parent;

    for (const auto& op : file.operations) {
        using Kind = RegFileOperation::Kind;
        switch (op.kind) {
            case Kind::createKey: {
                const std::string path = hivePath(op.key());
                const size_t slash = path.rfind('\\');
                const std::string leaf = path.substr(slash + 1);
                if (!parent || path.compare(0, slash, parentPath) != 0 ||
                    parentPath.size() != slash) {
                    parentPath = path.substr(0, slash);
                    parent = reg::RegKey::open(hive, parentPath);
                }
                values.clear();
                loaded.clear();
                current = parent ? parent->openSubkey(leaf) : std::nullopt;
                if (current) {
                    loaded = current->values();
                    for (const auto& v : loaded) values[reg::foldName(v.name)] = {v.type, &v.data};
                } else {
                    if (parent) {
                        current = parent->createSubkey(leaf);
                    } else {
                        current = reg::RegKey::create(hive, path);
                        parent = reg::RegKey::open(hive, parentPath);
                    }
                    changes.push_back({RegFileChange::Kind::addedKey, op.line, op.keyPath, {}, 0});
                }
                break;
            }
            case Kind::deleteKey:
                current.reset();
                parent.reset();  // it may lie below the deleted key
                values.clear();
                loaded.clear();
                if (hive->deleteTree(hivePath(op.key()))) {
                    changes.push_back(
                        {RegFileChange::Kind::deletedKey, op.line, op.keyPath, {}, 0});
                }
                break;
            case Kind::setValue: {
                // The reader only gives values after a key line, which sets `current`.
                auto [it, isNew] = values.try_emplace(reg::foldName(op.valueName));
                if (!isNew && it->second.type == op.type && *it->second.data == op.data) break;
                current->setValue(op.valueName, op.type, op.data);
                it->second = {op.type, &op.data};
                changes.push_back(
                    {isNew ? RegFileChange::Kind::addedValue : RegFileChange::Kind::changedValue,
                     op.line, op.keyPath, op.valueName, op.type});
                break;
            }
            case Kind::deleteValue: {
                auto it = values.find(reg::foldName(op.valueName));
                if (it == values.end()) break;
                values.erase(it);
                current->deleteValue(op.valueName);
                changes.push_back(
                    {RegFileChange::Kind::deletedValue, op.line, op.keyPath, op.valueName, 0});
                break;
            }
        }
    }
    if (!dryRun) transaction.commit();
    return changes;
}

std::vector<RegFileChange> importRegFile(const std::shared_ptr<reg::Hive>& hive,
                                         std::string_view bytes, bool dryRun) {
    return applyRegFile(hive, parseRegFile(bytes, MakerRootFileKey()), dryRun);
}

}  // namespace zel
