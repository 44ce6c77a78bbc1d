#pragma once
// The core holds text as UTF-8 in std::string and std::string_view; the windows need QString.
// Bytes that are not well-formed UTF-8 become replacement characters, as QString::fromUtf8 does.
#include <QString>
#include <string_view>

namespace zel {

inline QString utf8ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace zel
