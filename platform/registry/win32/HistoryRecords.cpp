// Records of the history file: writing into a byte vector, reading back with every length checked
// against what is left of the body.
#include "platform/registry/win32/HistoryRecords.h"

#include <array>
#include <cstring>

namespace zel::reg::win32hive {

namespace {

// Turns history entries and marks into framed bytes and back, and does the same for the file's
// header. Writer gathers a body and frames it with its length and CRC; Reader walks a body with a
// single cursor that moves only in take(), where a length running past the end raises an error.
// Numbers are copied as they lie in memory, which gives the little-endian layout on a
// little-endian machine. No record names its fields, so an encoder and its decoder must change
// together, in the same order.
constexpr char kMagic[8] = {'Z', 'E', 'L', 'H', 'I', 'S', 'T', '1'};

// Bits that are combined: 5 is a tree with an after-fingerprint and no before-image. decodeEntry()
// refuses bits outside its mask, so a new flag has to be added there too.
enum ItemFlags : uint8_t { kTree = 1, kBefore = 2, kAfter = 4 };

// Built once, on first use, also when several threads come at the same time. Each slot holds the
// CRC step for one byte value, worked out bit by bit, so that crc32() needs one lookup per byte.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

class Writer {
  public:
    void u8(uint8_t v) { out.push_back(v); }
    void u32(uint32_t v) { raw(&v, 4); }
    void u64(uint64_t v) { raw(&v, 8); }
    void i64(int64_t v) { raw(&v, 8); }
    // The length comes first and no zero byte follows: "abc" takes 7 bytes, 4 for the length and 3
    // for the letters.
    void text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
    void bytes(const std::vector<uint8_t>& b) {
        u32(static_cast<uint32_t>(b.size()));
        raw(b.data(), b.size());
    }
    // The body written so far framed as a record.
    std::vector<uint8_t> record() const {
        // A body of n bytes becomes n + 8: length at 0, body at 4, CRC at 4 + n. The CRC covers
        // the body but not the length.
        std::vector<uint8_t> framed(out.size() + kRecordFrame);
        const uint32_t length = static_cast<uint32_t>(out.size());
        const uint32_t crc = crc32(out);
        std::memcpy(framed.data(), &length, 4);
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!out.empty()) std::memcpy(framed.data() + 4, out.data(), out.size());
        std::memcpy(framed.data() + 4 + out.size(), &crc, 4);
        return framed;
    }
    std::vector<uint8_t> out;

  private:
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
};

// Keeps a view of the body and a reference to the file name, so both must outlive it. at_ never
// exceeds the body's size, which keeps the subtraction in take() from wrapping round.
class Reader {
  public:
    Reader(std::span<const uint8_t> body, const std::string& file) : body_(body), file_(file) {}
    uint8_t u8() { return take(1)[0]; }
    uint32_t u32() { return read<uint32_t>(); }
    uint64_t u64() { return read<uint64_t>(); }
    int64_t i64() { return read<int64_t>(); }
    std::string text() {
        const uint32_t n = u32();
        const auto b = take(n);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    size_t at() const { return at_; }
    std::span<const uint8_t> take(size_t n) {
        // Compares with what is left instead of adding n to at_, so a huge length from the file
        // cannot overflow the sum.
        if (n > body_.size() - at_) damaged();
        auto out = body_.subspan(at_, n);
        at_ += n;
        return out;
    }
    // Bytes left over after the last field are damage as well, not something to skip.
    void end() const {
        if (at_ != body_.size()) damaged();
    }
    [[noreturn]] void damaged() const {
        throw RegistryError(RegError::badHive, "The history file " + file_ + " is damaged");
    }

  private:
    template <class T>
    T read() {
        // Fields follow texts of any length and may lie unaligned, hence a copy and not a cast
        // pointer.
        T v;
        std::memcpy(&v, take(sizeof v).data(), sizeof v);
        return v;
    }
    std::span<const uint8_t> body_;
    const std::string& file_;
    size_t at_ = 0;
};

}  // namespace

// Inverting on the way in and out lets a run be continued: crc32(b, crc32(a)) equals the CRC of a
// followed by b.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    const auto& table = crcTable();
    crc = ~crc;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<uint8_t> encodeHeader(const HistoryHeader& header) {
    Writer w;
    for (char c : kMagic) w.u8(static_cast<uint8_t>(c));
    w.u64(header.generation);
    w.i64(header.nextId);
    // Covers the 24 bytes written so far (8 magic, 8 generation, 8 next id); with itself and the
    // zeros that makes 32.
    w.u32(crc32(w.out));
    w.u32(0);
    return w.out;
}

// The size is checked first, so the fixed offsets below stay in range.
std::optional<HistoryHeader> decodeHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHistoryHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0)
        return std::nullopt;
    uint32_t crc = 0;
    std::memcpy(&crc, bytes.data() + 24, 4);
    if (crc != crc32(bytes.first(24))) return std::nullopt;
    HistoryHeader h;
    std::memcpy(&h.generation, bytes.data() + 8, 8);
    std::memcpy(&h.nextId, bytes.data() + 16, 8);
    return h;
}

