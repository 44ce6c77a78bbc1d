#pragma once
// Expected summary texts written in the notation of the printed layout: ">" stands for a tab,
// "|" for a line end (CR LF), and a newline of the source is left out; the rest is literal.
#include <string>
#include <string_view>

namespace zeltest {

inline std::string layout(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '>') out += '\t';
        else if (c == '|') out += "\r\n";
        else if (c != '\n') out += c;
    }
    return out;
}

// A caption padded with blanks to the 50 characters of a summary column.
inline std::string col(std::string text) {
    if (text.size() < 50) text.resize(50, ' ');
    return text;
}

}  // namespace zeltest
