#pragma once
// Random-access, bounds-checked reading of untrusted bytes (a file or a memory block).
//
// Contract: read() gives exactly the bytes asked for, or false when any of them lies outside
// the source (or the file cannot be read); it never reads past the end and never throws. The
// little-endian helpers give std::nullopt on the same condition. A FileByteSource owns its
// open file and closes it on destruction (one thread at a time: it caches a window of the file);
// a MemoryByteSource does not own its bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zel::ver {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies length bytes from offset into out; false when the range is not wholly inside.
    virtual bool read(uint64_t offset, size_t length, uint8_t* out) const = 0;

    bool contains(uint64_t offset, uint64_t length) const {
        return offset <= size() && length <= size() - offset;
    }
    std::optional<uint16_t> u16(uint64_t offset) const;
    std::optional<uint32_t> u32(uint64_t offset) const;
    std::optional<uint64_t> u64(uint64_t offset) const;
    // length bytes from offset, or nullopt.
    std::optional<std::vector<uint8_t>> bytes(uint64_t offset, size_t length) const;
};

class MemoryByteSource final : public ByteSource {
  public:
    explicit MemoryByteSource(std::span<const uint8_t> data) : data_(data) {}
    uint64_t size() const override { return data_.size(); }
    bool read(uint64_t offset, size_t length, uint8_t* out) const override;

  private:
    std::span<const uint8_t> data_;
};

class FileByteSource final : public ByteSource {
  public:
    // Opens the file read-only; ok() is false when it cannot be opened or is not a regular file.
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool ok() const { return handle_ != -1; }
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, size_t length, uint8_t* out) const override;

  private:
    bool readDirect(uint64_t offset, size_t length, uint8_t* out) const;
    // Headers are read in many small pieces: they are served from one cached window of the file
    // so that a lookup costs a few system calls, not dozens.
    static constexpr size_t kWindow = 4096;
    // The open file: a descriptor on POSIX, a HANDLE on Windows; -1 when none is open.
    intptr_t handle_ = -1;
    uint64_t size_ = 0;
    mutable std::vector<uint8_t> window_;
    mutable uint64_t windowStart_ = 0;
};

}  // namespace zel::ver
