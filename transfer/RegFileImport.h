#pragma once
// Applies the operations of a registry text file (RegFileReader) to the hive: what
// `zelsession import` and opening a mailed ".reg" attachment do.
//
// Contract
// - Only keys at or below kMakerRootKey are accepted. A file with any other key is refused
//   whole (RegFileError naming the first offending line) before anything is written.
// - All or nothing: every change runs in one Hive::Transaction; any failure rolls all back.
// - dryRun: the changes are worked out against the hive exactly as a real import would make them
//   and the transaction is rolled back, so the hive is left as it was.
// - The result lists what changed, in file order: keys added and deleted, values added, changed
//   and deleted. Setting a value to the type and data it already has, deleting a missing value
//   or key, and opening an existing key are no change and are not listed.
// - Raises RegFileError for refused input and reg::RegistryError for failures of the hive.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "transfer/RegFileReader.h"

namespace zel {

struct RegFileChange {
    enum class Kind { addedKey, deletedKey, addedValue, changedValue, deletedValue };
    Kind kind = Kind::addedKey;
    int line = 0;                                // line of the file that caused it
    std::shared_ptr<const std::string> keyPath;  // "HKEY_CURRENT_USER\..." as the file spells it
    std::string valueName;                       // value changes; "" is the default value
    uint32_t type = 0;                           // addedValue / changedValue: the new type
    size_t removedKeys = 0;    // deletedKey: the key and every key below it
    size_t removedValues = 0;  // deletedKey: the values of all those keys

    const std::string& key() const { return *keyPath; }
};

// One line for people: "added key HKEY_CURRENT_USER\...", "changed value "Timeout" (REG_DWORD)
// in HKEY_CURRENT_USER\...", "deleted session Prod of QMV 3.1.0: 2 keys, 41 values",
// "deleted key HKEY_CURRENT_USER\...: 3 keys, 0 values". Names are shown with every control
// character made visible (visibleText), so that no name can steer a terminal or hide a line.
// Value data is never shown (it may hold a stored password).
std::string describeChange(const RegFileChange& change);

// What an export of sessions writes, and all that a mailed file may hold: keys at or below
// HKEY_CURRENT_USER\Software\Veltrane Systems Inc.\<product>\<version>\Sessions\<name>, their
// values, and deletions of such keys. Raises RegFileError naming the first line that does
// anything else: a deletion of the maker's root key, a product, a version or a Sessions key, a
// value set or deleted on a key above a session, or any other key line above a session.
void checkSessionFileScope(const RegFile& file);

// Name of a registry type as people know it ("REG_SZ", "REG_DWORD", ..., "type 0x1f").
std::string regTypeName(uint32_t type);

std::vector<RegFileChange> applyRegFile(const std::shared_ptr<reg::Hive>& hive, const RegFile& file,
                                        bool dryRun);

// parseRegFile restricted to kMakerRootKey, then applyRegFile.
std::vector<RegFileChange> importRegFile(const std::shared_ptr<reg::Hive>& hive,
                                         std::string_view bytes, bool dryRun);

}  // namespace zel
