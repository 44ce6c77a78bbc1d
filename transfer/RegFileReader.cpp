// The whole file is first decoded to UTF-8 text (so every later step sees one encoding), then
// read line by line with string views: no regular expressions, no copies of the input per line,
// which keeps a file of a few hundred thousand values well under a second. Every index is
// checked against the line's length; a malformed line raises at once with its number.
#include "transfer/RegFileReader.h"

#include <algorithm>
#include <array>

#include "platform/registry/Registry.h"
#include "platform/text/AsciiText.h"
#include "platform/text/TextEncodings.h"
#include "store/MakerRootKey.h"

namespace zel {

RegFileError::RegFileError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message),
      line_(line),
      reason_(message) {}

namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

constexpr std::array<std::string_view, 5> kRoots = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                    "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                                    "HKEY_CURRENT_CONFIG"};

// White space of registry text: blanks and tabs.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimWhiteLeft(std::string_view s) {
    return trimLeft(s, TrimSet::blanksAndTabs);
}

std::string_view trimWhiteRight(std::string_view s) {
    return trimRight(s, TrimSet::blanksAndTabs);
}

// Splits decoded text into lines, numbering them from 1.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        line = text_.substr(pos_, end - pos_);
        if (end < text_.size()) {
            if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
            ++end;  // past "\n", "\r" or the "\n" of "\r\n"
        }
        pos_ = end;
        ++number_;
        return true;
    }
    int number() const { return number_; }

  private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

