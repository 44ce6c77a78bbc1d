// Export and summary refuse the same faults with the same words; only their usage texts differ.
#include "cli/SessionLookup.h"

#include <ostream>

#include "platform/text/AsciiText.h"
#include "store/MakerRootKey.h"

namespace zel::cli {

bool checkNames(const std::vector<std::string>& names, const char* command, std::ostream& err) {
    for (const auto& n : names)
        if (Trim(n).empty() || n.find('\\') != std::string::npos) {
            err << "zelsession " << command << ": invalid name \"" << n << "\"\n";
            return false;
        }
    return true;
}

std::optional<FoundNames> findNames(const std::shared_ptr<reg::Hive>& hive,
                                    const std::vector<std::string>& names, const char* command,
                                    std::ostream& err) {
    const char* const levels[] = {"product", "version", "session"};
    std::string path(kMakerRootKey);
    std::optional<reg::RegKey> key;
    std::vector<std::string> stored;
    // The bound of 3 keeps levels[i] in range; further names are ignored. For three names the path
    // grows from the root through product and version, then "Sessions", then the session.
    for (size_t i = 0; i < names.size() && i < 3; ++i) {
        if (i == 2) path = reg::joinPath(path, "Sessions");
        path = reg::joinPath(path, names[i]);
        // Emptied first, so that the key of the level above cannot pass for this one when nothing
        // is opened.
        key.reset();
        if (hive) key = reg::RegKey::open(hive, path);
        if (!key) {
            err << "zelsession " << command << ": no " << levels[i] << " " << names[i] << "\n";
            return std::nullopt;
        }
        // Each level below the stored spelling of the one above.
        path = key->path();
        stored.push_back(key->name());
    }
    // Reached without a key only when names is empty, as a missing level has returned above; this
    // case writes nothing to err.
    if (!key) return std::nullopt;
    return FoundNames{std::move(*key), std::move(stored)};
}

}  // namespace zel::cli
