// The UTF-8 sequence boundary, shared by every backend.
#include "platform/process/ConsoleText.h"

namespace zel::platform {

size_t wholeUtf8Length(std::string_view bytes) {
    // The last lead byte among the last four: when its sequence needs more bytes than follow it,
    // the text is cut before it.
    const size_t size = bytes.size();
    for (size_t back = 1; back <= 4 && back <= size; ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? size - back : size;
    }
    return size;
}

}  // namespace zel::platform
