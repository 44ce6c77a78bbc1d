// Every structure of a program file is read through these checks, so that a truncated or hostile
// file ends the lookup instead of reading out of bounds.
#include "platform/versioninfo/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace zel::ver {

std::optional<uint16_t> ByteSource::u16(uint64_t offset) const {
    uint8_t b[2];
    if (!read(offset, 2, b)) return std::nullopt;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

std::optional<uint32_t> ByteSource::u32(uint64_t offset) const {
    uint8_t b[4];
    if (!read(offset, 4, b)) return std::nullopt;
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

std::optional<uint64_t> ByteSource::u64(uint64_t offset) const {
    auto lo = u32(offset);
    auto hi = u32(offset + 4);
    if (!lo || !hi || offset + 4 < offset) return std::nullopt;
    return static_cast<uint64_t>(*lo) | (static_cast<uint64_t>(*hi) << 32);
}

std::optional<std::vector<uint8_t>> ByteSource::bytes(uint64_t offset, size_t length) const {
    if (!contains(offset, length)) return std::nullopt;
    std::vector<uint8_t> out(length);
    if (length != 0 && !read(offset, length, out.data())) return std::nullopt;
    return out;
}

bool MemoryByteSource::read(uint64_t offset, size_t length, uint8_t* out) const {
    if (!contains(offset, length)) return false;
    if (length != 0) std::memcpy(out, data_.data() + offset, length);
    return true;
}

bool FileByteSource::read(uint64_t offset, size_t length, uint8_t* out) const {
    if (!ok() || !contains(offset, length)) return false;
    if (length == 0) return true;
    if (length <= kWindow) {
        if (offset < windowStart_ || offset + length > windowStart_ + window_.size()) {
            // Load the window that starts at the aligned block holding offset (or just before
            // it, so that the whole range fits).
            uint64_t start = offset / kWindow * kWindow;
            if (offset + length > start + kWindow) start = offset;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - start));
            window_.resize(n);
            windowStart_ = start;
            if (!readDirect(start, n, window_.data())) {
                window_.clear();
                return false;
            }
        }
        std::memcpy(out, window_.data() + (offset - windowStart_), length);
        return true;
    }
    return readDirect(offset, length, out);
}

}  // namespace zel::ver
