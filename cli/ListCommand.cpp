// zelsession list [PRODUCT [VERSION]]: the products, the versions of a product, or the sessions of
// a version, as the explorer lists them (same filters, same defaults). Administrators script over
// it, so it is plain tab-separated text in the registry's enumeration order; and it never writes:
// the explorer's "Default" session for an empty version is left to the explorer.
#include <ostream>

#include "cli/Commands.h"
#include "cli/RegistryAccess.h"
#include "store/MakerRootKey.h"
#include "store/SessionCatalog.h"

namespace zel::cli {

const char* const kListUsage =
    "  zelsession list [PRODUCT [VERSION]]\n"
    "      Lists the client products, the versions of PRODUCT, or the sessions of VERSION,\n"
    "      one per line; sessions tab-separated: \"*\" for the version's default session,\n"
    "      name, address, port, server, comment.\n";

namespace {

int list(const Args& args, std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    if (args.empty()) {
        if (hive)
            for (const auto& p : listProducts(hive)) out << p << "\n";
        return exitOk;
    }
    const std::string productPath = reg::joinPath(kMakerRootKey, args[0]);
    if (!hive || !hive->keyExists(productPath)) {
        err << "zelsession list: no product " << args[0] << "\n";
        return exitRefused;
    }
    if (args.size() == 1) {
        for (const auto& v : listVersions(hive, args[0])) out << v << "\n";
        return exitOk;
    }
    if (!hive->keyExists(versionKeyPath(args[0], args[1]))) {
        err << "zelsession list: no version " << args[1] << " of " << args[0] << "\n";
        return exitRefused;
    }
    for (const auto& s : listSessions(hive, args[0], args[1]))
        out << (s.isDefault ? "*" : " ") << "\t" << s.name << "\t" << s.address << "\t" << s.port
            << "\t" << s.server << "\t" << s.comment << "\n";
    return exitOk;
}

}  // namespace

int runList(const Args& args, std::ostream& out, std::ostream& err) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kListUsage;
            return exitOk;
        }
        if (!a.empty() && a[0] == '-') {
            err << "zelsession list: unknown option " << a << "\n" << kListUsage;
            return exitUsage;
        }
    }
    if (args.size() > 2) {
        err << "zelsession list: too many arguments\n" << kListUsage;
        return exitUsage;
    }
    for (const auto& n : args)
        if (n.empty() || n.find('\\') != std::string::npos) {
            err << "zelsession list: invalid name \"" << n << "\"\n";
            return exitRefused;
        }
    try {
        return list(args, out, err);
    } catch (const std::exception& e) {
        err << "zelsession list: " << e.what() << "\n";
        return exitRefused;
    }
}

}  // namespace zel::cli
