/*
 * Gives a test its own folder and cleans up the registry locations tied to it before deleting the
 * folder, with helpers to inspect files.
 */
#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/fs/FileSystem.h"

namespace zeltest {

// The registry locations of one folder (support/posix or support/win32).
void removeScratchHives(const std::filesystem::path& folder);

TempDir::TempDir() : path_(zel::platform::createPrivateTempFolder("zeltest")) {}

TempDir::~TempDir() {
    removeScratchHives(path_);
    // With an error code, a failed removal is not thrown, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

unsigned fileMode(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return 0;
    // The mask drops setuid, setgid and sticky: 04755 becomes 0755.
    return static_cast<unsigned>(status.permissions()) & 0777;
}

}  // namespace zeltest
