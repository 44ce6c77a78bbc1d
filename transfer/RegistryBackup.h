#pragma once
// Backups of a whole product or version that `zelsession import` gives back exactly.
//
// Contract
// - The text is "Windows Registry Editor Version 5.00" registry text in UTF-16LE with a
//   byte-order mark, every line ending in CR LF, as the Windows registry editor writes it: the
//   header, then for the key and every key below it, in enumeration order (a key before its
//   subkeys), an empty line, the key line and one line for each of its values in creation order.
// - Every value is written as stored: logon values included (the password in its scrambled
//   form), names in their stored spelling and case, every character kept (no code page).
//   - REG_SZ: "name"="data" with "\" and '"' escaped when the data is well-formed UTF-8 without
//     a control character; otherwise (a line break, a tab, a zero character, a byte that is not
//     UTF-8, ...) hex(1): the UTF-16LE data, every character of it, with its terminating zero.
//   - In UTF-16LE data a byte of the text that is not well-formed UTF-8 is the unpaired
//     surrogate U+DC80..U+DCFF of that byte, as the Windows registry holds it.
//   - REG_DWORD of four bytes: "name"=dword:%.8x.
//   - REG_BINARY: hex:bytes; REG_EXPAND_SZ: hex(2): its UTF-16LE text with the terminator;
//     REG_MULTI_SZ: hex(7): its UTF-16LE text with exactly the zeros it holds; every other type (and a REG_DWORD of another length): hex(n): the
//     bytes as stored. Hex lists continue with "\" after 76 characters.
//   - A value name holding a line break is written with the \r and \n escapes of the import.
// - A key name holding a line break cannot be written as a key line: BackupError names the key
//   and nothing is returned. Registry errors raise reg::RegistryError.
// - Everything is read in one read transaction, so the backup is one consistent state.
// - The result holds logon values: callers write it to a private file (0600).
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace zel {

class BackupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Progress of a backup: called after each session (a key below a "Sessions" key) is written, with
// the sessions written so far and the number of sessions below the key, counted first.
using BackupProgress = std::function<void(size_t done, size_t total)>;

// The backup of keyPath (below HKEY_CURRENT_USER, leading "\" optional) as UTF-16LE bytes with
// the byte-order mark; std::nullopt when the key does not exist.
std::optional<std::string> buildBackupText(const std::shared_ptr<reg::Hive>& hive,
                                           std::string_view keyPath,
                                           const BackupProgress& progress = {});

// The same text as UTF-8, without byte-order mark (what buildBackupText encodes).
std::optional<std::string> buildBackupTextUtf8(const std::shared_ptr<reg::Hive>& hive,
                                               std::string_view keyPath,
                                               const BackupProgress& progress = {});

}  // namespace zel
