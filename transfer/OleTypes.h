#pragma once
// Small OLE-shaped types of our own for the clipboard and drag-and-drop objects: result codes,
// clipboard format numbers registered by name, format entries, a movable global memory block, a
// stream over memory and the storage medium that carries either.
//
// Contract
// - Result codes keep the numbers OLE consumers know; names are ours (sOk for S_OK, ...).
// - registerClipboardFormat gives the same number for names that are equal without regard to
//   case, from 0xC000 up, for the life of the program; clipboardFormatName gives the name back.
// - GlobalMemory is owned through GlobalHandle (unique_ptr): whoever holds the handle owns the
//   block; lock()/unlock() count like GlobalLock/GlobalUnlock. allocate() gives no handle when
//   the memory cannot be had, and never raises.
// - Streams are shared (std::shared_ptr, the reference count of the interface).
// - StgMedium owns what it carries; releaseStgMedium frees it and leaves a TYMED_NULL medium.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel::ole {

using HResult = int32_t;
using ClipFormat = uint16_t;

constexpr HResult sOk = 0;
constexpr HResult sFalse = 1;
constexpr HResult eNotImpl = static_cast<HResult>(0x80004001u);
constexpr HResult eUnexpected = static_cast<HResult>(0x8000FFFFu);
constexpr HResult eOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult eInvalidArg = static_cast<HResult>(0x80070057u);
constexpr HResult dvEFormatEtc = static_cast<HResult>(0x80040064u);
constexpr HResult oleEAdviseNotSupported = static_cast<HResult>(0x80040003u);
constexpr HResult dragDropSDrop = 0x00040100;
constexpr HResult dragDropSCancel = 0x00040101;
constexpr HResult dragDropSUseDefaultCursors = 0x00040102;

constexpr ClipFormat cfText = 1;

// Storage media (bit set).
enum : uint32_t {
    tymedNull = 0,
    tymedHGlobal = 1,
    tymedFile = 2,
    tymedIStream = 4,
    tymedIStorage = 8,
    tymedGdi = 16,
    tymedMfPict = 32,
    tymedEnhMf = 64,
};
constexpr uint32_t dvAspectContent = 1;
enum : uint32_t { dataDirGet = 1, dataDirSet = 2 };
// Drop effects and key-state bits.
enum : uint32_t { dropEffectNone = 0, dropEffectCopy = 1, dropEffectMove = 2, dropEffectLink = 4 };
enum : uint32_t {
    mkLButton = 0x1,
    mkRButton = 0x2,
    mkShift = 0x4,
    mkControl = 0x8,
    mkMButton = 0x10,
    mkAlt = 0x20,
};
// Flags of GlobalMemory::allocate (recorded, the block is always movable and zeroed).
enum : uint32_t { gmemMoveable = 0x2, gmemZeroInit = 0x40, gmemDdeShare = 0x2000 };

ClipFormat registerClipboardFormat(const std::string& name);
// The registered name, or "" for a number that was never registered.
std::string clipboardFormatName(ClipFormat format);

struct TargetDevice;  // never used by this program: format entries carry no target device

struct FormatEtc {
    ClipFormat cfFormat = 0;
    const TargetDevice* ptd = nullptr;
    uint32_t dwAspect = dvAspectContent;
    int32_t lindex = -1;
    uint32_t tymed = tymedNull;
};

class GlobalMemory;
using GlobalHandle = std::unique_ptr<GlobalMemory>;

class GlobalMemory {
  public:
    // A zero-filled block of size bytes; no handle when it cannot be allocated.
    static GlobalHandle allocate(size_t size, uint32_t flags = gmemMoveable | gmemZeroInit);
    // A block holding a copy of the bytes.
    static GlobalHandle fromBytes(const void* data, size_t size);

    uint8_t* lock() {
        ++locks_;
        return bytes_.data();
    }
    bool unlock() {
        if (locks_ > 0) --locks_;
        return locks_ > 0;
    }
    int lockCount() const { return locks_; }
    size_t size() const { return bytes_.size(); }
    uint32_t flags() const { return flags_; }
    // Read access without locking (tests and the clipboard adapter).
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    GlobalMemory() = default;
    std::vector<uint8_t> bytes_;
    uint32_t flags_ = 0;
    int locks_ = 0;
};

enum class SeekOrigin { set = 0, current = 1, end = 2 };

class IStream {
  public:
    virtual ~IStream() = default;
    // Reads up to size bytes; read gets the count (0 at the end). sOk, or sFalse when fewer bytes
    // than asked were there.
    virtual HResult read(void* buffer, size_t size, size_t* read) = 0;
    virtual HResult write(const void* buffer, size_t size, size_t* written) = 0;
    virtual HResult seek(int64_t move, SeekOrigin origin, uint64_t* newPosition) = 0;
    virtual uint64_t size() const = 0;
};

// IStream over a growable block of memory (CreateStreamOnHGlobal).
class MemoryStream final : public IStream {
  public:
    HResult read(void* buffer, size_t size, size_t* read) override;
    HResult write(const void* buffer, size_t size, size_t* written) override;
    HResult seek(int64_t move, SeekOrigin origin, uint64_t* newPosition) override;
    uint64_t size() const override { return data_.size(); }
    // Everything from the current position to the end.
    std::vector<uint8_t> readAll();

  private:
    std::vector<uint8_t> data_;
    size_t position_ = 0;
};

struct StgMedium {
    uint32_t tymed = tymedNull;
    GlobalHandle hGlobal;
    std::shared_ptr<IStream> stream;
    std::shared_ptr<void> pUnkForRelease;
};

void releaseStgMedium(StgMedium& medium);

}  // namespace zel::ole
