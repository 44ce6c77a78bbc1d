#pragma once
// zelsession list [PRODUCT [VERSION]]: the products, the versions of a product, or the sessions of
// a version, as the explorer lists them (same filters, same defaults; nothing is created).
//
// Output: one line per entry. Sessions are tab-separated: "*" for the version's default session
// (else " "), name, address, port, server, comment. Exit status: 0 listed; 1 the product or
// version does not exist (reason on err); 2 usage error.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel::cli {

int listCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::shared_ptr<reg::Hive>& hive);
extern const char* const kListUsage;

}  // namespace zel::cli
