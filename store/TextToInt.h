#pragma once
// The standard text-to-integer conversion of the Guardian rules: leading blanks are skipped, an
// optional "+" or "-" follows, then either decimal digits or "$" and hexadecimal digits (either
// case). Nothing may follow the digits, not even a blank.
//
// The result is a 32-bit signed number. Text that does not have this form, or whose value lies
// outside -2147483648 to 2147483647 (in either notation), does not convert: textToInt gives no
// value and textToIntDef gives the default. Nothing raises.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zel {

std::optional<int32_t> textToInt(std::string_view text);

inline int32_t textToIntDef(std::string_view text, int32_t defaultValue) {
    return textToInt(text).value_or(defaultValue);
}

}  // namespace zel
