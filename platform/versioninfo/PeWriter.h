#pragma once
// Writes a resource-only PE library (no code, one ".rsrc" section): the image library of the
// build and the program-file fixtures of the tests.
//
// Contract: resources are added by type, name and language and written in the order the platform
// expects (named entries first, sorted without regard to case, then numbered ones ascending).
// Adding the same type, name and language twice replaces the data. image() gives the whole file;
// write() stores it and raises std::runtime_error naming the file when that fails.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/versioninfo/PeResources.h"

namespace zel::ver {

class PeWriter {
  public:
    explicit PeWriter(bool pe64 = false) : pe64_(pe64) {}

    static constexpr uint16_t kLangUsEnglish = 0x0409;
    void add(const ResId& type, const ResId& name, std::vector<uint8_t> data,
             uint16_t language = kLangUsEnglish);
    // A version resource (RT_VERSION, name 1).
    void addVersion(const std::vector<uint8_t>& versionBlock) { add(kRtVersion, 1, versionBlock); }

    std::vector<uint8_t> image() const;
    void write(const std::string& path) const;

  private:
    struct Item {
        ResId type, name;
        uint16_t language;
        std::vector<uint8_t> data;
    };
    bool pe64_;
    std::vector<Item> items_;
};

}  // namespace zel::ver
