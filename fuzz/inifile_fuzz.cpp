// Context files are written by us but lie in the user's cache folder, so anything may be in them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto f = zel::IniFile::fromText(text);
    for (const auto& s : f.sectionNames())
        for (const auto& k : f.keyNames(s)) (void)f.readInteger(s, k, 0);
    f.writeInteger("ZEL Session Manager", "Top", 1);
    auto again = zel::IniFile::fromText(f.text());
    if (again.readInteger("ZEL Session Manager", "Top", 0) != 1) __builtin_trap();
    return 0;
}
