// Written without a locale library so that the rule stays in the core; the box passes the format
// that its toolkit reports for the user's locale.
#include "guardian/ShortDate.h"

#include <array>

#include "guardian/CharClass.h"

namespace zel {

namespace {

// The defaults give month/day/year with a slash. layoutOf replaces the order and the separator
// independently of each other.
struct TDateLayout {
    std::array<char, 3> order{'M', 'D', 'Y'};
    char separator = '/';
};

// Takes D, M and Y in the order of their first appearance, so the repeats in "yyyy-MM-dd" add
// nothing and the result is Y, M, D with a hyphen.
TDateLayout layoutOf(std::string_view format) {
    TDateLayout layout;
    std::array<char, 3> order{};
    int found = 0;
    bool haveSeparator = false;
    for (char c : format) {
        const char u = asciiUpper(c);
        if (u == 'D' || u == 'M' || u == 'Y') {
            bool seen = false;
            for (int i = 0; i < found; ++i) seen = seen || order[size_t(i)] == u;
            if (!seen && found < 3) order[size_t(found++)] = u;
        } else if (!haveSeparator && !isAsciiLetter(c) && !isAsciiDigit(c) && c != ' ') {
            layout.separator = c;
            haveSeparator = true;
        }
    }
    // An incomplete order is dropped whole, but a separator already found stays: "dd.MM" gives M,
    // D, Y with a dot.
    if (found == 3) layout.order = order;
    return layout;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Needs m from 1 to 12, since m - 1 indexes the array; the caller tests the month first.
int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool isValidShortDate(std::string_view text, std::string_view shortDateFormat, int currentYear) {
    const TDateLayout layout = layoutOf(shortDateFormat);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    std::array<int, 3> value{};
    std::array<size_t, 3> digits{};
    int groups = 0;
    // The extra pass at the end of the text closes the last group just as a separator would.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == layout.separator) {
            if (digits[size_t(groups)] == 0) return false;  // an empty group
            ++groups;
            // This return also keeps the index groups below 3 for the characters that follow.
            if (i < text.size() && groups == 3) return false;  // a fourth group follows
            continue;
        }
        // The limit of four digits keeps a group at 9999 or less, so the sum below cannot
        // overflow.
        if (!isAsciiDigit(text[i]) || ++digits[size_t(groups)] > 4) return false;
        value[size_t(groups)] = value[size_t(groups)] * 10 + (text[i] - '0');
    }
    if (groups < 2) return false;

    int day = 0, month = 0, year = currentYear;
    size_t yearDigits = 4;
    int g = 0;
    for (char part : layout.order) {
        // Skipping Y without advancing g keeps the typed groups aligned: with order Y, M, D,
        // "3-15" gives month 3 and day 15.
        if (part == 'Y' && groups == 2) continue;  // day and month only
        const int v = value[size_t(g)];
        if (part == 'D') day = v;
        if (part == 'M') month = v;
        if (part == 'Y') {
            year = v;
            yearDigits = digits[size_t(g)];
        }
        ++g;
    }
    // The digits typed decide, not the value: with currentYear 2025, "24" becomes 2024 but "0024"
    // stays year 24. An omitted year keeps the preset 4 and is not shifted.
    if (yearDigits <= 2) year += currentYear / 100 * 100;
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

}  // namespace zel
