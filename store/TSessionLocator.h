#pragma once
// The session locator: a fixed-width record that names a product, a version or a session.
//
// Text fields hold single-byte characters terminated by the first zero byte; a field that is
// completely filled is not terminated and reads up to its width. The record is always handled as a
// whole: zero-filled on creation, copied byte for byte, cleared to zeros.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/MakerRootKey.h"

namespace zel {

struct TSessionLocator {
    char FileDescription[128] = {};
    char InternalName[32] = {};
    char ProductVersion[16] = {};
    char SessionName[32] = {};
    uint8_t Found = 0;

    void clear() { *this = TSessionLocator{}; }

    // Field readers (up to the first zero byte or the field's width).
    std::string fileDescription() const { return field(FileDescription); }
    std::string internalName() const { return field(InternalName); }
    std::string productVersion() const { return field(ProductVersion); }
    std::string sessionName() const { return field(SessionName); }

    // Field writers: the text is cut so that at most width - 1 characters are stored.
    void setFileDescription(std::string_view text) { store(FileDescription, text); }
    void setInternalName(std::string_view text) { store(InternalName, text); }
    void setProductVersion(std::string_view text) { store(ProductVersion, text); }
    void setSessionName(std::string_view text) { store(SessionName, text); }

    // InternalName without its first three characters (zelQMV gives QMV).
    std::string productKey() const;
    // ProductVersion up to, not including, its last "." (3.1.0.5 gives 3.1.0).
    std::string versionKey() const;
    // kMakerRootKey + "\" + productKey() + "\" + versionKey(); the empty text when either key is
    // empty (the locator names no version key).
    std::string versionKeyPath() const;

    // The level the locator names.
    bool namesProduct() const { return InternalName[0] != 0; }
    bool namesVersion() const { return namesProduct() && ProductVersion[0] != 0; }
    bool namesSession() const { return namesVersion() && SessionName[0] != 0; }

    // Fills a zero-filled locator from the command-line arguments (program name excluded):
    // each argument is trimmed of blanks; arguments after the third are ignored.
    static TSessionLocator fromArguments(const std::vector<std::string>& args);

  private:
    template <size_t N>
    static std::string field(const char (&f)[N]) {
        size_t n = 0;
        while (n < N && f[n] != 0) ++n;
        return std::string(f, n);
    }
    template <size_t N>
    static void store(char (&f)[N], std::string_view text) {
        size_t n = text.size() < N - 1 ? text.size() : N - 1;
        for (size_t i = 0; i < N; ++i) f[i] = i < n ? text[i] : 0;
    }
};

// The text up to, not including, its last "."; the empty text when there is no ".".
std::string VersionKeyOf(std::string_view version);

}  // namespace zel
