// VS_VERSIONINFO is a tree of nodes: wLength, wValueLength, wType, a zero-terminated UTF-16 key,
// padding to 4 bytes, the value, padding, then the children. Producers disagree on whether a text
// value's length counts characters or bytes, so text values are read up to their first zero or
// the end of the node, never beyond.
#include "platform/versioninfo/VersionResource.h"

#include "platform/text/TextEncodings.h"
#include "platform/text/AsciiText.h"

#include <cctype>
#include <charconv>

#include "platform/versioninfo/ByteSource.h"
#include "platform/versioninfo/ElfSection.h"
#include "platform/versioninfo/PeResources.h"

namespace zel::ver {

namespace {

// Reads version blocks from executables and builds new ones. ReadVersionResource() gets the block
// from the PE resources or an ELF section and hands it to ParseVersionBlock(), which walks the
// nodes with readNode() and forChildren() and collects the fixed numbers and the strings.
// BuildVersionBlock() works the other way, nesting writeNode() calls so that each length is filled
// in once the children are written. Both directions align offsets from the start of the block, so
// a block has to begin at offset 0 of its buffer.
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr size_t kHeader = 6;  // wLength, wValueLength, wType

size_t align4(size_t n) {
    // 6 becomes 8, and 8 stays 8.
    return (n + 3) & ~size_t{3};
}

// Does no bounds check: callers make sure that both bytes, or all four for le32(), lie inside the
// span.
uint16_t le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(le16(b, at)) | (static_cast<uint32_t>(le16(b, at + 2)) << 16);
}

// UTF-16 from [at, end) up to the first zero unit; *next is the offset after that zero (or end).
std::string readUtf16(std::span<const uint8_t> b, size_t at, size_t end, size_t* next) {
    std::string out;
    size_t i = at;
    // Reads whole units only, so an odd last byte before the end is left out.
    while (i + 1 < end) {
        uint32_t u = le16(b, i);
        i += 2;
        if (u == 0) {
            if (next) *next = i;
            return out;
        }
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < end) {
            uint32_t lo = le16(b, i);
            if (lo >= 0xDC00 && lo < 0xE000) {
                i += 2;
                // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            } else {
                // The unit after an unpaired high surrogate is not consumed. The next round reads
                // it by itself, so a zero there still ends the text.
                u = 0xFFFD;
            }
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    if (next) *next = end;
    return out;
}

struct Node {
    size_t begin = 0, end = 0;  // the node's bytes
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::string key;
    size_t valueBegin = 0;     // 4-aligned offset of the value
    size_t childrenBegin = 0;  // 4-aligned offset of the first child (for binary values)
};

// The node at `at` within [.., limit); nullopt when its header or length does not fit.
std::optional<Node> readNode(std::span<const uint8_t> b, size_t at, size_t limit) {
    // The first test keeps limit - at from wrapping in the second.
    if (at > limit || limit - at < kHeader) return std::nullopt;
    Node n;
    n.begin = at;
    size_t length = le16(b, at);
    // The length covers header, key, value and children, so a node that claims more than its
    // parent has left is refused whole.
    if (length < kHeader || length > limit - at) return std::nullopt;
    n.end = at + length;
    n.valueLength = le16(b, at + 2);
    n.type = le16(b, at + 4);
    size_t afterKey = n.end;
    n.key = readUtf16(b, at + kHeader, n.end, &afterKey);
    // Aligning can step past a node that stops right after its key: an end at 38 would give 40.
    // The minimum holds the value at 38, so later subtractions from the end cannot wrap.
    n.valueBegin = std::min(align4(afterKey), n.end);
    return n;
}

// Calls f(child) for every child node that starts at `from` and lies inside the parent.
template <typename F>
void forChildren(std::span<const uint8_t> b, const Node& parent, size_t from, F&& f) {
    size_t at = align4(from);
    while (at < parent.end) {
        auto child = readNode(b, at, parent.end);
        // Children already passed to f stay reported, so a damaged node costs only itself and the
        // siblings after it.
        if (!child) return;
        f(*child);
        at = align4(child->end);  // wLength >= 6, so this always moves on
    }
}

// --- writing ---

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}
void pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

std::vector<uint16_t> toUtf16(std::string_view s) {
    std::u16string units = utf8ToUtf16(s);
    return std::vector<uint16_t>(units.begin(), units.end());
}

// Writes one node: header, key, value, children (written by the callback), then fixes wLength.
template <typename F>
void writeNode(std::vector<uint8_t>& out, std::string_view key, uint16_t type,
               const std::vector<uint8_t>& value, uint16_t valueLength, F&& children) {
    // Padding comes before the start is taken, so it counts towards the parent's length but not
    // this node's.
    pad4(out);
    size_t start = out.size();
    put16(out, 0);
    put16(out, valueLength);
    put16(out, type);
    for (uint16_t u : toUtf16(key)) put16(out, u);
    put16(out, 0);
    pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    // The callback appends to the same vector, so the children land right behind the value and
    // inside the length computed next.
    children();
    size_t length = out.size() - start;
    // Patched by index because the vector may have moved while it grew. The field has 16 bits, low
    // byte first: a length of 0x0234 is stored as 34 02.
    out[start] = static_cast<uint8_t>(length);
    out[start + 1] = static_cast<uint8_t>(length >> 8);
}

}  // namespace

