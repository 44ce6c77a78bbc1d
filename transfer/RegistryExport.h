#pragma once
// The two forms of one stored session, read from the registry at the moment of the call:
// registry text (the "REGEDIT4" import format, Windows-1252, CR LF after every line, no
// byte-order mark) and the session record block of the private clipboard format.
//
// Contract
// - Key paths are below HKEY_CURRENT_USER with a leading "\" (sessionKeyPath builds one).
// - Value lines: REG_SZ as "name"="data" (an empty name gives @="data"); REG_DWORD as
//   "name"=dword:%.8x with the whole line in lower case; names and data escaped ("\" -> "\\",
//   '"' -> '\"'); every other type gives no line. With the logon flag false the values "User" and
//   "Password" (trimmed, any case) are left out of both forms.
// - Values come in the registry's enumeration order (creation order).
// - The record block: two 32-bit little-endian counts (session values, DefaultACLs values), then
//   the records: name length, name, 0, type, data length, data, 0. Names and text data are the
//   hive's UTF-8; string data carries its terminating zero, as the registry reports string data.
// - A session key that does not exist gives the header and key line alone (text) or two zero
//   counts (record block).
// - buildSessionData gives no handle only when memory cannot be had; registry errors raise
//   reg::RegistryError. exportSessionFile raises FileError.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "transfer/OleTypes.h"

namespace zel {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class SessionDataForm { text, record };

// "\Software\Veltrane Systems Inc.\" + application + "\" + version + "\Sessions\" + session.
std::string sessionKeyPath(std::string_view application, std::string_view version,
                           std::string_view session);

// A logon value of the session value table ("User", "Password"), the name trimmed of blanks,
// without regard to case.
bool isLogonValue(std::string_view name);
// Doubles every "\" and puts "\" before every '"'.
std::string escapeRegText(std::string_view text);
// Appends the value line (Windows-1252, with CR LF) of one value; false when its type gives none.
bool appendValueLine(std::string& out, const reg::RegValue& value);
// Appends one record of the record block.
void appendRecord(std::vector<uint8_t>& out, std::string_view name, uint32_t type,
                  const uint8_t* data, size_t size);

// The registry text of a session; withAcls adds the DefaultACLs section when the key has one.
std::string buildSessionText(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                             std::string_view keyPath, bool withAcls);
std::vector<uint8_t> buildSessionRecordBlock(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                                             std::string_view keyPath);

// The text (with the DefaultACLs section, followed by a NUL) or the record block, in a movable
// global block that the caller owns; on the program's hive unless one is given.
ole::GlobalHandle buildSessionData(bool logonFlag, const std::string& keyPath,
                                   SessionDataForm form);
ole::GlobalHandle buildSessionData(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                                   const std::string& keyPath, SessionDataForm form);

// Writes the registry text of the session key alone (no DefaultACLs section) to filePath. The text
// goes to a temporary file in the same folder that replaces filePath only when complete, so a
// failure never leaves a cut file nor destroys the one that was there.
void exportSessionFile(bool logonFlag, const std::string& application, const std::string& version,
                       const std::string& filePath, const std::string& sessionName);
void exportSessionFile(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                       const std::string& application, const std::string& version,
                       const std::string& filePath, const std::string& sessionName);

// Writes bytes to path through a temporary file in the same folder and a rename. Raises
// FileError "Cannot create file %s" when the file cannot be created, "Cannot write file %s" when
// writing fails; the target is untouched then. A replaced file keeps its permissions; a new one
// gets the usual ones (0666 less the umask), or 0600 when privateFile is set (text that carries
// logon values).
void writeFileReplacing(const std::string& path, std::string_view bytes, bool privateFile = false);

}  // namespace zel

namespace zel {

// A backup of a whole key (a product or a version): "REGEDIT4", then for the key and every key
// below it, in enumeration order (a key before its subkeys), an empty line, the key line and its
// value lines. REG_SZ and REG_DWORD values follow the session text's line rules; values of other
// types, which that text leaves out, are written as hex: / hex(n): lines (continued with "\" after
// 76 characters) so that a restore loses nothing. Logon values only with the logon flag.
// A missing key gives std::nullopt.
std::optional<std::string> buildTreeText(const std::shared_ptr<reg::Hive>& hive, bool logonFlag,
                                         std::string_view keyPath);
// Appends the hex line of a value of any type: "name"=hex(n):xx,xx,... (hex: for REG_BINARY).
void appendHexValueLine(std::string& out, const reg::RegValue& value);

}  // namespace zel
