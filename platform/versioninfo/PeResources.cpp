// The resource directory is a three-level tree of 16-byte directory headers followed by 8-byte
// entries; offsets inside it are relative to its root, and leaves point at their data by RVA.
// Every offset is checked against the section that holds the root, the depth is fixed at three,
// and a directory may not point back at itself, so crafted trees cannot loop.
#include "platform/versioninfo/PeResources.h"

#include "platform/text/AsciiText.h"

#include <cctype>

namespace zel::ver {

namespace {

// Finds resource data in a PE image by going down its type, name and language directories. open()
// checks the headers, copies the section table and fixes the root offset and limit that the later
// lookups depend on. directory() decodes one level, lookup() searches it, and leaf() takes the
// first language and turns its RVA into a file offset through rvaToOffset(). A failed step ends
// the search with std::nullopt, except in names(), which gives an empty list.
constexpr uint32_t kMaxEntries = 4096;  // per directory; real libraries hold a few hundred

// A number never equals a text, so the id 16 and the name "16" are different resources. The kind
// test comes first because number() and name() throw on the wrong alternative.
bool sameId(const ResId& a, const ResId& b) {
    if (a.isNumber() != b.isNumber()) return false;
    return a.isNumber() ? a.number() == b.number() : SameTextAscii(a.name(), b.name());
}

}  // namespace

std::optional<PeResources> PeResources::open(const ByteSource& src) {
    // 64 bytes cover the DOS header, whose last field, at 0x3C, holds the offset of the PE
    // signature.
    if (src.size() < 64) return std::nullopt;
    auto mz = src.u16(0);
    auto lfanew = src.u32(0x3C);
    if (!mz || *mz != 0x5A4D || !lfanew) return std::nullopt;
    const uint64_t pe = *lfanew;
    auto sig = src.u32(pe);
    if (!sig || *sig != 0x00004550) return std::nullopt;  // "PE\0\0"
    // Offsets count from the signature: 4 bytes for it and 20 for the COFF header, so the optional
    // header begins at +24.
    auto sectionCount = src.u16(pe + 6);
    auto optionalSize = src.u16(pe + 20);
    const uint64_t opt = pe + 24;
    auto magic = src.u16(opt);
    if (!sectionCount || !optionalSize || !magic) return std::nullopt;

    PeResources res(src);
    // The 64-bit optional header has wider fields before this point, which moves the directory
    // count and table 16 bytes further on.
    uint64_t dirCountAt = 0, dirsAt = 0;
    if (*magic == 0x10B) {
        dirCountAt = 92;
        dirsAt = 96;
    } else if (*magic == 0x20B) {
        res.is64_ = true;
        dirCountAt = 108;
        dirsAt = 112;
    } else {
        return std::nullopt;
    }
    auto dirCount = src.u32(opt + dirCountAt);
    constexpr uint32_t kResourceDir = 2;
    if (!dirCount || *dirCount <= kResourceDir) return std::nullopt;
    // Directory records take 8 bytes, so number 2 sits at 96 + 16 = 112 in a 32-bit header and at
    // 128 in a 64-bit one. It must end within the declared header size, because the section table
    // starts right there.
    const uint64_t resDirAt = dirsAt + 8 * kResourceDir;
    if (resDirAt + 8 > *optionalSize) return std::nullopt;
    auto resRva = src.u32(opt + resDirAt);
    auto resSize = src.u32(opt + resDirAt + 4);
    if (!resRva || !resSize || *resRva == 0 || *resSize == 0) return std::nullopt;

    const uint64_t sectionsAt = opt + *optionalSize;
    for (uint32_t i = 0; i < *sectionCount; ++i) {
        uint64_t at = sectionsAt + 40ull * i;
        auto vsize = src.u32(at + 8), va = src.u32(at + 12), raw = src.u32(at + 16),
             rawOff = src.u32(at + 20);
        if (!vsize || !va || !raw || !rawOff) return std::nullopt;
        res.sections_.push_back({*va, *vsize, *raw, *rawOff});
    }

    for (const auto& s : res.sections_) {
        if (*resRva < s.virtualAddress) continue;
        uint64_t delta = *resRva - s.virtualAddress;
        // The raw size bounds the match, not the virtual size, since only bytes stored in the file
        // can be read.
        if (delta >= s.rawSize) continue;
        uint64_t end = static_cast<uint64_t>(s.rawOffset) + s.rawSize;
        res.rootOffset_ = s.rawOffset + delta;
        // The clamp keeps a section header that claims more than the file holds from widening the
        // limit used by directory().
        res.rootLimit_ = std::min<uint64_t>(end, src.size());
        if (res.rootOffset_ + 16 > res.rootLimit_) return std::nullopt;
        return res;
    }
    return std::nullopt;
}

std::optional<uint64_t> PeResources::rvaToOffset(uint32_t rva, uint32_t length) const {
    for (const auto& s : sections_) {
        if (rva < s.virtualAddress) continue;
        uint64_t delta = rva - s.virtualAddress;
        // The first test keeps the subtraction from wrapping. With rawSize 0x200 and delta 0x1F0,
        // a length of 0x10 fits, while 0x11 sends the search on to the next section.
        if (delta > s.rawSize || length > s.rawSize - delta) continue;
        uint64_t offset = s.rawOffset + delta;
        if (!src_->contains(offset, length)) return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

// Decodes the whole directory or nothing: one bad entry rejects it, so callers never work on a
// partial list. Entries keep their file order, which is what "first" means in findFirst() and
// leaf().
std::optional<std::vector<PeResources::Entry>> PeResources::directory(uint32_t offset) const {
    const uint64_t at = rootOffset_ + offset;
    if (at + 16 > rootLimit_) return std::nullopt;
    auto named = src_->u16(at + 12), ids = src_->u16(at + 14);
    if (!named || !ids) return std::nullopt;
    // Two 16-bit counts can add up to more than 65535, so the sum is held in 32 bits. It is capped
    // before reserve() allocates for it.
    const uint32_t count = static_cast<uint32_t>(*named) + *ids;
    if (count > kMaxEntries || at + 16 + 8ull * count > rootLimit_) return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = at + 16 + 8ull * i;
        auto nameField = src_->u32(e), dataField = src_->u32(e + 4);
        if (!nameField || !dataField) return std::nullopt;
        // The top bit marks a subdirectory and the other 31 bits are the offset: 0x80000030 is a
        // directory at 0x30, 0x00000030 a data entry at 0x30. The zero id is replaced in one of
        // the branches below.
        Entry entry{ResId(uint16_t{0}), (*dataField & 0x80000000u) != 0, *dataField & 0x7FFFFFFFu};
        if (entry.isDirectory && entry.offset == offset) return std::nullopt;  // self-loop
        if (*nameField & 0x80000000u) {
            // A counted UTF-16 name; only its ASCII range matters for our lookups.
            const uint64_t s = rootOffset_ + (*nameField & 0x7FFFFFFFu);
            auto length = src_->u16(s);
            // The length counts UTF-16 units, so a name of 5 units needs 2 + 10 bytes.
            if (!length || s + 2 + 2ull * *length > rootLimit_) return std::nullopt;
            auto raw = src_->bytes(s + 2, 2u * *length);
            if (!raw) return std::nullopt;
            std::string name;
            for (size_t k = 0; k + 1 < raw->size(); k += 2) {
                uint16_t u = static_cast<uint16_t>((*raw)[k] | ((*raw)[k + 1] << 8));
                // Names that differ only in non-ASCII characters become equal here, and lookup()
                // then returns the first of them.
                name += u < 0x80 ? static_cast<char>(u) : '?';
            }
            entry.id = ResId(std::move(name));
        } else {
            entry.id = ResId(static_cast<uint16_t>(*nameField & 0xFFFF));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<PeResources::Entry> PeResources::lookup(uint32_t directoryOffset,
                                                      const ResId& id) const {
    auto entries = directory(directoryOffset);
    if (!entries) return std::nullopt;
    // A linear scan finds the id even when the directory is not sorted.
    for (auto& e : *entries)
        if (sameId(e.id, id)) return e;
    return std::nullopt;
}

// The data of the first language below a name entry.
std::optional<std::vector<uint8_t>> PeResources::leaf(const Entry& nameEntry) const {
    if (!nameEntry.isDirectory) return std::nullopt;
    auto languages = directory(nameEntry.offset);
    if (!languages || languages->empty() || (*languages)[0].isDirectory) return std::nullopt;
    // The offset of the data entry is relative to the root, but the address stored in it is an RVA
    // and has to go through the section table.
    const uint64_t at = rootOffset_ + (*languages)[0].offset;
    if (at + 16 > rootLimit_) return std::nullopt;
    auto rva = src_->u32(at), size = src_->u32(at + 4);
    if (!rva || !size || *size > kMaxResourceSize) return std::nullopt;
    auto offset = rvaToOffset(*rva, *size);
    if (!offset) return std::nullopt;
    return src_->bytes(*offset, *size);
}

std::optional<std::vector<uint8_t>> PeResources::find(const ResId& type, const ResId& name) const {
    auto typeEntry = lookup(0, type);
    if (!typeEntry || !typeEntry->isDirectory) return std::nullopt;
    auto nameEntry = lookup(typeEntry->offset, name);
    if (!nameEntry) return std::nullopt;
    return leaf(*nameEntry);
}

std::optional<std::vector<uint8_t>> PeResources::findFirst(const ResId& type) const {
    auto typeEntry = lookup(0, type);
    if (!typeEntry || !typeEntry->isDirectory) return std::nullopt;
    auto names = directory(typeEntry->offset);
    if (!names || names->empty()) return std::nullopt;
    return leaf((*names)[0]);
}

std::vector<ResId> PeResources::names(const ResId& type) const {
    std::vector<ResId> out;
    // A missing type and an unreadable directory both give an empty list, so the caller cannot
    // tell them apart.
    auto typeEntry = lookup(0, type);
    if (!typeEntry || !typeEntry->isDirectory) return out;
    if (auto entries = directory(typeEntry->offset))
        for (auto& e : *entries) out.push_back(e.id);
    return out;
}

}  // namespace zel::ver
