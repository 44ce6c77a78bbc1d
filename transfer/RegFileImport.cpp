// Values already in a key are loaded once when the key line is reached and compared in memory,
// so that telling "added" from "changed" (and skipping identical writes) costs no query per
// value: a backup of ten thousand sessions imports in one pass.
#include "transfer/RegFileImport.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "platform/text/TextEncodings.h"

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

// The names below the maker's root key ("QMV", "3.1.0", "Sessions", "Prod", ...), or nullopt for
// a key outside it.
std::optional<std::vector<std::string>> belowMakerRoot(std::string_view key) {
    const std::string root = MakerRootFileKey();
    auto keySegs = reg::splitPath(key);
    const auto rootSegs = reg::splitPath(root);
    if (!regKeyIsWithin(key, root)) return std::nullopt;
    keySegs.erase(keySegs.begin(), keySegs.begin() + static_cast<long>(rootSegs.size()));
    return keySegs;
}

// True for a session key or a key below one: product\version\Sessions\name[\...].
bool isSessionOrBelow(const std::vector<std::string>& below) {
    return below.size() >= 4 && reg::namesEqual(below[2], "Sessions");
}

// The key itself and every key below it, and all their values.
void countTree(const reg::RegKey& key, size_t& keys, size_t& values) {
    ++keys;
    values += key.info().valueCount;
    for (const auto& name : key.subkeyNames())
        if (auto child = key.openSubkey(name)) countTree(*child, keys, values);
}

std::string countText(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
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

void checkSessionFileScope(const RegFile& file) {
    const auto& ops = file.operations;
    for (size_t i = 0; i < ops.size(); ++i) {
        const RegFileOperation& op = ops[i];
        auto below = belowMakerRoot(op.key());
        if (!below) {
            throw RegFileError(op.line, "the key " + visibleKeyPath(op.key()) + " lies outside " +
                                            MakerRootFileKey() + "; this file is not accepted");
        }
        if (isSessionOrBelow(*below)) continue;
        const std::string key = visibleKeyPath(op.key());
        const char* const rule =
            "; a mailed session file may only add, change or delete sessions (keys below "
            "<product>\\<version>\\Sessions\\<name>)";
        using Kind = RegFileOperation::Kind;
        if (op.kind == Kind::deleteKey) {
            static const char* const what[] = {"the maker's root key", "the product", "the version",
                                               "the Sessions key"};
            const bool sessionsKey = below->size() == 3 && reg::namesEqual((*below)[2], "Sessions");
            const std::string subject = below->size() < 3 ? what[below->size()]
                                        : sessionsKey     ? what[3]
                                                          : "the key";
            throw RegFileError(op.line, "the file deletes " + subject + " " + key +
                                            " with everything below it" + rule);
        }
        // A key line above a session: name the value it would set, when it sets one.
        const RegFileOperation* value = &op;
        if (op.kind == Kind::createKey && i + 1 < ops.size() && ops[i + 1].keyPath == op.keyPath)
            value = &ops[i + 1];
        if (value->kind == Kind::setValue || value->kind == Kind::deleteValue) {
            const std::string name = value->valueName.empty()
                                         ? std::string("(default)")
                                         : "\"" + visibleText(value->valueName) + "\"";
            throw RegFileError(
                value->line,
                "the file " + std::string(value->kind == Kind::setValue ? "sets" : "deletes") +
                    " the value " + name + " on " + key + ", which is not a session" + rule);
        }
        throw RegFileError(op.line, "the key " + key + " is not a session" + rule);
    }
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
                    changes.push_back(
                        {RegFileChange::Kind::addedKey, op.line, op.keyPath, {}, 0, 0, 0});
                }
                break;
            }
            case Kind::deleteKey: {
                current.reset();
                parent.reset();  // it may lie below the deleted key
                values.clear();
                loaded.clear();
                // Counted inside the transaction, so a dry run shows what the import removes.
                RegFileChange change{
                    RegFileChange::Kind::deletedKey, op.line, op.keyPath, {}, 0, 0, 0};
                if (auto doomed = reg::RegKey::open(hive, hivePath(op.key())))
                    countTree(*doomed, change.removedKeys, change.removedValues);
                if (hive->deleteTree(hivePath(op.key()))) changes.push_back(change);
                break;
            }
            case Kind::setValue: {
                // The reader only gives values after a key line, which sets `current`.
                auto [it, isNew] = values.try_emplace(reg::foldName(op.valueName));
                if (!isNew && it->second.type == op.type && *it->second.data == op.data) break;
                current->setValue(op.valueName, op.type, op.data);
                it->second = {op.type, &op.data};
                changes.push_back(
                    {isNew ? RegFileChange::Kind::addedValue : RegFileChange::Kind::changedValue,
                     op.line, op.keyPath, op.valueName, op.type, 0, 0});
                break;
            }
            case Kind::deleteValue: {
                auto it = values.find(reg::foldName(op.valueName));
                if (it == values.end()) break;
                values.erase(it);
                current->deleteValue(op.valueName);
                changes.push_back({RegFileChange::Kind::deletedValue, op.line, op.keyPath,
                                   op.valueName, 0, 0, 0});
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