// item.entry is not written, since decodeEntry() sets it from the row's id. row.items is stored as
// given, apart from the count of the items passed.
std::vector<uint8_t> encodeEntry(const history::EntryRow& row, const std::string& writer,
                                 const std::vector<history::ItemRow>& items) {
    Writer w;
    w.u8(static_cast<uint8_t>(RecordKind::entry));
    w.i64(row.id);
    w.i64(row.atMs);
    w.i64(row.target);
    w.i64(row.items);
    w.text(row.what);
    w.text(row.action);
    w.text(writer);
    w.u32(static_cast<uint32_t>(items.size()));
    for (const auto& item : items) {
        w.i64(item.seq);
        w.text(item.path);
        w.text(item.fold);
        // The flags tell whether a value exists, not whether it is empty: an empty before-image
        // still sets kBefore and is written with length 0.
        w.u8(static_cast<uint8_t>((item.tree ? kTree : 0) | (item.before ? kBefore : 0) |
                                  (item.afterHash ? kAfter : 0)));
        if (item.before) w.bytes(*item.before);
        if (item.afterHash) w.u64(*item.afterHash);
    }
    return w.record();
}

// One record can name many entries: three ids make a body of 1 + 4 + 24 = 29 bytes, 37 with the
// frame.
std::vector<uint8_t> encodeMark(RecordKind kind, const std::vector<int64_t>& ids) {
    Writer w;
    w.u8(static_cast<uint8_t>(kind));
    w.u32(static_cast<uint32_t>(ids.size()));
    for (int64_t id : ids) w.i64(id);
    return w.record();
}

uint32_t bodyLength(std::span<const uint8_t, 4> lengthBytes) {
    uint32_t n = 0;
    std::memcpy(&n, lengthBytes.data(), 4);
    return n;
}

bool bodyIntact(std::span<const uint8_t> body, std::span<const uint8_t, 4> crcBytes) {
    uint32_t crc = 0;
    std::memcpy(&crc, crcBytes.data(), 4);
    return crc == crc32(body);
}

RecordKind kindOf(std::span<const uint8_t> body, const std::string& file) {
    Reader r(body, file);
    const uint8_t kind = r.u8();
    // Works because the kinds run from 1 to 4 without a gap; a kind added after removed must also
    // move the upper bound.
    if (kind < static_cast<uint8_t>(RecordKind::entry) ||
        kind > static_cast<uint8_t>(RecordKind::removed))
        r.damaged();
    return static_cast<RecordKind>(kind);
}

DecodedEntry decodeEntry(std::span<const uint8_t> body, bool withImages, const std::string& file) {
    Reader r(body, file);
    if (r.u8() != static_cast<uint8_t>(RecordKind::entry)) r.damaged();
    DecodedEntry e;
    e.row.id = r.i64();
    e.row.atMs = r.i64();
    e.row.target = r.i64();
    e.row.items = r.i64();
    e.row.what = r.text();
    e.row.action = r.text();
    e.writer = r.text();
    const uint32_t count = r.u32();
    // Each item takes at least 25 bytes: a count beyond what the body can hold is damage.
    if (count > body.size() / 25) r.damaged();
    e.items.reserve(count);
    e.imageAt.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        history::ItemRow item;
        item.entry = e.row.id;
        item.seq = r.i64();
        item.path = r.text();
        item.fold = r.text();
        const uint8_t flags = r.u8();
        // An unknown bit could stand for a field that follows, and reading on would then take that
        // field for the next item.
        if (flags & ~(kTree | kBefore | kAfter)) r.damaged();
        item.tree = (flags & kTree) != 0;
        std::pair<size_t, uint32_t> at{0, 0};
        if (flags & kBefore) {
            const uint32_t n = r.u32();
            // Taken after the length is read, so it is the offset of the first image byte within
            // the body, not within the file. It is noted with or without withImages.
            at = {r.at(), n};
            const auto image = r.take(n);
            item.before = withImages ? std::vector<uint8_t>(image.begin(), image.end())
                                     : std::vector<uint8_t>();
        }
        if (flags & kAfter) item.afterHash = r.u64();
        e.items.push_back(std::move(item));
        e.imageAt.push_back(at);
    }
    r.end();
    return e;
}

// The kind byte is passed over unchecked: the caller must already know that the body is a mark.
std::vector<int64_t> decodeMark(std::span<const uint8_t> body, const std::string& file) {
    Reader r(body, file);
    r.u8();
    const uint32_t count = r.u32();
    // Checked before the vector is made, so a damaged count cannot ask for gigabytes. A body of 29
    // bytes allows 29 / 8 = 3 ids.
    if (count > body.size() / 8) r.damaged();
    std::vector<int64_t> ids(count);
    for (auto& id : ids) id = r.i64();
    r.end();
    return ids;
}

}  // namespace zel::reg::win32hive
