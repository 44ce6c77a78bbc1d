// Only the section header table and the section-name table are read, both bounds-checked, so a
// truncated or crafted file gives "no section" rather than a bad read.
#include "platform/versioninfo/ElfSection.h"

namespace zel::ver {

namespace {
constexpr uint32_t kMaxSections = 65535;
constexpr uint32_t kShtNobits = 8;
}  // namespace

// A missing section, a malformed file and a section above maxSize all give std::nullopt, so the
// caller cannot tell them apart.
std::optional<std::vector<uint8_t>> FindElfSection(const ByteSource& src, std::string_view name,
                                                   uint64_t maxSize) {
    uint8_t ident[16];
    if (!src.read(0, sizeof ident, ident)) return std::nullopt;
    if (ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F')
        return std::nullopt;
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and selects the field offsets and widths
    // used below.
    const bool is64 = ident[4] == 2;
    if ((ident[4] != 1 && ident[4] != 2) || ident[5] != 1) return std::nullopt;  // LE only

    std::optional<uint64_t> shoff;
    std::optional<uint16_t> shentsize, shnum, shstrndx;
    if (is64) {
        shoff = src.u64(0x28);
        shentsize = src.u16(0x3A);
        shnum = src.u16(0x3C);
        shstrndx = src.u16(0x3E);
    } else {
        auto off = src.u32(0x20);
        if (off) shoff = *off;
        shentsize = src.u16(0x2E);
        shnum = src.u16(0x30);
        shstrndx = src.u16(0x32);
    }
    if (!shoff || !shentsize || !shnum || !shstrndx || *shoff == 0) return std::nullopt;
    const uint16_t minEntry = is64 ? 64 : 40;
    // Larger entries are accepted: the table is stepped by the file's own entry size, and only the
    // known leading fields are read.
    if (*shentsize < minEntry) return std::nullopt;

    struct Sh {
        uint32_t name, type;
        uint64_t offset, size;
    };
    auto header = [&](uint64_t index) -> std::optional<Sh> {
        // The sum can wrap around for a huge table offset; a result below that offset reveals it.
        uint64_t at = *shoff + index * *shentsize;
        if (index > kMaxSections || at < *shoff || !src.contains(at, *shentsize))
            return std::nullopt;
        Sh h{};
        auto n = src.u32(at), t = src.u32(at + 4);
        if (!n || !t) return std::nullopt;
        h.name = *n;
        h.type = *t;
        if (is64) {
            auto o = src.u64(at + 24), s = src.u64(at + 32);
            if (!o || !s) return std::nullopt;
            h.offset = *o;
            h.size = *s;
        } else {
            auto o = src.u32(at + 16), s = src.u32(at + 20);
            if (!o || !s) return std::nullopt;
            h.offset = *o;
            h.size = *s;
        }
        return h;
    };

    uint64_t count = *shnum;
    uint64_t strIndex = *shstrndx;
    if (count == 0 || strIndex == 0xFFFF) {
        // Extended numbering: the counts live in section 0.
        auto zero = header(0);
        if (!zero) return std::nullopt;
        // A count of 0 in the file header means that the real one is in the size field of section
        // 0.
        if (count == 0) count = zero->size;
        if (strIndex == 0xFFFF) return std::nullopt;  // not produced by our builds
    }
    // The cap also bounds the loop below, as the count may come from a 64-bit field.
    if (count > kMaxSections || strIndex >= count) return std::nullopt;
    auto strtab = header(strIndex);
    // A NOBITS section occupies no bytes in the file, so it cannot supply names.
    if (!strtab || strtab->type == kShtNobits || !src.contains(strtab->offset, strtab->size))
        return std::nullopt;

    // Entry 0 is the reserved null section, so the search starts at 1.
    for (uint64_t i = 1; i < count; ++i) {
        auto sh = header(i);
        if (!sh) return std::nullopt;
        // Comparing the room left avoids an overflowing sum. With a 20-byte table and a name at
        // 12, 8 bytes remain; an 8-letter name needs 9 with its terminator, so the entry is
        // skipped.
        if (sh->name >= strtab->size || strtab->size - sh->name < name.size() + 1) continue;
        auto text = src.bytes(strtab->offset + sh->name, name.size() + 1);
        // Requiring the zero byte keeps a search for ".note" from matching ".notes".
        if (!text || (*text)[name.size()] != 0 ||
            std::string_view(reinterpret_cast<const char*>(text->data()), name.size()) != name)
            continue;
        // The first section of that name decides the result. Its size is compared in 64 bits,
        // before the cast to size_t and the allocation.
        if (sh->type == kShtNobits || sh->size > maxSize) return std::nullopt;
        return src.bytes(sh->offset, static_cast<size_t>(sh->size));
    }
    return std::nullopt;
}

}  // namespace zel::ver
