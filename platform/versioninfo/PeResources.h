#pragma once
// The resource tree of a PE file (32- or 64-bit): type -> name -> language -> data.
//
// Contract: open() gives std::nullopt unless the source is a PE image with a resource directory
// inside one of its sections. Lookups never read outside the source: a malformed directory,
// an entry pointing outside its section or a loop in the tree ends the lookup with std::nullopt.
// The object keeps a reference to the source; the source must outlive it. Names compare without
// regard to case (as the system's resource functions do).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/versioninfo/ByteSource.h"

namespace zel::ver {

inline constexpr uint16_t kRtBitmap = 2;
inline constexpr uint16_t kRtVersion = 16;

// A resource type or name: a number or a text.
struct ResId {
    std::variant<uint16_t, std::string> value;
    ResId(uint16_t id) : value(id) {}  // NOLINT: numbers convert as on the platform
    ResId(std::string name) : value(std::move(name)) {}
    ResId(const char* name) : value(std::string(name)) {}
    bool isNumber() const { return value.index() == 0; }
    uint16_t number() const { return std::get<0>(value); }
    const std::string& name() const { return std::get<1>(value); }
};

class PeResources {
  public:
    static std::optional<PeResources> open(const ByteSource& source);

    bool is64() const { return is64_; }
    // The data of the resource (first language when several), or std::nullopt.
    std::optional<std::vector<uint8_t>> find(const ResId& type, const ResId& name) const;
    // The data of the first resource of that type (first name, first language).
    std::optional<std::vector<uint8_t>> findFirst(const ResId& type) const;
    // The names of the resources of a type, in directory order.
    std::vector<ResId> names(const ResId& type) const;

    // Largest resource this reader hands out (bytes); bigger entries count as malformed.
    static constexpr uint32_t kMaxResourceSize = 64u << 20;

  private:
    struct Section {
        uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
    };
    struct Entry {
        ResId id;
        bool isDirectory;
        uint32_t offset;  // relative to the directory root
    };
    PeResources(const ByteSource& s) : src_(&s) {}
    std::optional<uint64_t> rvaToOffset(uint32_t rva, uint32_t length) const;
    std::optional<std::vector<Entry>> directory(uint32_t offset) const;
    std::optional<Entry> lookup(uint32_t directoryOffset, const ResId& id) const;
    std::optional<std::vector<uint8_t>> leaf(const Entry& nameEntry) const;

    const ByteSource* src_;
    bool is64_ = false;
    std::vector<Section> sections_;
    uint64_t rootOffset_ = 0;  // file offset of the root directory
    uint64_t rootLimit_ = 0;   // end of the raw data of the section that holds it
};

}  // namespace zel::ver
