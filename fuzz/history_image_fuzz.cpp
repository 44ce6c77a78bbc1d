// Key images are read back from the hive file, which another program can write: every damaged
// image must be refused without reading outside it, and one that reads must read the same twice.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "store/history/KeyImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zel::history::Image image(data, data + size);
    try {
        const auto tree = zel::history::decodeTreeImage(image);
        const auto again = zel::history::decodeTreeImage(image);
        if (again.keys.size() != tree.keys.size()) std::abort();
    } catch (const std::runtime_error&) {
    }
    try {
        zel::history::decodeValuesImage(image);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
