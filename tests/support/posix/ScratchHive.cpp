// On POSIX a test's hive is a file in its temporary folder, removed with the folder.
#include "support/TempDir.h"

namespace zeltest {

std::string TempDir::hive(const std::string& name) const {
    return file(name);
}

void removeScratchHives(const std::filesystem::path&) {}

}  // namespace zeltest
