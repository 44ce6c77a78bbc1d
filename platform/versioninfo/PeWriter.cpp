// A minimal but well-formed image: DOS header, PE headers with sixteen data directories, and one
// initialised-data section holding the resource tree, so that the platform's own loader accepts
// the file as a resource-only library as well as our reader does.
#include "platform/versioninfo/PeWriter.h"

#include "platform/text/AsciiText.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>

namespace zel::ver {

namespace {

// Builds a PE file in memory from a list of resources and can store it on disk. add() keeps one
// item per type, name and language. image() sorts the items into nested maps, computes where each
// part of the resource section will land, writes that section into one buffer, and then writes the
// headers into another and appends the section. Directories point forward to entries, strings and
// data, so the sizing pass and the writing pass must agree byte for byte.
constexpr uint32_t kFileAlign = 0x200;
constexpr uint32_t kSectionAlign = 0x1000;
constexpr uint32_t kSectionRva = 0x1000;

uint32_t alignUp(uint32_t v, uint32_t a) {
    // Rounds up by integer division: 0x201 with a step of 0x200 gives 0x400, while 0x200 stays as
    // it is.
    return (v + a - 1) / a * a;
}

// Growing byte buffer; the wider writers are built from the narrower ones, low half first, so the
// output is little-endian on any host.
struct Buf {
    std::vector<uint8_t> b;
    size_t size() const { return b.size(); }
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void padTo(size_t n) {
        // Only ever grows the buffer, so bytes already written are not cut off.
        if (b.size() < n) b.resize(n, 0);
    }
    void set32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// Orders ids as the directory wants them: names (by upper-cased text) before numbers.
struct IdLess {
    bool operator()(const ResId& a, const ResId& b) const {
        // Deciding mixed pairs here also keeps number() and name() from being called on the wrong
        // alternative below.
        if (a.isNumber() != b.isNumber()) return !a.isNumber();
        if (a.isNumber()) return a.number() < b.number();
        // Names that differ only in case are equivalent, so as map keys "Logo" and "LOGO" merge
        // into one entry with the spelling inserted first.
        return UpperAscii(a.name()) < UpperAscii(b.name());
    }
};

}  // namespace

void PeWriter::add(const ResId& type, const ResId& name, std::vector<uint8_t> data,
                   uint16_t language) {
    IdLess less;
    // Equality is derived from the ordering, so add() and the maps in image() agree on which ids
    // are the same.
    auto same = [&](const ResId& a, const ResId& b) { return !less(a, b) && !less(b, a); };
    for (auto& item : items_) {
        if (same(item.type, type) && same(item.name, name) && item.language == language) {
            item.data = std::move(data);
            return;
        }
    }
    items_.push_back({type, name, language, std::move(data)});
}

std::vector<uint8_t> PeWriter::image() const {
    using Languages = std::map<uint16_t, const std::vector<uint8_t>*>;
    using Names = std::map<ResId, Languages, IdLess>;
    // The maps supply the sorted order of the directories. Their leaves point into items_, which
    // does not change during this call, so the data is not copied here.
    std::map<ResId, Names, IdLess> tree;
    for (const auto& item : items_) tree[item.type][item.name][item.language] = &item.data;

    // Sizes first: directories, then data entries, then name strings, then the data.
    uint32_t dirBytes = 16 + 8 * static_cast<uint32_t>(tree.size());
    size_t leafCount = 0;
    for (auto& [type, names] : tree) {
        dirBytes += 16 + 8 * static_cast<uint32_t>(names.size());
        for (auto& [name, langs] : names) {
            dirBytes += 16 + 8 * static_cast<uint32_t>(langs.size());
            leafCount += langs.size();
        }
    }
    // One type with one name in one language takes 16 + 8 = 24 bytes per level, so its data entry
    // starts at 72 and the strings at 88.
    const uint32_t entriesAt = dirBytes;
    uint32_t stringsAt = entriesAt + 16 * static_cast<uint32_t>(leafCount);
    std::map<std::string, uint32_t> stringOffsets;
    uint32_t stringBytes = 0;
    auto noteString = [&](const ResId& id) {
        // Equal spellings share one string, even between a type and a name. This map does respect
        // case, so two spellings used under different types get a string each.
        if (id.isNumber() || stringOffsets.count(id.name())) return;
        stringOffsets[id.name()] = stringsAt + stringBytes;
        stringBytes += 2 + 2 * static_cast<uint32_t>(id.name().size());
    };
    for (auto& [type, names] : tree) {
        noteString(type);
        for (auto& [name, langs] : names) noteString(name);
    }
    // With strings from 88 and one name of 5 characters (2 + 10 bytes), the strings end at 100 and
    // the data starts at 104.
    uint32_t dataAt = alignUp(stringsAt + stringBytes, 8);

    Buf rs;
    // Offset of the next directory not yet pointed at. Level 1 moves it past the name directories
    // and level 2 past the language directories, so the loops must visit the maps in the order in
    // which the directories are written.
    uint32_t nextDir = 16 + 8 * static_cast<uint32_t>(tree.size());
    uint32_t nextEntry = entriesAt;
    uint32_t nextData = dataAt;
    std::vector<std::pair<uint32_t, const std::vector<uint8_t>*>> dataPlaces;
    std::vector<std::pair<uint32_t, uint32_t>> entryRecords;  // (data offset, size) per leaf

    auto writeDirHeader = [&](size_t named, size_t numbered) {
        rs.u32(0);
        rs.u32(0);
        rs.u16(4);
        rs.u16(0);
        rs.u16(static_cast<uint16_t>(named));
        rs.u16(static_cast<uint16_t>(numbered));
    };
    auto nameField = [&](const ResId& id) -> uint32_t {
        // The high bit marks a string offset. noteString() has seen every type and name by now, so
        // the lookup adds no new entry.
        return id.isNumber() ? id.number() : (0x80000000u | stringOffsets[id.name()]);
    };
    auto countNamed = [](const auto& m) {
        size_t n = 0;
        for (auto& [id, v] : m) n += id.isNumber() ? 0 : 1;
        return n;
    };

    // Level 1: types.
    writeDirHeader(countNamed(tree), tree.size() - countNamed(tree));
    for (auto& [type, names] : tree) {
        rs.u32(nameField(type));
        rs.u32(0x80000000u | nextDir);
        nextDir += 16 + 8 * static_cast<uint32_t>(names.size());
    }
    // Level 2: names of each type.
    for (auto& [type, names] : tree) {
        writeDirHeader(countNamed(names), names.size() - countNamed(names));
        for (auto& [name, langs] : names) {
            rs.u32(nameField(name));
            rs.u32(0x80000000u | nextDir);
            nextDir += 16 + 8 * static_cast<uint32_t>(langs.size());
        }
    }
    // Level 3: languages, pointing at data entries.
    for (auto& [type, names] : tree) {
        for (auto& [name, langs] : names) {
            writeDirHeader(0, langs.size());
            for (auto& [lang, data] : langs) {
                rs.u32(lang);
                // The high bit stays clear here, which marks a data entry instead of another
                // directory.
                rs.u32(nextEntry);
                nextEntry += 16;
                entryRecords.push_back({nextData, static_cast<uint32_t>(data->size())});
                dataPlaces.push_back({nextData, data});
                // The padding moves the next item but is not part of the recorded size: 5 bytes at
                // 88 are recorded as 5, and the next item starts at 96.
                nextData = alignUp(nextData + static_cast<uint32_t>(data->size()), 8);
            }
        }
    }
    // Data entries (OffsetToData is an RVA).
    for (auto [offset, size] : entryRecords) {
        // The tree begins the section, so adding the section's address is enough: offset 88
        // becomes 0x1058.
        rs.u32(kSectionRva + offset);
        rs.u32(size);
        rs.u32(0);
        rs.u32(0);
    }
    // Names: counted UTF-16 (our names are ASCII).
    std::vector<std::pair<uint32_t, std::string>> strings;
    // The map is ordered by text, but offsets were handed out in order of first use. Writing must
    // follow the offsets, because padTo() cannot go back.
    for (auto& [text, offset] : stringOffsets) strings.push_back({offset, text});
    std::sort(strings.begin(), strings.end());
    for (auto& [offset, text] : strings) {
        rs.padTo(offset);
        rs.u16(static_cast<uint16_t>(text.size()));
        for (char c : text) rs.u16(static_cast<uint8_t>(c));
    }
    for (auto& [offset, data] : dataPlaces) {
        rs.padTo(offset);
        rs.b.insert(rs.b.end(), data->begin(), data->end());
    }
    const uint32_t resourceSize = static_cast<uint32_t>(rs.size());
    const uint32_t rawSize = alignUp(std::max<uint32_t>(resourceSize, 1), kFileAlign);

    // Headers.
    Buf f;
    f.u16(0x5A4D);  // "MZ"
    // The rest of the DOS header stays zero, and the PE signature follows directly at 0x40 with no
    // stub program between.
    f.padTo(0x3C);
    f.u32(0x40);  // e_lfanew
    f.u32(0x00004550);
    f.u16(pe64_ ? 0x8664 : 0x014C);  // machine
    f.u16(1);                        // sections
    f.u32(0);                        // time stamp: reproducible builds
    f.u32(0);                        // symbol table
    f.u32(0);                        // symbols
    f.u16(pe64_ ? 240 : 224);        // optional header size
    f.u16(pe64_ ? 0x2022 : 0x2102);  // DLL, executable image, (32-bit)
    // For 32 bits this is 64 + 24 + 224 + 40 = 352 and for 64 bits 368, so the section data starts
    // at 0x200 in both.
    const uint32_t headersSize = alignUp(0x40 + 24 + (pe64_ ? 240 : 224) + 40, kFileAlign);
    // Memory is counted in section alignment, not file alignment: 0x1200 bytes of resources give
    // 0x1000 + 0x2000 = 0x3000.
    const uint32_t imageSize = kSectionRva + alignUp(resourceSize, kSectionAlign);
    f.u16(pe64_ ? 0x20B : 0x10B);
    f.u8(14);
    f.u8(0);
    f.u32(0);        // size of code
    f.u32(rawSize);  // size of initialised data
    f.u32(0);
    f.u32(0);  // entry point: none
    f.u32(0);  // base of code
    if (pe64_) {
        // The 8-byte image base takes the room of the 32-bit header's base of data and 4-byte
        // image base together.
        f.u64(0x180000000ull);
    } else {
        f.u32(0);  // base of data
        f.u32(0x10000000u);
    }
    f.u32(kSectionAlign);
    f.u32(kFileAlign);
    f.u16(pe64_ ? 6 : 4);  // OS version
    f.u16(0);
    f.u16(0);  // image version
    f.u16(0);
    f.u16(pe64_ ? 6 : 4);  // subsystem version
    f.u16(0);
    f.u32(0);
    f.u32(imageSize);
    f.u32(headersSize);
    f.u32(0);                                                      // checksum
    f.u16(2);                                                      // GUI subsystem
    f.u16(0x0140);                                                 // dynamic base, NX compatible
    // Reserve and commit sizes for each. These four fields double in width, which is the whole
    // difference between the 240 and 224 byte headers.
    for (uint32_t v : {0x100000u, 0x1000u, 0x100000u, 0x1000u}) {  // stack, heap
        if (pe64_)
            f.u64(v);
        else
            f.u32(v);
    }
    f.u32(0);   // loader flags
    f.u32(16);  // data directories
    for (int i = 0; i < 16; ++i) {
        if (i == 2) {
            f.u32(kSectionRva);
            f.u32(resourceSize);
        } else {
            f.u32(0);
            f.u32(0);
        }
    }
    // Section table.
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (char c : name) f.u8(static_cast<uint8_t>(c));
    // The order is virtual size, address, raw size, file offset, as PeResources::open() reads it
    // back. The virtual size is exact, the raw size rounded up.
    f.u32(resourceSize);
    f.u32(kSectionRva);
    f.u32(rawSize);
    f.u32(headersSize);
    f.u32(0);
    f.u32(0);
    f.u16(0);
    f.u16(0);
    f.u32(0x40000040u);  // initialised data, readable
    f.padTo(headersSize);
    f.b.insert(f.b.end(), rs.b.begin(), rs.b.end());
    // Zeros fill the last block, so the file really holds the raw size that the section table
    // states.
    f.padTo(headersSize + rawSize);
    return f.b;
}

void PeWriter::write(const std::string& path) const {
    // The image is complete before the file is opened, so an exception while building it leaves an
    // existing file as it was.
    auto bytes = image();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // close() flushes what is still buffered and can fail itself, so the state is tested after it.
    // The same test catches a failed open or write.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace zel::ver
