#pragma once
// Small text routines private to the settings store (trimming, ASCII upper case, cutting UTF-8
// text to a number of characters, word booleans). Kept here so that the store does not depend on
// the shared string utilities while those are written; they follow the same rules.
#include <string>
#include <string_view>

namespace zel::initext {

// Removes characters up to and including the blank (control characters too) at both ends.
inline std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Upper-cases ASCII letters only.
inline std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// The first n characters of UTF-8 text (a character is a lead byte with its continuation bytes;
// a cut never splits one).
inline std::string CutCharacters(std::string_view s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == n) return std::string(s.substr(0, i));
        ++count;
    }
    return std::string(s);
}

// True when the trimmed, upper-cased text is YES, Y, ON, TRUE or T.
inline bool TextIsTrue(std::string_view s) {
    std::string t = UpperAscii(Trim(s));
    return t == "YES" || t == "Y" || t == "ON" || t == "TRUE" || t == "T";
}

inline std::string_view BoolText(bool value) {
    return value ? "TRUE" : "FALSE";
}

}  // namespace zel::initext
