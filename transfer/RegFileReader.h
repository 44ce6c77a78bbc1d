#pragma once
// Reader of registry text files (".reg"): turns the text into a plain list of operations,
// without touching any registry, so that it can be checked and shown before anything is applied.
//
// Accepted input (the syntax the Windows registry editor imports)
// - "REGEDIT4" text in Windows-1252, or "Windows Registry Editor Version 5.00" text in UTF-16LE
//   with its byte-order mark, in UTF-8 with or without a byte-order mark. The header is the first
//   line, blanks and tabs before it allowed, nothing after it. Lines end in CR LF, LF or CR.
// - Blank lines are skipped, and so are comment lines: ";" or "#" as the first character after
//   leading blanks and tabs.
// - "[ROOT\path]" opens (creates) a key, "[-ROOT\path]" deletes a key with everything below it.
//   The name ends at the last "]" of the line (the registry editor ignores what follows); no blank
//   may follow "[" or "[-". ROOT is one of the five HKEY_ names in any case; path segments are
//   at most 255 characters and not empty, except that "\" at the end of the path is ignored.
// - Value lines below an opened key: "name" or @ (the default value), "=" with blanks and tabs
//   allowed around it, then:
//   - "text" (REG_SZ; escapes \\ \" \n \r), optionally followed by blanks and a ";" comment;
//   - dword:XXXXXXXX (1 to 8 hex digits, blanks before them), optionally blanks and a ";" comment;
//   - hex:bb,bb,... (REG_BINARY) or hex(t):bb,... (type t, 1 to 8 hex digits): bytes of one or two
//     hex digits, blanks allowed before each byte; the list ends at the end of the line or at a
//     ";" comment. A "\" after the last comma continues the list on the next line (only blanks and
//     a ";" comment may follow the "\"); blank lines and ";" comment lines between are skipped; a
//     "\" on the last line of the file ends the list there.
//   - - (delete the value), optionally followed by blanks and a ";" comment.
//
// Result
// - Key paths are returned as "ROOT\seg\seg" with ROOT in its canonical upper-case spelling and
//   the segments as written. Data is in the hive's form: dword: as 4 bytes little-endian,
//   hex(4) (REG_DWORD), REG_BINARY and every other non-text type as the bytes written, of any
//   length (hex(4) of 0 or 8 bytes is kept so, as the registry editor keeps it). Text types
//   keep every character the file gives, zero characters included:
//   - REG_SZ / REG_EXPAND_SZ: UTF-8 text without its terminating zero.
//   - REG_MULTI_SZ: UTF-8 text with all its zero characters (normally each string followed by a
//     zero, then one more zero).
//   Text given as hex bytes is decoded as Windows-1252 in "REGEDIT4" files and as UTF-16LE in
//   version 5.00 files and in every UTF-16 file; when its last character is not zero, a
//   terminating zero is added first, as the registry editor does. So hex(1):61,00,62,00 (UTF-16)
//   gives "a\0b", hex(7):61,00,62,00 gives "a\0b\0" and hex(7):61,00,00,00 gives "a\0".
//   An unpaired surrogate U+DC80..U+DCFF in UTF-16 hex data gives back the byte 0x80..0xFF it
//   stands for (the Windows registry's form of a byte that is not well-formed UTF-8); any other
//   unpaired surrogate is refused.
//
// Errors
// - Any malformed input raises RegFileError naming the 1-based line that is wrong (for a hex list
//   over several lines, the line of the bad byte or continuation); nothing is returned then.
//   Where the registry editor skips a bad line and imports the rest, the whole file is refused.
// - With a non-empty allowedRoot, a key line at neither allowedRoot nor below it raises
//   RegFileError naming that line (the check compares segments without regard to case).
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class RegFileError : public std::runtime_error {
  public:
    RegFileError(int line, const std::string& message);
    int line() const { return line_; }
    // The message without the "line N: " prefix.
    const std::string& reason() const { return reason_; }

  private:
    int line_;
    std::string reason_;
};

struct RegFileOperation {
    enum class Kind { createKey, deleteKey, setValue, deleteValue };
    Kind kind = Kind::createKey;
    int line = 0;  // line where the entry starts
    // "HKEY_CURRENT_USER\Software\..." (segments as written); value operations share the string
    // of their key line.
    std::shared_ptr<const std::string> keyPath;
    std::string valueName;      // setValue / deleteValue: "" is the default value ("@")
    uint32_t type = 0;          // setValue: registry type
    std::vector<uint8_t> data;  // setValue: data in the hive's form

    const std::string& key() const { return *keyPath; }
};

enum class RegFileFormat { regedit4, version5 };

struct RegFile {
    RegFileFormat format = RegFileFormat::regedit4;
    std::vector<RegFileOperation> operations;
};

// The maker's root key as a .reg file names it ("HKEY_CURRENT_USER" + kMakerRootKey), the only
// place a session file may write to.
std::string MakerRootFileKey();

RegFile parseRegFile(std::string_view bytes, std::string_view allowedRoot = {});

// The same reading, handing each operation to `each` as soon as its lines are read, without
// keeping any. Raises RegFileError as parseRegFile does; operations handed over before the error
// stay handed over, so a caller that applies them must do it inside a transaction it rolls back.
// Returns the format of the file.
RegFileFormat readRegFile(std::string_view bytes, std::string_view allowedRoot,
                          const std::function<void(RegFileOperation&&)>& each);

// True when key (as returned in RegFileOperation::key) is root or lies below it; segments compare
// without regard to case.
bool regKeyIsWithin(std::string_view key, std::string_view root);
// The rest of key below root (its segments as written, "" for root itself), or nullopt when key
// does not lie within root. A view into key.
std::optional<std::string_view> regKeyBelow(std::string_view key, std::string_view root);

// A key path as people read it: each name with its control characters made visible
// (visibleText); the separators stay single backslashes.
std::string visibleKeyPath(std::string_view path);

}  // namespace zel
