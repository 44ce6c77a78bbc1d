// The file behind a FileByteSource on POSIX: one read-only descriptor, read with pread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/versioninfo/ByteSource.h"

namespace zel::ver {

FileByteSource::FileByteSource(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return;
    }
    handle_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
}

FileByteSource::~FileByteSource() {
    if (ok()) ::close(static_cast<int>(handle_));
}

bool FileByteSource::readDirect(uint64_t offset, size_t length, uint8_t* out) const {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(static_cast<int>(handle_), out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // error, or the file shrank meanwhile
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace zel::ver
