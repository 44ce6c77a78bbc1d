#pragma once
// Registry routines shared by several parts of the program: the new-session initializer, the raw
// DWORD reader and writer, the utility's own version key and current session, and the temporary
// file routine.
//
// Contract
// - Text is UTF-8. Every routine works on the given hive (reg::Hive::current() by default).
// - Registry failures raise reg::RegistryError, except where a routine says it gives a default.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"
#include "store/TRegIniFile.h"
#include "store/TSessionLocator.h"

namespace zel {

// Creates a new session with its fourteen default values below the open key of the view
// (normally a "Sessions" key). The name is trimmed and one trailing "\" dropped; when a subkey of
// that name exists (compared without case), nothing is written and false is returned. The
// values are the newSession entries of SessionValues(), in the table's order: Protocol "TCPIP",
// User "", PasswordMask "CVCVCN", TimeBase "LCT",
// Host_IP_Addr "0.0.0.0", IPv6Mode "0", then as REG_DWORD TcpIp_Port 1024, Timeout 1800000,
// TraceLevel 0, Max_Msg 16384, Max_Packet 16384, HeartBeat 0, then Encryption "0" and
// QmvMemoryPool "2500". The values are written in one transaction (whole or not at all).
// An empty name, or one that still holds a "\" (it would name the open key itself or another
// key), raises std::invalid_argument.
bool InitSessionDefaults(TRegIniFile& ini, std::string_view sessionName);

// Sets the REG_DWORD value (4 bytes little-endian) in the subkey section of the open key,
// creating the subkey. Raises reg::RegistryError when the subkey or the value cannot be written.
void WriteRegDword(const reg::RegKey& openKey, std::string_view section, std::string_view name,
                   uint32_t value);
// Reads a REG_DWORD value from the subkey section of the open key; the subkey is created when
// missing, so reading a session's number also creates the session key. Gives the default when the
// subkey cannot be opened or created, the value is missing, or it is not a 4-byte REG_DWORD.
uint32_t ReadRegDword(const reg::RegKey& openKey, std::string_view section, std::string_view name,
                      uint32_t defaultValue);

// "CurrentSession" of the locator's version key; its product key is created when missing.
// "Default" when the locator names no version key, the value is missing or the key cannot be
// opened. Raises like TRegIniFile::ReadString for a value that is not text.
std::string ReadCurrentSession(const TSessionLocator& version,
                               std::shared_ptr<reg::Hive> hive = reg::Hive::current());

// Creates a new empty file, mode 0600, named "zel" + six unique characters in the system's
// temporary directory ($TMPDIR, else /tmp; at most 260 characters) and returns its full path; the
// caller deletes it. On failure: with raiseOnError, std::runtime_error with the text "Cannot
// establish temporary directory path." (no usable temporary directory) or "Cannot create
// temporary file in temporary directory path." (no file created); without it, the empty text (a
// path that was not created is never returned).
std::string MakeTempFileName(bool raiseOnError);

}  // namespace zel
