// Administrators script over this listing, so it is plain tab-separated text in the registry's
// enumeration order, and it never writes: the explorer's "Default" session for an empty version
// is left to the explorer.
#include "cli/ListCommand.h"

#include <ostream>

#include "transfer/RegistryExport.h"
#include "transfer/SessionCatalog.h"

namespace zel::cli {

const char* const kListUsage =
    "  zelsession list [PRODUCT [VERSION]]\n"
    "      Lists the client products, the versions of PRODUCT, or the sessions of VERSION\n"
    "      (tab-separated: * for the default session, name, address, port, server, comment).\n";

int listCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::shared_ptr<reg::Hive>& hive) {
    for (const auto& a : args)
        if (!a.empty() && a[0] == '-') {
            err << "zelsession list: unknown option " << a << "\n" << kListUsage;
            return 2;
        }
    if (args.size() > 2) {
        err << "zelsession list: too many arguments\n" << kListUsage;
        return 2;
    }
    for (const auto& n : args)
        if (n.empty() || n.find('\\') != std::string::npos) {
            err << "zelsession list: invalid name \"" << n << "\"\n";
            return 1;
        }
    if (args.empty()) {
        for (const auto& p : listProducts(hive)) out << p << "\n";
        return 0;
    }
    const std::string productPath = reg::joinPath(kMakerRootKey, args[0]);
    if (!hive->keyExists(productPath)) {
        err << "zelsession list: no product " << args[0] << "\n";
        return 1;
    }
    if (args.size() == 1) {
        for (const auto& v : listVersions(hive, args[0])) out << v << "\n";
        return 0;
    }
    if (!hive->keyExists(reg::joinPath(productPath, args[1]))) {
        err << "zelsession list: no version " << args[1] << " of " << args[0] << "\n";
        return 1;
    }
    for (const auto& s : listSessions(hive, args[0], args[1]))
        out << (s.isDefault ? "*" : " ") << "\t" << s.name << "\t" << s.address << "\t" << s.port
            << "\t" << s.server << "\t" << s.comment << "\n";
    return 0;
}

}  // namespace zel::cli
