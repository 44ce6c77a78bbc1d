#pragma once
// Reader of registry text files (".reg"): turns the text into a plain list of operations,
// without touching any registry, so that it can be checked and shown before anything is applied.
//
// Accepted input
// - "REGEDIT4" text in Windows-1252, or "Windows Registry Editor Version 5.00" text in UTF-16LE
//   with its byte-order mark, in UTF-8 with or without a byte-order mark. Lines end in CR LF,
//   LF or CR; blank lines and lines starting with ";" are skipped; leading blanks are ignored.
// - "[ROOT\path]" opens (creates) a key, "[-ROOT\path]" deletes a key with everything below it.
//   ROOT is one of the five HKEY_ names; path segments must be non-empty, at most 255 characters.
// - Value lines below an opened key: "name"= or @= (the default value) followed by
//   "text" (REG_SZ; escapes \\ \" \n \r), dword:XXXXXXXX (1 to 8 hex digits), hex:bb,bb,...
//   (REG_BINARY), hex(t):bb,... (type t in hex), or - (delete the value). Hex lists continue on
//   the next line after a "\" at the end of a line.
//
// Result
// - Key paths are returned as "ROOT\seg\seg" with ROOT in its canonical upper-case spelling and
//   the segments as written. Data is in the hive's form: REG_SZ / REG_EXPAND_SZ as UTF-8 text
//   without terminator, REG_MULTI_SZ as UTF-8 strings each followed by a zero byte, REG_DWORD as
//   4 bytes little-endian, every other type as the bytes written. Text given as hex bytes is
//   decoded as Windows-1252 in "REGEDIT4" files and as UTF-16LE in version 5.00 files.
//
// Errors
// - Any malformed input raises RegFileError naming the 1-based line; nothing is returned then.
// - With a non-empty allowedRoot, a key line at neither allowedRoot nor below it raises
//   RegFileError naming that line (the check compares segments without regard to case).
#include <cstdint>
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

// True when key (as returned in RegFileOperation::key) is root or lies below it; segments compare
// without regard to case.
bool regKeyIsWithin(std::string_view key, std::string_view root);

}  // namespace zel
