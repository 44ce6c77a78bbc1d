// The version resource is what marks a file as one of the maker's clients, so it is read from
// untrusted files: the platform reader checks every length, and this layer only cuts the texts
// to the locator's field widths.
#include "app/VersionInfo.h"

#include "platform/versioninfo/VersionResource.h"

namespace zel {

namespace {

// At most `limit` bytes of UTF-8 text, never ending inside a character.
std::string cutUtf8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

bool ReadVersionInfo(const std::string& path, TSessionLocator& locator) {
    auto res = ver::ReadVersionResource(path);
    if (!res) return false;
    if (auto v = res->query("FileDescription")) locator.setFileDescription(cutUtf8(*v, 127));
    if (auto v = res->query("InternalName")) locator.setInternalName(cutUtf8(*v, 31));
    if (auto v = res->query("ProductVersion")) locator.setProductVersion(cutUtf8(*v, 15));
    return true;
}

std::string VersionTextOf(uint32_t ms, uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFF) + std::to_string(ls >> 16);
}

std::string FileVersionText(const std::string& path) {
    auto res = ver::ReadVersionResource(path);
    if (!res || !res->fixed) return std::string();
    return VersionTextOf(res->fixed->productVersionMS, res->fixed->productVersionLS);
}

}  // namespace zel
