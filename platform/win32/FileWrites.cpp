#include "platform/win32/FileWrites.h"

#include <algorithm>
#include <cstdint>

namespace zel::win32 {

bool writeAll(HANDLE file, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        // WriteFile takes a DWORD count: large buffers go in pieces.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 24));
        DWORD written = 0;
        if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace zel::win32