std::optional<std::string> VersionResource::query(std::string_view name) const {
    for (const auto& [key, value] : strings)
        if (SameTextAscii(key, name)) return value;
    return std::nullopt;
}

std::optional<VersionResource> ParseVersionBlock(std::span<const uint8_t> b) {
    auto root = readNode(b, 0, b.size());
    // The root key must match exactly, whereas the table name further down is compared without
    // regard to case.
    if (!root || root->key != "VS_VERSION_INFO") return std::nullopt;
    VersionResource res;
    size_t childrenFrom = root->valueBegin;
    if (root->valueLength != 0) {
        // A value longer than the rest of the node rejects the block, since the children are
        // looked for right after it.
        if (root->valueLength > root->end - root->valueBegin) return std::nullopt;
        // 52 bytes are the 13 fields of 4 bytes each. A shorter value or another signature is
        // stepped over, and the strings are still read.
        if (root->valueLength >= 52 && le32(b, root->valueBegin) == kFixedSignature) {
            size_t v = root->valueBegin;
            FixedFileInfo f;
            // Offset 4 holds the structure version, which is not kept, so the fields read here
            // start at 8.
            f.fileVersionMS = le32(b, v + 8);
            f.fileVersionLS = le32(b, v + 12);
            f.productVersionMS = le32(b, v + 16);
            f.productVersionLS = le32(b, v + 20);
            f.fileFlagsMask = le32(b, v + 24);
            f.fileFlags = le32(b, v + 28);
            f.fileOS = le32(b, v + 32);
            f.fileType = le32(b, v + 36);
            f.fileSubtype = le32(b, v + 40);
            f.fileDateMS = le32(b, v + 44);
            f.fileDateLS = le32(b, v + 48);
            res.fixed = f;
        }
        childrenFrom = root->valueBegin + root->valueLength;
    }
    forChildren(b, *root, childrenFrom, [&](const Node& info) {
        // Other children, VarFileInfo among them, are passed over, so translations are not read
        // back.
        if (info.key != "StringFileInfo") return;
        forChildren(b, info, info.valueBegin, [&](const Node& table) {
            if (!SameTextAscii(table.key, kStringTable)) return;
            forChildren(b, table, table.valueBegin, [&](const Node& str) {
                // The value runs from its aligned start to the first zero or the node's end.
                std::string value = str.valueLength == 0
                                        ? std::string()
                                        : readUtf16(b, str.valueBegin, str.end, nullptr);
                res.strings.emplace_back(str.key, std::move(value));
            });
        });
    });
    return res;
}

std::optional<VersionResource> ReadVersionResource(const std::string& path) {
    FileByteSource file(path);
    if (!file.ok()) return std::nullopt;
    std::optional<std::vector<uint8_t>> block;
    // A PE file with a resource directory but no version resource ends without a result; the ELF
    // search runs only when open() itself fails.
    if (auto pe = PeResources::open(file)) {
        block = pe->findFirst(ResId(kRtVersion));
    } else {
        // 0xFFFF is the largest length the 16-bit wLength of a root node can state.
        block = FindElfSection(file, kElfSection, 0xFFFF);
    }
    if (!block) return std::nullopt;
    return ParseVersionBlock(*block);
}

