#pragma once
// The version resource of a program file (the VS_VERSIONINFO block): its fixed part and the
// strings of the one string table this system reads, U.S. English in code page 1252 ("040904E4").
//
// Contract
// - ParseVersionBlock takes the raw block and gives std::nullopt when it is not a well-formed
//   VS_VERSIONINFO block; every length is checked against its parent, so hostile input only ends
//   the parse. Strings of other tables (languages, code pages) are ignored.
// - ReadVersionResource finds the block in a PE file (the first RT_VERSION resource) or in one of
//   our own ELF executables (the section ".zelver") and parses it; std::nullopt for any file that
//   has none, cannot be read or is malformed. It never throws.
// - BuildVersionBlock writes a block (the build step of our executables, the image library and
//   the test fixtures).
// Text is UTF-8 on our side and UTF-16 inside the block.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel::ver {

// The name of the only string table that is read: language 0x0409, code page 1252.
inline constexpr std::string_view kStringTable = "040904E4";
// The ELF section that carries the block in our own executables.
inline constexpr std::string_view kElfSection = ".zelver";

struct FixedFileInfo {
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlagsMask = 0x3F, fileFlags = 0;
    uint32_t fileOS = 0x40004;  // NT, 32-bit Windows
    uint32_t fileType = 1;      // application
    uint32_t fileSubtype = 0;
    uint32_t fileDateMS = 0, fileDateLS = 0;
};

struct VersionResource {
    std::optional<FixedFileInfo> fixed;
    // The strings of the 040904E4 table, in stored order.
    std::vector<std::pair<std::string, std::string>> strings;

    // The string of that name (compared without regard to case), or std::nullopt.
    std::optional<std::string> query(std::string_view name) const;
};

std::optional<VersionResource> ParseVersionBlock(std::span<const uint8_t> block);
std::optional<VersionResource> ReadVersionResource(const std::string& path);

// What BuildVersionBlock writes: the fixed part and any number of string tables, each named by
// its eight hex digits ("040904E4"), and the translations listed in VarFileInfo.
struct VersionBlockSpec {
    FixedFileInfo fixed;
    struct Table {
        std::string name;
        std::vector<std::pair<std::string, std::string>> strings;
    };
    std::vector<Table> tables;
    std::vector<std::pair<uint16_t, uint16_t>> translations;  // language, code page
};
std::vector<uint8_t> BuildVersionBlock(const VersionBlockSpec& spec);

// The usual block of one of the maker's programs: a 040904E4 table with FileDescription,
// InternalName, ProductVersion and FileVersion, and the fixed versions from "a.b.c.d".
VersionBlockSpec MakeVersionSpec(std::string_view internalName, std::string_view fileDescription,
                                 std::string_view productVersion);

// "a.b.c.d" as the two 32-bit halves of a fixed version (missing parts are 0).
std::pair<uint32_t, uint32_t> PackVersion(std::string_view dotted);

}  // namespace zel::ver