int lineOfOffset(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Decodes the file to UTF-8 text and tells its format from the first line.
// The text is a view of the input itself when that is already UTF-8 (ASCII REGEDIT4 text, UTF-8
// files), so that a large file is not held twice; otherwise it views the converted copy.
struct Decoded {
    std::string owned;
    std::string_view input;  // used when nothing is owned
    bool isOwned = false;
    std::string_view text() const { return isOwned ? std::string_view(owned) : input; }
    RegFileFormat format = RegFileFormat::regedit4;
    bool utf16 = false;  // the file itself was UTF-16: text given as hex bytes is UTF-16 too
};

bool isAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// The registry editor allows blanks and tabs before the header, nothing after it.
std::string_view headerOf(std::string_view firstLine) {
    return trimWhiteLeft(firstLine);
}

Decoded decode(std::string_view bytes) {
    Decoded d;
    auto startsWith = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    if (startsWith("\xFF\xFE")) {
        std::string_view body = bytes.substr(2);
        size_t bad = 0;
        auto text = utf16leToUtf8(body, &bad);
        if (!text) {
            // Count the lines of what decodes before the bad unit.
            auto before = utf16leToUtf8(body.substr(0, bad));
            throw RegFileError(before ? lineOfOffset(*before, before->size()) : 1,
                               "the text is not valid UTF-16 (a broken character)");
        }
        d.owned = std::move(*text);
        d.isOwned = true;
        d.utf16 = true;
    } else if (startsWith("\xFE\xFF")) {
        throw RegFileError(1, "UTF-16 big-endian text is not supported; save the file as UTF-16LE");
    } else if (startsWith("\xEF\xBB\xBF")) {
        std::string_view body = bytes.substr(3);
        if (auto bad = firstInvalidUtf8(body)) {
            throw RegFileError(lineOfOffset(body, *bad), "the text is not valid UTF-8");
        }
        d.input = body;
    } else {
        size_t eol = bytes.find_first_of("\r\n");
        if (headerOf(bytes.substr(0, eol)) == kHeader4 && !isAscii(bytes)) {
            d.owned = windows1252ToUtf8(bytes);
            d.isOwned = true;
        } else if (headerOf(bytes.substr(0, eol)) == kHeader4) {
            d.input = bytes;
        } else {
            if (auto bad = firstInvalidUtf8(bytes)) {
                throw RegFileError(lineOfOffset(bytes, *bad), "the text is not valid UTF-8");
            }
            d.input = bytes;
        }
    }
    LineReader lines(d.text());
    std::string_view header;
    if (!lines.next(header)) header = {};
    header = headerOf(header);
    if (header == kHeader4) {
        d.format = RegFileFormat::regedit4;
    } else if (header == kHeader5) {
        d.format = RegFileFormat::version5;
    } else if (trimWhiteRight(header) == kHeader4 || trimWhiteRight(header) == kHeader5) {
        throw RegFileError(1,
                           "blanks after the header on the first line; the registry editor "
                           "does not import such a file");
    } else {
        throw RegFileError(1,
                           "not a registry file: the first line must be \"REGEDIT4\" or "
                           "\"Windows Registry Editor Version 5.00\"");
    }
    return d;
}

// Key path of a "[...]" line, checked and with its root in canonical spelling. Backslashes at the
// end are ignored, as the registry ignores them when it creates a key.
std::string parseKeyPath(std::string_view path, int line) {
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) throw RegFileError(line, "empty key name");
    size_t slash = path.find('\\');
    std::string_view rootName = path.substr(0, slash);
    std::string key;
    for (std::string_view root : kRoots) {
        if (SameTextAscii(rootName, root)) key = std::string(root);
    }
    if (key.empty()) {
        throw RegFileError(line, "unknown root key \"" + visibleText(rootName) +
                                     "\" (expected HKEY_CURRENT_USER or another HKEY_ name)");
    }
    if (slash == std::string_view::npos) return key;
    std::string_view rest = path.substr(slash + 1);
    while (true) {
        size_t end = rest.find('\\');
        std::string_view seg = rest.substr(0, end);
        if (seg.empty()) throw RegFileError(line, "key path with an empty name between \"\\\"");
        if (utf8Length(seg) > kMaxKeyNameLength) {
            throw RegFileError(line, "key name longer than 255 characters");
        }
        key += '\\';
        key += seg;
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return key;
}

// Reads a quoted text starting at s[pos] == '"'; leaves pos after the closing quote.
std::string parseQuoted(std::string_view s, size_t& pos, int line, const char* what) {
    std::string out;
    ++pos;
    while (true) {
        // Plain characters are copied in runs up to the next quotation mark or backslash.
        size_t stop = s.find_first_of("\"\\", pos);
        if (stop == std::string_view::npos) {
            throw RegFileError(line, std::string("missing closing quotation mark of the ") + what);
        }
        out.append(s.substr(pos, stop - pos));
        pos = stop + 1;
        if (s[stop] == '"') return out;
        if (pos >= s.size()) {
            throw RegFileError(line, std::string("missing closing quotation mark of the ") + what);
        }
        char e = s[pos++];
        switch (e) {
            case '\\':
            case '"':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                throw RegFileError(line, std::string("unknown escape after a backslash in the ") +
                                             what + " (write a backslash as \\\\)");
        }
    }
}

// True when only blanks, tabs and a ";" comment are left.
bool onlyComment(std::string_view rest) {
    rest = trimWhiteLeft(rest);
    return rest.empty() || rest.front() == ';';
}

std::vector<uint8_t> bytesOf(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Text types given as hex bytes: decode them into the hive's UTF-8 form, keeping every
// character. The registry editor stores the bytes as given, adding a terminating zero character
// when the last one is not zero; the hive holds REG_SZ and REG_EXPAND_SZ without that one
// terminator and REG_MULTI_SZ with all of its zeros.
std::vector<uint8_t> hexTextToHive(uint32_t type, std::vector<uint8_t> raw, bool utf16,
                                   int line) {
    if (raw.empty()) return raw;
    std::string text;
    if (utf16) {
        if (raw[raw.size() - 2] != 0 || raw[raw.size() - 1] != 0) raw.insert(raw.end(), {0, 0});
        std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
        if (auto decoded = utf16leToUtf8(bytes)) {
            text = std::move(*decoded);
        } else {
            // An unpaired U+DC80..U+DCFF is how the Windows registry holds a byte of a string
            // that is not well-formed UTF-8 (a backup writes it so): it becomes that byte again.
            const std::u16string units = utf16leUnits(bytes);
            text = utf16ToUtf8Escaped(units);
            if (utf8ToUtf16Escaped(text) != units)
                throw RegFileError(line, "text data is not valid UTF-16");
        }
    } else {
        if (raw.back() != 0) raw.push_back(0);
        text = windows1252ToUtf8(
            std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    }
    if (type != reg::regMultiSz) text.pop_back();  // the terminator
    return bytesOf(text);
}

uint32_t hexNumber(std::string_view digits) {
    uint32_t v = 0;
    for (char c : digits) v = v << 4 | static_cast<uint32_t>(hexDigitValue(c));
    return v;
}

class Parser {
  public:
    Parser(const Decoded& decoded, std::string_view allowedRoot,
           const std::function<void(RegFileOperation&&)>& each)
        : text_(decoded.text()),
          hexTextIsUtf16_(decoded.utf16 || decoded.format == RegFileFormat::version5),
          allowedRoot_(allowedRoot),
          each_(each) {}

    void run() {
        LineReader lines(text_);
        std::string_view line;
        lines.next(line);  // the header, checked by decode()
        while (lines.next(line)) {
            const int number = lines.number();
            checkNoNul(line, number);
            std::string_view s = trimWhiteLeft(line);
            if (s.empty() || s.front() == ';' || s.front() == '#') continue;
            if (s.front() == '[') {
                keyLine(s, number);
            } else {
                valueLine(trimWhiteRight(s), number, lines);
            }
        }
    }

  private:
    static void checkNoNul(std::string_view line, int number) {
        if (line.find('\0') != std::string_view::npos) {
            throw RegFileError(number, "NUL character in the text");
        }
    }

    void keyLine(std::string_view s, int line) {
        // The name ends at the last "]"; the registry editor ignores the rest of the line.
        const size_t close = s.rfind(']');
        if (close == std::string_view::npos) {
            throw RegFileError(line, "key line without closing \"]\"");
        }
        std::string_view inner = s.substr(1, close - 1);
        bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        if (!inner.empty() && isBlank(inner.front())) {
            throw RegFileError(line, std::string("blank after \"") + (remove ? "[-" : "[") +
                                         "\"; the key name must follow it directly");
        }
        RegFileOperation op;
        op.kind = remove ? RegFileOperation::Kind::deleteKey : RegFileOperation::Kind::createKey;
        op.line = line;
        op.keyPath = std::make_shared<const std::string>(parseKeyPath(inner, line));
        if (!allowedRoot_.empty() && !regKeyIsWithin(op.key(), allowedRoot_)) {
            throw RegFileError(line, "the key " + visibleKeyPath(op.key()) + " lies outside " +
                                         std::string(allowedRoot_) + "; this file is not accepted");
        }
        currentKey_ = remove ? nullptr : op.keyPath;
        keyDeleted_ = remove;
        each_(std::move(op));
    }

    void valueLine(std::string_view s, int line, LineReader& lines) {
        if (s.front() != '@' && s.front() != '"') {
            throw RegFileError(line,
                               "expected a key line \"[...]\", a value name in quotation "
                               "marks, @, or a comment starting with \";\"");
        }
        if (!currentKey_) {
            throw RegFileError(line, keyDeleted_ ? "value line below a deleted key"
                                                 : "value line before any key line");
        }
        RegFileOperation op;
        op.line = line;
        op.keyPath = currentKey_;
        size_t pos = 0;
        if (s.front() == '@') {
            pos = 1;
        } else {
            op.valueName = parseQuoted(s, pos, line, "value name");
            if (utf8Length(op.valueName) > kMaxValueNameLength) {
                throw RegFileError(line, "value name longer than 16383 characters");
            }
        }
        while (pos < s.size() && isBlank(s[pos])) ++pos;
        if (pos >= s.size() || s[pos] != '=') {
            throw RegFileError(line, "expected \"=\" after the value name");
        }
        ++pos;
        // Errors in the data name the value, never its data: a mailed file's data may be a
        // password or text meant to mislead whoever reads the message.
        try {
            valueData(trimWhiteLeft(s.substr(pos)), line, lines, op);
        } catch (const RegFileError& e) {
            const std::string name = s.front() == '@' ? std::string("@")
                                                      : "\"" + visibleText(op.valueName) + "\"";
            throw RegFileError(e.line(), "value " + name + ": " + e.reason());
        }
        each_(std::move(op));
    }

    void valueData(std::string_view data, int line, LineReader& lines, RegFileOperation& op) {
        if (data.empty()) throw RegFileError(line, "missing value data after \"=\"");

        if (data.front() == '"') {
            size_t p = 0;
            std::string text = parseQuoted(data, p, line, "text");
            if (!onlyComment(data.substr(p))) {
                throw RegFileError(line,
                                   "unexpected text after the closing quotation mark (a comment "
                                   "starts with \";\")");
            }
            op.kind = RegFileOperation::Kind::setValue;
            op.type = reg::regSz;
            op.data = bytesOf(text);
        } else if (data.front() == '-') {
            if (!onlyComment(data.substr(1))) {
                throw RegFileError(line, "unexpected text after \"-\" (a comment starts with \";\")");
            }
            op.kind = RegFileOperation::Kind::deleteValue;
        } else if (StartsWithTextAscii(data, "dword:")) {
            std::string_view rest = trimWhiteLeft(data.substr(6));
            size_t n = 0;
            while (n < rest.size() && hexDigitValue(rest[n]) >= 0) ++n;
            if (!onlyComment(rest.substr(n))) {
                throw RegFileError(line, "a dword value must be hexadecimal digits only");
            }
            if (n == 0 || n > 8) {
                throw RegFileError(line, "a dword value needs 1 to 8 hexadecimal digits");
            }
            const uint32_t v = hexNumber(rest.substr(0, n));
            op.kind = RegFileOperation::Kind::setValue;
            op.type = reg::regDword;
            op.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        } else if (StartsWithTextAscii(data, "hex")) {
            op.kind = RegFileOperation::Kind::setValue;
            op.type = reg::regBinary;
            std::string_view rest = data.substr(3);
            if (!rest.empty() && rest.front() == '(') {
                size_t close = rest.find(')');
                std::string_view digits = close == std::string_view::npos
                                              ? std::string_view()
                                              : rest.substr(1, close - 1);
                if (digits.empty()) {
                    throw RegFileError(line, "hex(type) needs a type of 1 to 8 hexadecimal digits");
                }
                for (char c : digits) {
                    if (hexDigitValue(c) < 0) throw RegFileError(line, "bad value type in hex(type)");
                }
                while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
                if (digits.size() > 8) {
                    throw RegFileError(line, "hex(type) needs a type of 1 to 8 hexadecimal digits");
                }
                op.type = hexNumber(digits);
                rest = rest.substr(close + 1);
            }
            if (rest.empty() || rest.front() != ':') {
                throw RegFileError(line, "expected \":\" after hex or hex(type)");
            }
            // hex(4) data of another length than four bytes is kept as it stands, as the
            // registry editor stores it: the readers of a DWORD take it for a missing value.
            readHexList(rest.substr(1), line, lines, op.data);
            if (op.type == reg::regSz || op.type == reg::regExpandSz ||
                op.type == reg::regMultiSz) {
                if (hexTextIsUtf16_ && op.data.size() % 2) {
                    // UTF-16 text of an odd number of bytes, as the registry may hold it: the
                    // bytes go in as they are.
                    op.type |= reg::kStoredStringForm;
                } else {
                    op.data = hexTextToHive(op.type, std::move(op.data), hexTextIsUtf16_, line);
                }
            }
        } else {
            throw RegFileError(line,
                               "unrecognised value data (expected \"text\", dword:, hex:, "
                               "hex(type): or -)");
        }
    }

    // Reads a hex list as the registry editor does: bytes of one or two digits separated by
    // commas, blanks before a byte allowed; the list ends at the end of the line or at a ";"
    // comment. A "\" continues it on the next line only where a byte may start (after a comma,
    // or right after the ":"), so "...,4\" followed by "4,..." is refused rather than read as
    // two bytes 04 and 04.
    void readHexList(std::string_view seg, int line, LineReader& lines, std::vector<uint8_t>& out) {
        size_t pos = 0;
        while (true) {
            while (pos < seg.size() && isBlank(seg[pos])) ++pos;
            if (pos == seg.size() || seg[pos] == ';') return;
            const int high = hexDigitValue(seg[pos]);
            if (high >= 0) {
                ++pos;
                int value = high;
                if (pos < seg.size() && hexDigitValue(seg[pos]) >= 0) {
                    value = value * 16 + hexDigitValue(seg[pos]);
                    ++pos;
                }
                if (pos < seg.size() && hexDigitValue(seg[pos]) >= 0) {
                    throw RegFileError(line, "a byte of the hex list is not hexadecimal (00 to ff)");
                }
                out.push_back(static_cast<uint8_t>(value));
                if (pos < seg.size() && seg[pos] == ',') {
                    ++pos;
                    continue;
                }
                std::string_view rest = trimWhiteLeft(seg.substr(pos));
                if (rest.empty() || rest.front() == ';') return;
                if (rest.front() == '\\') {
                    throw RegFileError(line,
                                       "a \"\\\" continues a hex list only after a comma; the "
                                       "registry editor does not import this value");
                }
                throw RegFileError(line, rest.front() == ','
                                             ? "blank before a comma in the hex list"
                                             : "a byte of the hex list is not hexadecimal (00 to ff)");
            }
            if (seg[pos] == ',') {
                throw RegFileError(line, "empty byte in a hex list (two commas in a row)");
            }
            if (seg[pos] != '\\') {
                throw RegFileError(line, "a byte of the hex list is not hexadecimal (00 to ff)");
            }
            if (!onlyComment(seg.substr(pos + 1))) {
                throw RegFileError(line,
                                   "only a comment (\";\") may follow the \"\\\" that continues "
                                   "a hex list");
            }
            // The next line holding data carries on the list; blank and ";" lines between are
            // skipped, and the end of the file ends the list.
            while (true) {
                std::string_view next;
                if (!lines.next(next)) return;
                line = lines.number();
                checkNoNul(next, line);
                next = trimWhiteLeft(next);
                if (next.empty() || next.front() == ';') continue;
                if (hexDigitValue(next.front()) < 0) {
                    throw RegFileError(line,
                                       "the hex list continued (\"\\\") from above, but this line "
                                       "does not start with a hex byte");
                }
                seg = next;
                pos = 0;
                break;
            }
        }
    }

    std::string_view text_;
    bool hexTextIsUtf16_;
    std::string_view allowedRoot_;
    const std::function<void(RegFileOperation&&)>& each_;
    std::shared_ptr<const std::string> currentKey_;
    bool keyDeleted_ = false;
};

}  // namespace

std::string visibleKeyPath(std::string_view path) {
    std::string out;
    for (const auto& segment : reg::splitPath(path)) {
        if (!out.empty()) out += '\\';
        out += visibleText(segment);
    }
    return out;
}

namespace {

// The next non-empty segment of a path from pos on ("" at the end); pos moves past it.
std::string_view nextSegment(std::string_view path, size_t& pos) {
    while (pos < path.size() && path[pos] == '\\') ++pos;
    const size_t start = pos;
    while (pos < path.size() && path[pos] != '\\') ++pos;
    return path.substr(start, pos - start);
}

}  // namespace

std::optional<std::string_view> regKeyBelow(std::string_view key, std::string_view root) {
    // Segment by segment without copies: every key line of a file is checked.
    size_t k = 0, r = 0;
    for (;;) {
        const std::string_view rootSeg = nextSegment(root, r);
        if (rootSeg.empty()) break;
        if (!reg::namesEqual(nextSegment(key, k), rootSeg)) return std::nullopt;
    }
    while (k < key.size() && key[k] == '\\') ++k;
    return key.substr(k);
}

bool regKeyIsWithin(std::string_view key, std::string_view root) {
    return regKeyBelow(key, root).has_value();
}

RegFileFormat readRegFile(std::string_view bytes, std::string_view allowedRoot,
                          const std::function<void(RegFileOperation&&)>& each) {
    Decoded decoded = decode(bytes);
    Parser(decoded, allowedRoot, each).run();
    return decoded.format;
}

RegFile parseRegFile(std::string_view bytes, std::string_view allowedRoot) {
    RegFile file;
    // One operation per key or value line: reserving avoids moving them all as the list grows.
    // Only lines that can hold one count, and the reservation is capped, so that a hostile file
    // cannot make the reader claim memory before its first error.
    size_t entries = 0;
    for (size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i - 1] == '\n' && (bytes[i] == '"' || bytes[i] == '@' || bytes[i] == '[')) {
            ++entries;
        }
    }
    file.operations.reserve(std::min<size_t>(entries, size_t{1} << 18));
    file.format = readRegFile(bytes, allowedRoot, [&file](RegFileOperation&& op) {
        file.operations.push_back(std::move(op));
    });
    return file;
}

std::string MakerRootFileKey() {
    return "HKEY_CURRENT_USER" + std::string(kMakerRootKey);
}

}  // namespace zel
