// The registry text is a contract with the registry editor's import and with the client
// applications' users, who double-click the mailed file; its bytes are fixed to the last detail
// (CR LF, the lower-cased DWORD line, no byte-order mark). Both forms read the registry when they
// are asked, never a cached copy, so a copied session pastes as it is at the time of Paste.
#include "transfer/RegistryExport.h"

#include "platform/text/AsciiText.h"
#include "store/SessionValues.h"

#include <cstring>

#include "platform/text/TextEncodings.h"
#include "transfer/SessionRecordBlock.h"

namespace zel {

namespace {

constexpr std::string_view kHeader = "REGEDIT4\r\n\r\n";
constexpr std::string_view kRootName = "[HKEY_CURRENT_USER";

// Appends the UTF-8 text as escaped Windows-1252.
void appendEscaped(std::string& out, std::string_view utf8) {
    size_t start = out.size();
    appendUtf8AsWindows1252(out, utf8);
    size_t extra = 0;
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] == '\\' || out[i] == '"') ++extra;
    if (!extra) return;
    size_t oldEnd = out.size();
    out.resize(oldEnd + extra);
    size_t w = out.size();
    for (size_t r = oldEnd; r-- > start;) {
        out[--w] = out[r];
        if (out[r] == '\\' || out[r] == '"') out[--w] = '\\';
    }
}

void appendKeyLine(std::string& out, std::string_view keyPath) {
    out += kRootName;
    appendUtf8AsWindows1252(out, keyPath);
    out += "]\r\n";
}

std::optional<reg::RegKey> findAclKey(const reg::RegKey& session) {
    for (const auto& name : session.subkeyNames())
        if (SameTextAscii(name, "DefaultACLs")) return session.openSubkey(name);
    return std::nullopt;
}

void walkText(std::string& out, const reg::RegKey& key, bool logonFlag) {
    for (const auto& v : key.values()) {
        if (!logonFlag && isLogonValue(v.name)) continue;
        appendValueLine(out, v);
    }
}

uint32_t walkRecords(std::vector<uint8_t>& out, const reg::RegKey& key, bool logonFlag) {
    uint32_t count = 0;
    for (const auto& v : key.values()) {
        if (!logonFlag && isLogonValue(v.name)) continue;
        appendSessionRecord(out, v);
        ++count;
    }
    return count;
}

// One read transaction around all reads of an export: the session, its ACL subkey or a whole
// tree are read in one consistent state even while another process writes (without waiting for
// it), and the hive starts one transaction instead of one per statement.
using ReadSnapshot = reg::Hive::ReadTransaction;

void putCount(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::string sessionKeyPath(std::string_view application, std::string_view version,
                           std::string_view session) {
    std::string path(kMakerRootKey);
    path.append("\\").append(application).append("\\").append(version);
    path.append("\\Sessions\\").append(session);
    return path;
}

bool isLogonValue(std::string_view name) {
    const TSessionValue* v = FindSessionValue(trimmed(name));
    return v && v->logon;
}

std::string escapeRegText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

void appendHexList(std::string& out, const std::vector<uint8_t>& bytes, size_t lineStart) {
    constexpr size_t kHexLineWidth = 76;
    for (size_t i = 0; i < bytes.size(); ++i) {
        appendHexByte(out, bytes[i]);
        if (i + 1 < bytes.size()) {
            out += ',';
            if (out.size() - lineStart > kHexLineWidth) {
                out += "\\\r\n  ";
                lineStart = out.size() - 2;
            }
        }
    }
}

bool appendValueLine(std::string& out, const reg::RegValue& value) {
    if (value.type == (reg::regSz | reg::kStoredStringForm)) {
        // A session file carries text: the whole characters of a string stored with half a one.
        return appendValueLine(
            out, {value.name, reg::regSz, reg::textOfStoredString(value.type, value.data)});
    }
    if (value.type == reg::regSz) {
        const size_t lineStart = out.size();
        if (value.name.empty()) {
            out += "@=";
        } else {
            out += '"';
            appendEscaped(out, value.name);
            out += "\"=";
        }
        const std::string_view data(reinterpret_cast<const char*>(value.data.data()),
                                    value.data.size());
        if (data.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos) {
            out += '"';
            appendEscaped(out, data);
            out += "\"\r\n";
            return true;
        }
        // A zero character or a line break: hex(1) carries every character of the text.
        std::string bytes = utf8ToWindows1252(data);
        bytes.push_back('\0');
        out += "hex(1):";
        appendHexList(out, std::vector<uint8_t>(bytes.begin(), bytes.end()), lineStart);
        out += "\r\n";
        return true;
    }
    if (value.type == reg::regDword) {
        size_t start = out.size();
        out += '"';
        appendEscaped(out, value.name);
        if (auto number = value.dword()) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%.8x", *number);
            out += "\"=dword:";
            out += digits;
        } else {
            // Data of another length than four bytes (as the registry editor stores hex(4) of 0
            // or 8 bytes) goes as it stands, so that an import gives back the same value.
            out += "\"=hex(4):";
            appendHexList(out, value.data, start);
        }
        for (size_t i = start; i < out.size(); ++i) out[i] = asciiLower(out[i]);
        out += "\r\n";
        return true;
    }
    return false;
}

