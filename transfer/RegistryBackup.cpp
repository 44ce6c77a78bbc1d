// A backup must come back bit for bit, so it uses the registry editor's Unicode format rather
// than the single-byte text of a session export: no code page can lose a Cyrillic session name
// (two names that both became "??????" would merge on restore), and no value is left out or
// lower-cased. Text that a quoted line cannot carry goes as typed hex data, which the registry
// editor and our import both read back as the same type.
#include "transfer/RegistryBackup.h"

#include <cstdio>

#include "platform/text/AsciiText.h"
#include "platform/text/TextEncodings.h"
#include "transfer/RegistryExport.h"

namespace zel {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00\r\n";

// Any byte below the blank: a line break would end the line, a tab or another control character
// would not survive editors and mail; hex data carries them all.
bool hasControl(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

std::string_view bytesOf(const std::vector<uint8_t>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    out += '"';
}

void appendName(std::string& out, const reg::RegValue& v, std::string_view keyPath) {
    if (v.name.find('\0') != std::string::npos)
        throw BackupError("the value name with a NUL character in " + std::string(keyPath) +
                          " cannot be written to a backup");
    if (v.name.empty()) {
        out += '@';
    } else {
        appendQuoted(out, v.name);
    }
    out += '=';
}

// UTF-16LE bytes of UTF-16 units.
std::vector<uint8_t> utf16leBytes(const std::u16string& units) {
    std::vector<uint8_t> out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

// The bytes a version 5 file carries for a value: text types as UTF-16LE, as the registry editor
// writes them; any other type as stored. REG_SZ and REG_EXPAND_SZ get back the terminating zero
// the hive leaves off; REG_MULTI_SZ is written with exactly the zeros it holds. A byte of the
// text that is not well-formed UTF-8 goes as the unpaired surrogate U+DC80..U+DCFF, the unit the
// Windows registry holds for it, so that an import gives back the same bytes on either backend.
std::vector<uint8_t> fileBytes(const reg::RegValue& v) {
    if (v.type & reg::kStoredStringForm) return v.data;  // already the registry's own bytes
    if (v.type == reg::regSz || v.type == reg::regExpandSz) {
        std::string text(bytesOf(v.data));
        text.push_back('\0');
        return utf16leBytes(utf8ToUtf16Escaped(text));
    }
    if (v.type == reg::regMultiSz) return utf16leBytes(utf8ToUtf16Escaped(bytesOf(v.data)));
    return v.data;
}

void appendHexLine(std::string& out, const reg::RegValue& v, size_t lineStart) {
    if (v.type == reg::regBinary) {
        out += "hex:";
    } else {
        out += "hex(";
        char type[16];
        std::snprintf(type, sizeof type, "%x", v.type & ~reg::kStoredStringForm);
        out += type;
        out += "):";
    }
    appendHexList(out, fileBytes(v), lineStart);
}

void appendValue(std::string& out, const reg::RegValue& v, std::string_view keyPath) {
    const size_t lineStart = out.size();
    appendName(out, v, keyPath);
    const std::string_view data = bytesOf(v.data);
    if (v.type == reg::regSz && !hasControl(data) && !firstInvalidUtf8(data)) {
        appendQuoted(out, data);
    } else if (auto number = v.type == reg::regDword ? v.dword() : std::nullopt) {
        char digits[24];
        std::snprintf(digits, sizeof digits, "dword:%.8x", *number);
        out += digits;
    } else {
        appendHexLine(out, v, lineStart);
    }
    out += "\r\n";
}

struct Progress {
    const BackupProgress& report;
    size_t done = 0;
    size_t total = 0;
};

// The sessions below a key: the subkeys of every "Sessions" key at or below it.
size_t countSessions(const reg::RegKey& key) {
    if (reg::namesEqual(key.name(), "Sessions")) return key.info().subkeyCount;
    size_t n = 0;
    for (const auto& name : key.subkeyNames())
        if (auto child = key.openSubkey(name)) n += countSessions(*child);
    return n;
}

void appendKey(std::string& out, const reg::RegKey& key, const std::vector<reg::RegValue>& values,
               Progress& progress) {
    const std::string& path = key.path();
    if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw BackupError("the key " + path +
                          " has a line break in its name and cannot be written to a backup");
    out += "\r\n[HKEY_CURRENT_USER";
    out += path;
    out += "]\r\n";
    for (const auto& v : values) appendValue(out, v, path);
    const bool sessions = progress.report && reg::namesEqual(key.name(), "Sessions");
    // One pass gives every subkey with its values (a version's ten thousand sessions at once).
    for (const auto& child : key.subkeysWithValues()) {
        if (auto childKey = key.openSubkey(child.name)) appendKey(out, *childKey, child.values, progress);
        if (sessions) progress.report(++progress.done, progress.total);
    }
}

}  // namespace

std::optional<std::string> buildBackupTextUtf8(const std::shared_ptr<reg::Hive>& hive,
                                               std::string_view keyPath,
                                               const BackupProgress& report) {
    // A read transaction: one consistent state, without waiting for another program's write.
    reg::Hive::ReadTransaction snapshot(*hive);
    auto key = reg::RegKey::open(hive, keyPath);
    if (!key) return std::nullopt;
    std::string out(kHeader);
    Progress progress{report};
    if (report) progress.total = countSessions(*key);
    appendKey(out, *key, key->values(), progress);
    return out;
}

std::optional<std::string> buildBackupText(const std::shared_ptr<reg::Hive>& hive,
                                           std::string_view keyPath,
                                           const BackupProgress& progress) {
    auto text = buildBackupTextUtf8(hive, keyPath, progress);
    if (!text) return std::nullopt;
    const std::vector<uint8_t> bytes = utf16leBytes(utf8ToUtf16(*text));
    std::string out("\xFF\xFE", 2);
    out.append(bytesOf(bytes));
    return out;
}

}  // namespace zel
