// Plain C++ stand-ins for the few OLE pieces the session data object needs, so that the object
// itself is written and tested exactly as the clipboard and drag protocols expect it, on any
// platform; the Qt adapter translates them for the desktop.
#include "transfer/OleTypes.h"

#include "platform/text/AsciiText.h"

#include <cstring>
#include <map>
#include <new>

namespace zel::ole {

namespace {

// Backs the clipboard and drag objects with ordinary memory: a table of format names and numbers,
// zero-filled blocks, a stream over bytes and the release of a storage medium. Registration fills
// both maps of the table together, so a number leads back to the spelling it was first registered
// with. Blocks answer a failed allocation with an empty handle, which callers have to test before
// use.
struct FormatTable {
    std::map<std::string, ClipFormat> byName;
    std::map<ClipFormat, std::string> names;
    ClipFormat next = 0xC000;
};

FormatTable& formats() {
    static FormatTable table;
    return table;
}

}  // namespace

ClipFormat registerClipboardFormat(const std::string& name) {
    if (name.empty()) return 0;
    auto& t = formats();
    auto key = UpperAscii(name);
    auto it = t.byName.find(key);
    if (it != t.byName.end()) return it->second;
    // The last number given out is 0xFFFE. Stopping here keeps the 16-bit counter from wrapping to
    // 0, which is the answer for failure; names registered earlier are still found above.
    if (t.next == 0xFFFF) return 0;
    ClipFormat id = t.next++;
    t.byName.emplace(key, id);
    t.names.emplace(id, name);
    return id;
}

std::string clipboardFormatName(ClipFormat format) {
    if (format == cfText) return "CF_TEXT";
    auto& t = formats();
    auto it = t.names.find(format);
    return it == t.names.end() ? std::string() : it->second;
}

GlobalHandle GlobalMemory::allocate(size_t size, uint32_t flags) {
    try {
        GlobalHandle h(new GlobalMemory());
        h->bytes_.assign(size, 0);
        h->flags_ = flags;
        return h;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

GlobalHandle GlobalMemory::fromBytes(const void* data, size_t size) {
    auto h = allocate(size, gmemMoveable | gmemZeroInit | gmemDdeShare);
    if (h && size) std::memcpy(h->bytes_.data(), data, size);
    return h;
}

HResult MemoryStream::read(void* buffer, size_t size, size_t* read) {
    // A seek may have left the position past the end, where the unsigned subtraction would wrap.
    // With 10 bytes, position 8 and size 5, n is 2 and the result is sFalse.
    size_t n = position_ < data_.size() ? std::min(size, data_.size() - position_) : 0;
    if (n) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    if (read) *read = n;
    return n == size ? sOk : sFalse;
}

HResult MemoryStream::write(const void* buffer, size_t size, size_t* written) {
    try {
        // Writing past the end fills the gap with zeros: 3 bytes, position 5 and a write of 2 give
        // 7 bytes, with bytes 3 and 4 zero.
        if (position_ + size > data_.size()) data_.resize(position_ + size);
    } catch (const std::bad_alloc&) {
        if (written) *written = 0;
        return eOutOfMemory;
    }
    if (size) std::memcpy(data_.data() + position_, buffer, size);
    position_ += size;
    if (written) *written = size;
    return sOk;
}

HResult MemoryStream::seek(int64_t move, SeekOrigin origin, uint64_t* newPosition) {
    int64_t base = origin == SeekOrigin::set       ? 0
                   : origin == SeekOrigin::current ? static_cast<int64_t>(position_)
                                                   : static_cast<int64_t>(data_.size());
    int64_t target = base + move;
    // A target before the start is refused with the position unchanged; one past the end is
    // accepted.
    if (target < 0) return eInvalidArg;
    position_ = static_cast<size_t>(target);
    if (newPosition) *newPosition = position_;
    return sOk;
}

std::vector<uint8_t> MemoryStream::readAll() {
    std::vector<uint8_t> out;
    if (position_ < data_.size()) out.assign(data_.begin() + position_, data_.end());
    position_ = data_.size();
    return out;
}

void releaseStgMedium(StgMedium& medium) {
    medium.hGlobal.reset();
    medium.stream.reset();
    medium.pUnkForRelease.reset();
    medium.tymed = tymedNull;
}

}  // namespace zel::ole