std::string buildSessionText(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                             std::string_view keyPath, bool withAcls) {
    std::string out(kHeader);
    appendKeyLine(out, keyPath);
    ReadSnapshot snapshot(*hive);
    auto session = reg::RegKey::open(hive, keyPath);
    if (!session) return out;
    std::optional<reg::RegKey> acls;
    if (withAcls) acls = findAclKey(*session);
    walkText(out, *session, logonFlag);
    if (acls) {
        out += "\r\n";
        out += kRootName;
        appendUtf8AsWindows1252(out, keyPath);
        out += "\\DefaultACLs]\r\n";
        walkText(out, *acls, logonFlag);
    }
    return out;
}

std::vector<uint8_t> buildSessionRecordBlock(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                                             std::string_view keyPath) {
    std::vector<uint8_t> out(8, 0);
    ReadSnapshot snapshot(*hive);
    auto session = reg::RegKey::open(hive, keyPath);
    if (!session) return out;
    auto acls = findAclKey(*session);
    putCount(out, 0, walkRecords(out, *session, logonFlag));
    if (acls) putCount(out, 4, walkRecords(out, *acls, logonFlag));
    return out;
}

ole::GlobalHandle buildSessionData(bool logonFlag, const std::string& keyPath,
                                   SessionDataForm form) {
    return buildSessionData(reg::Hive::current(), logonFlag, keyPath, form);
}

ole::GlobalHandle buildSessionData(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                                   const std::string& keyPath, SessionDataForm form) {
    const uint32_t flags = ole::gmemMoveable | ole::gmemZeroInit | ole::gmemDdeShare;
    try {
        if (form == SessionDataForm::text) {
            std::string text = buildSessionText(hive, logonFlag, keyPath, true);
            auto block = ole::GlobalMemory::allocate(text.size() + 1, flags);
            if (block) {
                std::memcpy(block->lock(), text.data(), text.size());
                block->unlock();
            }
            return block;
        }
        auto records = buildSessionRecordBlock(hive, logonFlag, keyPath);
        auto block = ole::GlobalMemory::allocate(records.size(), flags);
        if (block) {
            std::memcpy(block->lock(), records.data(), records.size());
            block->unlock();
        }
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void exportSessionFile(bool logonFlag, const std::string& application, const std::string& version,
                       const std::string& filePath, const std::string& sessionName) {
    exportSessionFile(reg::Hive::current(), logonFlag, application, version, filePath, sessionName);
}

void exportSessionFile(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                       const std::string& application, const std::string& version,
                       const std::string& filePath, const std::string& sessionName) {
    // The whole text is built before the file is touched: a registry error leaves the target as
    // it was.
    std::string text =
        buildSessionText(hive, logonFlag, sessionKeyPath(application, version, sessionName), false);
    writeFileReplacing(filePath, text, logonFlag);
}

void writeFileReplacing(const std::string& path, std::string_view bytes, bool privateFile) {
    platform::replaceFile(path, bytes,
                          privateFile ? platform::FileAccess::privateFile
                                      : platform::FileAccess::shared);
}

}  // namespace zel
