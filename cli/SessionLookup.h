#pragma once
// PRODUCT [VERSION [SESSION]] as the commands that read one product, version or session take
// them (export, summary): the names checked, then found in the registry without regard to case.
// Each fault is one line on `err` headed "zelsession COMMAND: ", and nothing is created.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel::cli {

// False, with `invalid name "N"`, when a name is blank or holds a backslash (it would name a
// key of another level).
bool checkNames(const std::vector<std::string>& names, const char* command, std::ostream& err);

// The key the names lead to, with each level's name as the registry spells it.
struct FoundNames {
    reg::RegKey key;
    std::vector<std::string> stored;
};

// The product below the maker's root key, the version below the product, the session below the
// version's "Sessions" key; names holds one to three names. When a level is missing, or there is
// no registry (hive null): nothing, and "no product N" (version, session) for the first level
// that is missing.
std::optional<FoundNames> findNames(const std::shared_ptr<reg::Hive>& hive,
                                    const std::vector<std::string>& names, const char* command,
                                    std::ostream& err);

}  // namespace zel::cli
