#pragma once
// The registry INI view: INI-style access (section, value name, default) to the registry hive of
// the current user.
//
// Contract
// - The view has a root (HKEY_CURRENT_USER, the root of its hive) and one open current key, the
//   root until OpenKey succeeds and again after CloseKey.
// - A section is a subkey path relative to the current key, or an absolute path from the root when
//   it begins with "\". The empty section is the current key itself.
// - Readers never create anything. A missing section key or a missing value gives the caller's
//   default. A value that exists with a type other than text (REG_SZ, or REG_EXPAND_SZ, which is
//   returned as stored, unexpanded) raises reg::RegistryError(RegError::invalidData,
//   "Invalid data type for '<value name>'").
// - Integers are stored as REG_SZ decimal text ("-" when negative) and read as decimal text that
//   fits a 32-bit signed integer (blanks around it allowed); anything else reads as the default.
//   Booleans are stored as "1" / "0" and read as integers, any non-zero number being true.
// - Writers create the section key (and its parents) first; a refusal of the registry raises
//   reg::RegistryError.
// - CloseKey flushes the closed key to disk unless lazy writing is on (the default, as the
//   registry classes have it; the settings object turns it off).
// - Ownership: the view shares its hive (std::shared_ptr); it holds no other resource.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel {

class TRegIniFile {
  public:
    // Opens the view on the hive; with a non-empty path the current key is that key (created when
    // missing), otherwise the root.
    explicit TRegIniFile(std::shared_ptr<reg::Hive> hive = reg::Hive::current(),
                         std::string_view path = {});
    virtual ~TRegIniFile() = default;
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    const std::shared_ptr<reg::Hive>& hive() const { return hive_; }
    // The open key (the root when none is open).
    const reg::RegKey& CurrentKey() const { return current_; }
    // Path of the open key below the root, with a leading "\" ("\" for the root).
    const std::string& CurrentPath() const { return current_.path(); }
    bool LazyWrite() const { return lazyWrite_; }
    void SetLazyWrite(bool lazy) { lazyWrite_ = lazy; }

    // Makes path (relative to the open key, absolute with a leading "\") the open key. Returns
    // false, leaving the open key as it was, when the key is missing and create is false.
    bool OpenKey(std::string_view path, bool create);
    // Closes the open key (flushing it when lazy writing is off); the root becomes current.
    void CloseKey();

    std::string ReadString(std::string_view section, std::string_view name,
                           std::string_view defaultValue) const;
    int32_t ReadInteger(std::string_view section, std::string_view name,
                        int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view name, bool defaultValue) const;

    void WriteString(std::string_view section, std::string_view name, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view name, int32_t value);
    void WriteBool(std::string_view section, std::string_view name, bool value);
    // REG_BINARY.
    void WriteBinaryData(std::string_view section, std::string_view name,
                         const std::vector<uint8_t>& data);

    // Subkey names of the open key, sorted as the hive enumerates them.
    std::vector<std::string> ReadSections() const;
    // Value names of a section in creation order; empty when the section is missing.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // One "name=value" line per value of the section, in creation order; empty when the section is
    // missing. Raises like ReadString for a value that is not text.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view name) const;
    // Deletes the section key with everything below it. The empty section (the open key itself)
    // and the root are refused with std::invalid_argument.
    void EraseSection(std::string_view section);
    // Deletes one value of a section; nothing happens when it is missing.
    void DeleteKey(std::string_view section, std::string_view name);

    // Absolute path of a section ("\" + ... ) as this view resolves it.
    std::string SectionPath(std::string_view section) const;
    // The section key when it exists.
    std::optional<reg::RegKey> OpenSection(std::string_view section) const;
    // The section key, created when missing.
    reg::RegKey CreateSection(std::string_view section);

  private:
    std::shared_ptr<reg::Hive> hive_;
    reg::RegKey current_;
    bool keyOpen_ = false;
    bool lazyWrite_ = true;
};

}  // namespace zel
