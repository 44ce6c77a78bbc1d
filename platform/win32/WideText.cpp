// The Windows API's wchar_t is the UTF-16 code unit: the conversions are those of
// platform/text, the lossless ones, so that registry names and strings that came from a
// byte-exact registry file come back unchanged.
#include "platform/win32/WideText.h"

#include <windows.h>

#include "platform/text/TextEncodings.h"

namespace zel::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring widen(std::string_view utf8) {
    const std::u16string units = utf8ToUtf16Escaped(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view utf16) {
    return utf16ToUtf8Escaped(
        std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

std::string systemMessage(uint32_t error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n != 0 && buffer) text = narrow(std::wstring_view(buffer, n));
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

}  // namespace zel::win32
