#pragma once
// Whether a text is a date in a short date format such as "M/d/yyyy", "dd.MM.yyyy" or
// "yyyy-MM-dd". Only the order of the day, month and year letters (either case) and the first
// separator character of the format matter; a format without them reads month/day/year with "/".
//
// The text (blanks around it allowed) is two or three groups of 1 to 4 digits joined by the
// separator: three give the date in the format's order; two give day and month in that order in
// `currentYear`. A year of one or two digits lies in the century of `currentYear`. The date must
// exist (1 to 9999, leap years as the Gregorian calendar). Pure, never raises.

#include <string_view>

namespace zel {

bool isValidShortDate(std::string_view text, std::string_view shortDateFormat, int currentYear);

}  // namespace zel
