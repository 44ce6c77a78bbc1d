#pragma once
// Writing a whole buffer to an open file handle, shared by the Win32 file layers.
//
// Contract: WriteFile in chunks of at most 16 MiB until every byte is written; false at the first
// failed or empty write (GetLastError() tells why). The handle is not flushed or closed.
#include <windows.h>

#include <cstddef>

namespace zel::win32 {

bool writeAll(HANDLE file, const void* data, size_t size);

}  // namespace zel::win32
