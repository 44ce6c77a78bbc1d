#pragma once
// The two forms of one stored session, read from the registry at the moment of the call:
// registry text (the "REGEDIT4" import format, Windows-1252, CR LF after every line, no
// byte-order mark) and the session record block of the private clipboard format.
//
// Contract
// - Key paths are below HKEY_CURRENT_USER with a leading "\" (sessionKeyPath builds one).
// - Value lines: REG_SZ as "name"="data" (an empty name gives @="data"); REG_DWORD as
//   "name"=dword:%.8x with the whole line in lower case, or, when its data is not 4 bytes long,
//   as "name"=hex(4):bytes (also in lower case); names and data escaped ("\" -> "\\",
//   '"' -> '\"'); every other type gives no line. A REG_SZ holding a zero character or a line
//   break is written as "name"=hex(1):bytes (Windows-1252, with the terminator), so that an import
//   gives back every character. With the logon flag false the values "User" and
//   "Password" (trimmed, any case) are left out of both forms.
// - Values come in the registry's enumeration order (creation order).
// - The record block: two 32-bit little-endian counts (session values, DefaultACLs values), then
//   the records of SessionRecordBlock.h (names and string data in Windows-1252, as the client
//   applications read them).
// - A session key that does not exist gives the header and key line alone (text) or two zero
//   counts (record block).
// - buildSessionData gives no handle only when memory cannot be had; registry errors raise
//   reg::RegistryError. exportSessionFile raises FileError.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "transfer/OleTypes.h"

namespace zel {

using FileError = platform::FileError;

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
// A REG_SZ whose data holds a zero character or a line break, which a quoted line cannot carry,
// is written as hex(1): its Windows-1252 bytes, every character, and a terminating zero.
bool appendValueLine(std::string& out, const reg::RegValue& value);

// Appends bytes as the comma-separated hex list of a value line, continuing it with "\", CR LF
// and two blanks once the line (which began at lineStart in out) passes 76 characters, as the
// registry editor writes long lists.
void appendHexList(std::string& out, const std::vector<uint8_t>& bytes, size_t lineStart);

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

// Writes bytes to path with platform::replaceFile (a crash leaves the old or the whole new file)
// and removes what a killed earlier export of the same file left. Raises
// FileError "Cannot create file %s" when the file cannot be created, "Cannot write file %s" when
// writing fails; the target is untouched then. With privateFile set (text that carries logon
// values) the file is 0600, also where it replaces another; otherwise a replaced file keeps its
// permissions and a new one gets the usual ones (0666 less the umask).
void writeFileReplacing(const std::string& path, std::string_view bytes, bool privateFile = false);

}  // namespace zel
