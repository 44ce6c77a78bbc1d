// Fuzz target of the registry text reader: any bytes must either parse or raise RegFileError
// with a line inside the input; a file accepted under the maker's root holds no key outside it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/RegFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : bytes) lines += (c == '\n' || c == '\r') ? 1 : 0;
    static const std::string makerRoot = zel::MakerRootFileKey();
    for (std::string_view root : {std::string_view(), std::string_view(makerRoot)}) {
        try {
            zel::RegFile file = zel::parseRegFile(bytes, root);
            for (const auto& op : file.operations) {
                if (op.line < 2 || !op.keyPath || op.key().empty()) std::abort();
                if (!root.empty() && !zel::regKeyIsWithin(op.key(), root)) std::abort();
            }
        } catch (const zel::RegFileError& e) {
            // UTF-16 input has half as many bytes per line; the bound stays valid.
            if (e.line() < 1 || e.line() > lines) std::abort();
        }
    }
    return 0;
}
