// The context files are small and shared by several windows, so the whole file is read into
// memory on open and written back as a whole: each window changes only its own section, and the
// rename in save() keeps the other sections intact when the disk fills or the process dies.
#include "platform/ini/IniFile.h"

#include "platform/fs/FileSystem.h"
#include "platform/text/AsciiText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zel {

namespace {

// Keeps a value on one line, since a break inside it would be read back as a new line of the file.
// Trimming comes last, so breaks at the ends vanish too: "one\ntwo\n" becomes "one two".
std::string oneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return std::string(trimmed(out));
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    try {
        std::ifstream in(path_, std::ios::binary);
        if (!in) return;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return;
        parse(text);
    } catch (...) {
        // Drops what was parsed before the exception, so the object is either fully read or empty.
        // path_ stays set.
        sections_.clear();
    }
}

IniFile IniFile::fromText(std::string_view text) {
    IniFile f;
    f.parse(text);
    return f;
}

void IniFile::parse(std::string_view text) {
    Section* current = nullptr;
    size_t pos = 0;
    // With "<=" the empty rest after a final line break gets one more pass, which is skipped as an
    // empty line. The loop still ends, because pos then becomes text.size() + 1.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) {
                // The keys below a header without "]" are ignored; keeping the old pointer would
                // put them into the section before.
                current = nullptr;
                continue;
            }
            // Points into sections_, whose elements may move when section() adds one. That does no
            // harm here because current is replaced by the same statement. A repeated header
            // continues the first section of that name.
            current = &section(trimmed(line.substr(1, close - 1)));
            continue;
        }
        // Splits at the first "=", so "a=b=c" gives the key "a" and the value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || current == nullptr) continue;
        std::string_view key = trimmed(line.substr(0, eq));
        if (key.empty()) continue;
        bool known = false;
        for (const auto& e : current->entries)
            if (SameTextAscii(e.key, key)) known = true;
        // A later duplicate is not stored at all, so it is also gone from the file after the next
        // save.
        if (!known) current->entries.push_back({std::string(key), oneLine(line.substr(eq + 1))});
    }
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    name = trimmed(name);
    for (const auto& s : sections_)
        if (SameTextAscii(s.name, name)) return &s;
    return nullptr;
}

// Adds the section when it is missing, unlike findSection, so reading code must use the other one.
// The reference holds only until the next section is added.
IniFile::Section& IniFile::section(std::string_view name) {
    name = trimmed(name);
    for (auto& s : sections_)
        if (SameTextAscii(s.name, name)) return s;
    sections_.push_back({std::string(name), {}});
    return sections_.back();
}

// An empty result means that the section or key is missing; a key with nothing after its "=" gives
// an empty string.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    key = trimmed(key);
    for (const auto& e : s->entries)
        if (SameTextAscii(e.key, key)) return e.value;
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto v = value(section, key);
    return v ? *v : std::string(fallback);
}

std::optional<int> IniFile::parseInteger(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    long long n = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // The limit is 2147483648, one above INT_MAX, so that the digits of "-2147483648" pass;
        // without the minus sign the same digits fail the range check below. Testing after each
        // digit also keeps n from overflowing on long input.
        if (n > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) n = -n;
    if (n > INT_MAX || n < INT_MIN) return std::nullopt;
    return static_cast<int>(n);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    auto v = value(section, key);
    if (!v) return fallback;
    auto n = parseInteger(*v);
    return n ? *n : fallback;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view sectionName, std::string_view key,
                          std::string_view text) {
    key = trimmed(key);
    // Tested before section() is called, so a refused write does not leave an empty section
    // behind. Nothing tells the caller of the refusal.
    if (key.empty() || trimmed(sectionName).empty()) return;
    Section& s = section(sectionName);
    for (auto& e : s.entries) {
        if (SameTextAscii(e.key, key)) {
            // Changes the entry in place, so the key keeps its position in the file; new keys go
            // to the end of their section.
            e.value = oneLine(text);
            return;
        }
    }
    s.entries.push_back({std::string(key), oneLine(text)});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int number) {
    writeString(section, key, std::to_string(number));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool flag) {
    writeString(section, key, flag ? "1" : "0");
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> out;
    for (const auto& s : sections_) out.push_back(s.name);
    return out;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries) out.push_back(e.key);
    return out;
}

// A section "A" with x set to 1 gives "[A]", "x=1" and an empty line. A section without keys is
// written as well.
std::string IniFile::text() const {
    std::string out;
    for (const auto& s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const auto& e : s.entries) out += e.key + "=" + e.value + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool IniFile::save() const {
    // An object made by fromText or the default constructor has no path and cannot be saved.
    if (path_.empty()) return false;
    try {
        platform::replaceFile(path_, text(), platform::FileAccess::shared);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace zel
