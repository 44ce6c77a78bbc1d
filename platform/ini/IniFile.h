#pragma once
// A small Windows-INI text file: "[Section]" lines and "key=value" lines below them.
//
// Contract
// - Section and key names compare without regard to ASCII case and are trimmed of blanks;
//   values are trimmed of blanks. Lines that are neither a section header nor hold a "=" are
//   kept nowhere (comments and junk are dropped on the next save). Keys before the first
//   section are ignored. A key that appears twice in a section reads as its first occurrence.
// - Reading never fails: a missing file, an unreadable file, a missing section or key, or an
//   integer value that is not a whole decimal number within 32 bits gives the caller's default.
// - save() writes the whole file (sections and keys in their first-seen order) to a temporary
//   file beside it and renames it into place, so a failed save leaves the old file whole. It
//   returns false on any failure and raises nothing.
// - Plain C++ (no Qt): the explorer's context file, the window placement and column widths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class IniFile {
  public:
    IniFile() = default;
    // Reads the file at once; a missing or unreadable file gives an empty file object that
    // still saves to that path.
    explicit IniFile(std::string path);

    // Parses INI text (the same rules as reading a file).
    static IniFile fromText(std::string_view text);

    const std::string& path() const { return path_; }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // Any non-zero integer is true; a value that is not an integer gives the fallback.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Values must not hold line breaks; they are replaced by blanks.
    void writeString(std::string_view section, std::string_view key, std::string_view text);
    void writeInteger(std::string_view section, std::string_view key, int number);
    void writeBool(std::string_view section, std::string_view key, bool flag);

    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    // The file's text as save() writes it (CR LF line ends, as the private-profile functions do).
    std::string text() const;
    bool save() const;

    // Strict decimal parse of a 32-bit signed integer (blanks around allowed).
    static std::optional<int> parseInteger(std::string_view text);

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    void parse(std::string_view text);
    const Section* findSection(std::string_view name) const;
    Section& section(std::string_view name);

    std::string path_;
    std::vector<Section> sections_;
};

}  // namespace zel
