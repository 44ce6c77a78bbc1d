/*
 * Gives INI-style access to values below one open registry key. Readers find their section through
 * OpenSection, which creates nothing, and writers through CreateSection, which makes the key
 * first. Integers and booleans are layered on ReadString's and WriteString's text form, so the
 * type check in textOf covers them as well. A relative section is resolved against current_, so
 * OpenKey and CloseKey change what later calls address; a section that begins with "\" is not
 * affected.
 */
#include "store/TRegIniFile.h"

#include "platform/text/AsciiText.h"

#include <stdexcept>

namespace zel {

namespace {

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '\\';
}

// The text of a value read as text. REG_EXPAND_SZ is accepted and returned unexpanded: client
// applications may store file paths that way, and refusing them would make a whole session
// unreadable; expanding them here would change the text on its next write.
std::string textOf(const reg::RegValue& value, std::string_view name) {
    if (value.type != reg::regSz && value.type != reg::regExpandSz)
        throw reg::RegistryError(reg::RegError::invalidData,
                                 "Invalid data type for '" + std::string(name) + "'");
    return value.text();
}

}  // namespace

// The header declares hive_ before current_, so hive_ is already set when the root key is built
// from it; swapping the two members would break this.
TRegIniFile::TRegIniFile(std::shared_ptr<reg::Hive> hive, std::string_view path)
    : hive_(std::move(hive)), current_(reg::RegKey::root(hive_)) {
    if (!path.empty()) OpenKey(path, true);
}

bool TRegIniFile::OpenKey(std::string_view path, bool create) {
    // The new key is resolved before the old one is closed: a relative path needs the key that is
    // still open, and a failure here leaves the view unchanged.
    std::optional<reg::RegKey> key;
    if (create)
        key = CreateSection(path);
    else
        key = OpenSection(path);
    if (!key) return false;
    CloseKey();
    current_ = *key;
    keyOpen_ = true;
    return true;
}

void TRegIniFile::CloseKey() {
    // While no key is open current_ is the root and keyOpen_ is false, so closing twice does not
    // flush the root.
    if (keyOpen_ && !lazyWrite_) current_.flush();
    current_ = reg::RegKey::root(hive_);
    keyOpen_ = false;
}

std::string TRegIniFile::SectionPath(std::string_view section) const {
    if (isAbsolute(section)) return reg::joinPath("\\", section);
    return reg::joinPath(current_.path(), section);
}

std::optional<reg::RegKey> TRegIniFile::OpenSection(std::string_view section) const {
    if (isAbsolute(section)) return reg::RegKey::open(hive_, section);
    if (section.empty()) return current_;
    return current_.openSubkey(section);
}

reg::RegKey TRegIniFile::CreateSection(std::string_view section) {
    if (isAbsolute(section)) return reg::RegKey::create(hive_, section);
    if (section.empty()) return current_;
    return current_.createSubkey(section);
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view name,
                                    std::string_view defaultValue) const {
    auto key = OpenSection(section);
    if (!key) return std::string(defaultValue);
    auto value = key->value(name);
    if (!value) return std::string(defaultValue);
    return textOf(*value, name);
}

int32_t TRegIniFile::ReadInteger(std::string_view section, std::string_view name,
                                 int32_t defaultValue) const {
    auto key = OpenSection(section);
    if (!key) return defaultValue;
    auto value = key->value(name);
    if (!value) return defaultValue;
    // Text that parseInt32 rejects gives the default, just as a missing value does, but a value of
    // another type, such as REG_DWORD, raises in textOf before any parsing.
    return parseInt32(textOf(*value, name)).value_or(defaultValue);
}

bool TRegIniFile::ReadBool(std::string_view section, std::string_view name,
                           bool defaultValue) const {
    // The default travels as 1 or 0 so that it survives the integer read: with a default of true,
    // a missing value or the text "yes" gives true, while a stored "0" gives false.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(std::string_view section, std::string_view name,
                              std::string_view value) {
    CreateSection(section).setString(name, value);
}

void TRegIniFile::WriteInteger(std::string_view section, std::string_view name, int32_t value) {
    WriteString(section, name, std::to_string(value));
}

void TRegIniFile::WriteBool(std::string_view section, std::string_view name, bool value) {
    WriteString(section, name, value ? "1" : "0");
}

void TRegIniFile::WriteBinaryData(std::string_view section, std::string_view name,
                                  const std::vector<uint8_t>& data) {
    CreateSection(section).setBinary(name, data);
}

std::vector<std::string> TRegIniFile::ReadSections() const {
    return current_.subkeyNames();
}

std::vector<std::string> TRegIniFile::ReadSection(std::string_view section) const {
    auto key = OpenSection(section);
    if (!key) return {};
    return key->valueNames();
}

std::vector<std::string> TRegIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    auto key = OpenSection(section);
    if (!key) return lines;
    // One value that is not text raises out of the loop, so the caller gets no partial list.
    for (const reg::RegValue& value : key->values())
        lines.push_back(value.name + "=" + textOf(value, value.name));
    return lines;
}

bool TRegIniFile::SectionExists(std::string_view section) const {
    return OpenSection(section).has_value();
}

bool TRegIniFile::ValueExists(std::string_view section, std::string_view name) const {
    auto key = OpenSection(section);
    return key && key->hasValue(name);
}

void TRegIniFile::EraseSection(std::string_view section) {
    // Erasing "" would delete the open key itself (and "\" the whole hive); a caller that builds a
    // section from an empty name must not lose everything below the open key.
    std::string path = SectionPath(section);
    // With "\A" open, the empty section resolves to "\A", which has a name, so only the test on
    // the section itself refuses it; the test on the resolved path keeps the root out.
    if (reg::splitPath(section).empty() || reg::splitPath(path).empty())
        throw std::invalid_argument("A registry section to erase must be named.");
    hive_->deleteTree(path);
}

void TRegIniFile::DeleteKey(std::string_view section, std::string_view name) {
    // Opened, not created, so that deleting from a missing section does not leave an empty key
    // behind.
    auto key = OpenSection(section);
    if (key) key->deleteValue(name);
}

}  // namespace zel
