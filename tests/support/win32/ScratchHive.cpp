// On Windows a test's hive is a key of the real registry, below "Software\ZEL Tests" of
// HKEY_CURRENT_USER and named after the test's temporary folder; it goes with the folder.
#include <windows.h>

#include "platform/win32/WideText.h"
#include "support/TempDir.h"

namespace zeltest {

namespace {

const std::string kTests = "Software\\ZEL Tests";

std::string scratchKey(const std::filesystem::path& folder) {
    return kTests + "\\" + folder.filename().string();
}

}  // namespace

std::string TempDir::hive(const std::string& name) const {
    return "HKEY_CURRENT_USER\\" + scratchKey(path_) + "\\" + name;
}

void removeScratchHives(const std::filesystem::path& folder) {
    RegDeleteTreeW(HKEY_CURRENT_USER, zel::win32::widen(scratchKey(folder)).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, zel::win32::widen(scratchKey(folder)).c_str());
}

}  // namespace zeltest
