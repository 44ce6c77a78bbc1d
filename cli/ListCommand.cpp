// zelsession list [PRODUCT [VERSION]]: the products, the versions of a product, or the sessions of
// a version, as the explorer lists them (same filters, same defaults). Administrators script over
// it, so it is plain tab-separated text in the registry's enumeration order; and it never writes:
// the explorer's "Default" session for an empty version is left to the explorer. `--find` uses the
// explorer filter box's rule (TSessionFilter), so both find the same sessions.
#include <optional>
#include <ostream>

#include "cli/Commands.h"
#include "cli/RegistryAccess.h"
#include "store/MakerRootKey.h"
#include "store/SessionCatalog.h"
#include "store/SessionFilter.h"

namespace zel::cli {

const char* const kListUsage =
    "  zelsession list [PRODUCT [VERSION]]\n"
    "      Lists the client products, the versions of PRODUCT, or the sessions of VERSION,\n"
    "      one per line; sessions tab-separated: \"*\" for the version's default session,\n"
    "      name, address, port, server, comment.\n"
    "  zelsession list --find TEXT [PRODUCT [VERSION]]\n"
    "      Lists the sessions of every product and version (or of PRODUCT, or of VERSION) in\n"
    "      whose name, address, port, server or comment TEXT occurs, case ignored, one per\n"
    "      line: product, version and session, tab-separated. Exit status 1 when none does.\n";

namespace {

// Each name narrows the listing by one level: none gives products, one gives versions, two give
// sessions. A name is checked against the registry before the level below it is read, so a
// mistyped one ends in a message and not in an empty listing.
int list(const Args& args, std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    if (args.empty()) {
        // Without names, a missing registry file gives an empty listing and still succeeds; once a
        // product is named, the same missing file is an error, and the null test there guards the
        // later uses of hive.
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
    // Five separators are written even when fields are empty, so columns keep their place for
    // scripts: a default session "Main" at "h1", port 23, gives "*", "Main", "h1", "23", then
    // server and comment.
    for (const auto& s : listSessions(hive, args[0], args[1]))
        out << (s.isDefault ? "*" : " ") << "\t" << s.name << "\t" << s.address() << "\t"
            << s.port() << "\t" << s.server() << "\t" << s.comment() << "\n";
    return exitOk;
}

// Every session of the products and versions in scope that the filter finds.
int find(const TSessionFilter& filter, const Args& args, std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    if (!args.empty()) {
        if (!hive || !hive->keyExists(reg::joinPath(kMakerRootKey, args[0]))) {
            err << "zelsession list: no product " << args[0] << "\n";
            return exitRefused;
        }
        if (args.size() == 2 && !hive->keyExists(versionKeyPath(args[0], args[1]))) {
            err << "zelsession list: no version " << args[1] << " of " << args[0] << "\n";
            return exitRefused;
        }
    }
    size_t found = 0;
    if (hive) {
        // The read transaction stays open to the end of the block, around the name look-ups and
        // the nested listings. The existence checks above ran before it began; if a key has gone
        // since, stored falls back to the typed name.
        reg::Hive::ReadTransaction snapshot(*hive);
        // Names given on the command line are printed as the registry spells them.
        auto stored = [&](const std::string& path) {
            auto key = reg::RegKey::open(hive, path);
            return key ? key->name() : reg::splitPath(path).back();
        };
        const auto products =
            args.empty() ? listProducts(hive)
                         : std::vector<std::string>{stored(reg::joinPath(kMakerRootKey, args[0]))};
        for (const auto& product : products) {
            // product already has the registry's spelling here, so only a given version still
            // needs looking up.
            const auto versions =
                args.size() == 2
                    ? std::vector<std::string>{stored(versionKeyPath(product, args[1]))}
                    : listVersions(hive, product);
            for (const auto& version : versions)
                for (const auto& s : listSessions(hive, product, version))
                    if (filter.matches(s)) {
                        out << product << "\t" << version << "\t" << s.name << "\n";
                        ++found;
                    }
        }
    }
    // A missing registry file also ends here with found at 0, so a search without names fails
    // where the plain product listing would succeed with no output.
    if (found == 0) {
        err << "zelsession list: no session matches \"" << filter.text() << "\"\n";
        return exitRefused;
    }
    return exitOk;
}

}  // namespace

int runList(const Args& allArgs, std::ostream& out, std::ostream& err) {
    Args args;
    std::optional<std::string> findText;
    for (size_t i = 0; i < allArgs.size(); ++i) {
        const auto& a = allArgs[i];
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kListUsage;
            return exitOk;
        }
        if (a == "--find") {
            // The argument after --find is taken as the text whatever it looks like: "--find
            // --help" searches for "--help". A second --find, one at the end of the line, or an
            // empty text is refused.
            if (findText || i + 1 == allArgs.size() || allArgs[i + 1].empty()) {
                err << "zelsession list: --find needs one text to look for\n" << kListUsage;
                return exitUsage;
            }
            findText = allArgs[++i];
            continue;
        }
        if (!a.empty() && a[0] == '-') {
            err << "zelsession list: unknown option " << a << "\n" << kListUsage;
            return exitUsage;
        }
        args.push_back(a);
    }
    if (args.size() > 2) {
        err << "zelsession list: too many arguments\n" << kListUsage;
        return exitUsage;
    }
    // Names become parts of a key path, where a backslash separates levels, so "A\B" as PRODUCT
    // would reach a key one level too deep. Empty arguments get this far because the option test
    // above lets them through as names.
    for (const auto& n : args)
        if (n.empty() || n.find('\\') != std::string::npos) {
            err << "zelsession list: invalid name \"" << n << "\"\n";
            return exitRefused;
        }
    // An exception from opening or reading the registry becomes a message and exitRefused; lines
    // already written to out stay there.
    try {
        if (findText) return find(TSessionFilter(*findText), args, out, err);
        return list(args, out, err);
    } catch (const std::exception& e) {
        err << "zelsession list: " << e.what() << "\n";
        return exitRefused;
    }
}

}  // namespace zel::cli
