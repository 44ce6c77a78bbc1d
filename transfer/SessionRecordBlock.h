#pragma once
// The session record block of the private clipboard format, as client applications read it,
// and its reading side (Paste): the whole block is checked before anything is written, so that a
// damaged or hostile block from the clipboard can never leave a half-written session or write
// past its own bytes.
//
// Contract
// - Text in the block is single-byte Windows-1252, as the client applications read it: value
//   names and the data of the string types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ). Lengths count
//   those bytes. A character the code page cannot hold is written as "?", as in the registry text
//   of the same data object. Data of every other type is copied as stored.
// - appendSessionRecord writes one record: name length, name, 0, type, data length, data, 0;
//   REG_SZ and REG_EXPAND_SZ data carry their terminating zero, as the registry reports them.
// - parseSessionRecordBlock decodes names and string data from Windows-1252 into the hive's
//   UTF-8. It checks both counts against the bytes present, every length against
//   the bytes left, both zero separators, and that names are at most 16383 bytes; bytes after the
//   last record are ignored (clipboard blocks may be rounded up). It raises RecordBlockError with
//   the reason when any check fails, and never reads outside [data, data + size).
// - writeSessionRecords writes the session records into the session key and the DefaultACLs
//   records into its subkey "DefaultACLs" (created only when there are any), in one transaction.
//   String data (REG_SZ, REG_EXPAND_SZ) is stored without its terminating zero (the one zero at
//   its end); zero characters inside the text stay, as the registry held them.
// - pasteSessionRecordBlock does both; on a malformed block it writes nothing, shows
//   "Session Paste Error:" CR LF + the reason through uiServices() and returns false.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel {

class RecordBlockError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SessionRecord {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct SessionRecords {
    std::vector<SessionRecord> sessionValues;
    std::vector<SessionRecord> aclValues;
};

void appendSessionRecord(std::vector<uint8_t>& out, const reg::RegValue& value);
SessionRecords parseSessionRecordBlock(const uint8_t* data, size_t size);
void writeSessionRecords(reg::RegKey sessionKey, const SessionRecords& records);
bool pasteSessionRecordBlock(reg::RegKey sessionKey, const uint8_t* data, size_t size);
// Shows the "Session Paste Error:" message for a block that failed its checks.
void reportDamagedRecordBlock(const RecordBlockError& error);

}  // namespace zel
