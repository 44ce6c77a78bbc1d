// The Guardian form is the shared decimal rule plus one notation: "$" after the sign introduces
// hexadecimal digits. Hexadecimal values above $7FFFFFFF are refused rather than wrapped to
// negative numbers, so "$FFFFFFFF" can never pass a range check as -1.
#include "store/TextToInt.h"

#include "platform/text/AsciiText.h"

namespace zel {

std::optional<int32_t> textToInt(std::string_view text) {
    bool negative = false;
    std::string_view rest = splitSign(text, negative);
    if (!rest.empty() && rest.front() == '$') return int32FromDigits(rest.substr(1), negative, 16);
    return int32FromDigits(rest, negative, 10);
}

}  // namespace zel
