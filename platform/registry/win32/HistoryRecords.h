#pragma once
// The history file of the Win32 backend as bytes: its header and its records, without any file
// access (HistoryFile.cpp reads and writes them; tests build files of their own with them).
//
// Layout (numbers little-endian; a text is its length as u32 and its UTF-8 bytes)
// - Header, 32 bytes: "ZELHIST1", a generation (u64, a random number, new whenever the file is
//   written anew), the lowest id the file may still give a new entry (i64), a CRC-32 of those 24
//   bytes (u32) and 4 zero bytes.
// - Records, one after another: the body's length (u32), the body, a CRC-32 of the body (u32).
//   The body's first byte is its kind:
//   entry    id, atMs, target, items (i64 each), what, action, writer (the run id of the
//            process that wrote it), the number of items (u32), then per item: seq (i64), path,
//            fold, flags (u8: 1 tree, 2 a before-image follows, 4 an after-fingerprint follows),
//            the before-image (u32 length and bytes), the after-fingerprint (u64).
//   done, dropped, removed
//            a number of entry ids (u32) and the ids (i64 each).
// - An entry is being made until a done or dropped record names it (HistoryFile.h says what
//   happens to one whose writer was killed); a removed one is gone.
//
// Contract: decoding a body that does not hold what its kind says raises RegistryError
// (RegError::badHive) naming `file`; nothing is read beyond the body.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/registry/HistoryTables.h"

namespace zel::reg::win32hive {

constexpr size_t kHistoryHeaderSize = 32;
// Bytes around a record's body: its length before it, its CRC after it.
constexpr size_t kRecordFrame = 8;
// No record is larger: a length beyond it is damage, not a record.
constexpr uint32_t kLargestRecord = 1u << 30;

enum class RecordKind : uint8_t { entry = 1, done = 2, dropped = 3, removed = 4 };

struct HistoryHeader {
    uint64_t generation = 0;
    int64_t nextId = 1;
};

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

std::vector<uint8_t> encodeHeader(const HistoryHeader& header);
// Nothing when the bytes are not a header of ours (another magic, a bad CRC, too short).
std::optional<HistoryHeader> decodeHeader(std::span<const uint8_t> bytes);

// Whole records, frame included.
std::vector<uint8_t> encodeEntry(const history::EntryRow& row, const std::string& writer,
                                 const std::vector<history::ItemRow>& items);
std::vector<uint8_t> encodeMark(RecordKind kind, const std::vector<int64_t>& ids);

// A record's frame read back: the body's length from the 4 bytes before it, and whether the body
// matches the CRC that follows it.
uint32_t bodyLength(std::span<const uint8_t, 4> lengthBytes);
bool bodyIntact(std::span<const uint8_t> body, std::span<const uint8_t, 4> crcBytes);

struct DecodedEntry {
    history::EntryRow row;
    std::string writer;
    // An item's before is an empty vector where an image exists and withImages was false.
    std::vector<history::ItemRow> items;
    // Where each item's image lies in the body (offset, length); {0, 0} without one.
    std::vector<std::pair<size_t, uint32_t>> imageAt;
};
RecordKind kindOf(std::span<const uint8_t> body, const std::string& file);
DecodedEntry decodeEntry(std::span<const uint8_t> body, bool withImages, const std::string& file);
std::vector<int64_t> decodeMark(std::span<const uint8_t> body, const std::string& file);

}  // namespace zel::reg::win32hive