std::vector<uint8_t> BuildVersionBlock(const VersionBlockSpec& spec) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> fixed;
    const FixedFileInfo& f = spec.fixed;
    // The order has to match the offsets used in ParseVersionBlock(): the signature at 0, the
    // structure version at 4, fileVersionMS at 8 and so on up to 52 bytes.
    for (uint32_t v : {kFixedSignature, 0x00010000u, f.fileVersionMS, f.fileVersionLS,
                       f.productVersionMS, f.productVersionLS, f.fileFlagsMask, f.fileFlags,
                       f.fileOS, f.fileType, f.fileSubtype, f.fileDateMS, f.fileDateLS})
        put32(fixed, v);
    writeNode(out, "VS_VERSION_INFO", 0, fixed, static_cast<uint16_t>(fixed.size()), [&] {
        if (!spec.tables.empty()) {
            writeNode(out, "StringFileInfo", 1, {}, 0, [&] {
                for (const auto& table : spec.tables) {
                    writeNode(out, table.name, 1, {}, 0, [&] {
                        for (const auto& [key, text] : table.strings) {
                            std::vector<uint8_t> value;
                            auto units = toUtf16(text);
                            for (uint16_t u : units) put16(value, u);
                            put16(value, 0);
                            // Text lengths are given in UTF-16 units with the closing zero, binary
                            // ones in bytes: "1.2" is written as 4 although it takes 8 bytes.
                            writeNode(out, key, 1, value, static_cast<uint16_t>(units.size() + 1),
                                      [] {});
                        }
                    });
                }
            });
        }
        if (!spec.translations.empty()) {
            writeNode(out, "VarFileInfo", 1, {}, 0, [&] {
                std::vector<uint8_t> value;
                for (auto [lang, cp] : spec.translations) {
                    put16(value, lang);
                    put16(value, cp);
                }
                // Each pair takes 4 bytes, language first: 0x0409 with 1252 is stored as 09 04 E4
                // 04.
                writeNode(out, "Translation", 0, value, static_cast<uint16_t>(value.size()), [] {});
            });
        }
    });
    return out;
}

std::pair<uint32_t, uint32_t> PackVersion(std::string_view dotted) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t i = 0;
    // Allowing pos to equal the size lets a trailing dot, as in "1.", yield an empty part that
    // counts as zero.
    for (size_t pos = 0; i < 4 && pos <= dotted.size(); ++i) {
        size_t dot = dotted.find('.', pos);
        std::string_view part =
            dotted.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        uint32_t v = 0;
        // Parsing stops at the first character that is not a digit, so "3-beta" gives 3. With no
        // digits at all or a number too large for 32 bits, v keeps its zero.
        std::from_chars(part.data(), part.data() + part.size(), v);
        // Each part has 16 bits in the packed form, so 65537 comes out as 1.
        parts[i] = v & 0xFFFF;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return {(parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]};
}

VersionBlockSpec MakeVersionSpec(std::string_view internalName, std::string_view fileDescription,
                                 std::string_view productVersion) {
    VersionBlockSpec spec;
    auto [ms, ls] = PackVersion(productVersion);
    spec.fixed.fileVersionMS = spec.fixed.productVersionMS = ms;
    spec.fixed.fileVersionLS = spec.fixed.productVersionLS = ls;
    // The strings carry the version text as given, including suffixes or extra parts that the
    // packed numbers above drop.
    spec.tables.push_back({std::string(kStringTable),
                           {{"CompanyName", "Veltrane Systems Inc."},
                            {"FileDescription", std::string(fileDescription)},
                            {"FileVersion", std::string(productVersion)},
                            {"InternalName", std::string(internalName)},
                            {"ProductVersion", std::string(productVersion)}}});
    spec.translations.push_back({0x0409, 1252});
    return spec;
}

}  // namespace zel::ver
