/*
 * Filters typed text byte by byte, then trims it; the validity test reruns that cleaning and
 * accepts only text it leaves unchanged, between 1 and 30 bytes long.
 */
#include "store/SessionNameRules.h"

#include "platform/text/AsciiText.h"

namespace zel {

bool isSessionNameCharacter(char32_t c) {
    return c < 128 && c != U'/' && c != U'\\';
}

std::string typedSessionName(std::string_view text) {
    std::string name;
    for (char c : text)
        if (isSessionNameCharacter(static_cast<unsigned char>(c))) name += c;
    return std::string(trimmed(name));
}

bool isTypedSessionName(std::string_view text) {
    return !text.empty() && text.size() <= kMaxSessionNameLength && typedSessionName(text) == text;
}

}  // namespace zel
