// The file behind a FileByteSource on Windows: one read-only handle, read at an offset.
#include <windows.h>

#include <algorithm>

#include "platform/versioninfo/ByteSource.h"
#include "platform/win32/WideText.h"

namespace zel::ver {

// Opens the file once for reading and keeps its handle and size, then serves reads at offsets from
// that one handle. A path that cannot be opened or is no disk file sets neither member, and the
// destructor closes the handle only when ok() holds.
FileByteSource::FileByteSource(const std::string& path) {
    HANDLE h = CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart < 0) {
        CloseHandle(h);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(h);
    size_ = static_cast<uint64_t>(size.QuadPart);
}

FileByteSource::~FileByteSource() {
    if (ok()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileByteSource::readDirect(uint64_t offset, size_t length, uint8_t* out) const {
    size_t done = 0;
    while (done < length) {
        OVERLAPPED at{};
        const uint64_t position = offset + done;
        // The 64-bit position goes in as two halves: 0x100000010 gives Offset 0x10 and OffsetHigh
        // 1.
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        // ReadFile counts in a DWORD, so a request of 40 MiB takes at least three rounds of up to
        // 16 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 24));
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle_), out + done, chunk, &n, &at) || n == 0)
            return false;  // error, or the file shrank meanwhile
        done += n;
    }
    return true;
}

}  // namespace zel::ver
