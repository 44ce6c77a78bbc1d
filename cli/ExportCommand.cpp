// One command for both sizes of export: three names give one session (the bytes of the GUI's
// Export), one or two names give a backup of the tree below them. Key lines carry the registry's
// own spelling of every name, so that an import restores the keys exactly as they were.
#include "cli/ExportCommand.h"

#include <ostream>

#include "transfer/RegistryExport.h"
#include "transfer/TZelExportLogon.h"

namespace zel::cli {

const char* const kExportUsage =
    "  zelsession export PRODUCT VERSION SESSION [-o FILE] [--acls]\n"
    "      Writes the registry text of one session to standard output or FILE; --acls adds\n"
    "      its DefaultACLs section.\n"
    "  zelsession export PRODUCT [VERSION] -o FILE\n"
    "      Writes a backup of a whole product or version to FILE, for zelsession import.\n"
    "  Logon values (User, Password) are written only when ExportLogonInfo is non-zero.\n";

namespace {

int usage(std::ostream& err, const std::string& why) {
    err << "zelsession export: " << why << "\n" << kExportUsage;
    return 2;
}

}  // namespace

int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const std::shared_ptr<reg::Hive>& hive) {
    std::vector<std::string> names;
    std::string file;
    bool haveFile = false, acls = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--output") {
            if (haveFile) return usage(err, "-o given twice");
            if (i + 1 >= args.size() || args[i + 1].empty()) return usage(err, "-o needs a file");
            file = args[++i];
            haveFile = true;
        } else if (a == "--acls") {
            acls = true;
        } else if (a == "--") {
            names.insert(names.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (!a.empty() && a[0] == '-') {
            return usage(err, "unknown option " + a);
        } else {
            names.push_back(a);
        }
    }
    if (names.empty() || names.size() > 3) return usage(err, "give PRODUCT [VERSION [SESSION]]");
    if (names.size() < 3 && !haveFile)
        return usage(err, "a backup of a product or version needs -o FILE");
    if (names.size() < 3 && acls) return usage(err, "--acls applies to one session");

    for (const auto& n : names)
        if (n.empty() || n.find('\\') != std::string::npos) {
            err << "zelsession export: invalid name \"" << n << "\"\n";
            return 1;
        }
    // The product, the version, then the session below the version's "Sessions" key.
    std::string path = kMakerRootKey;
    const char* const levels[] = {"product", "version", "session"};
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == 2) path = reg::joinPath(path, "Sessions");
        path = reg::joinPath(path, names[i]);
        if (!hive->keyExists(path)) {
            err << "zelsession export: no " << levels[i] << " " << names[i] << "\n";
            return 1;
        }
    }
    const bool logon = TZelExportLogon::readExportLogonInfo(hive);
    auto key = reg::RegKey::open(hive, path);
    if (!key) {
        err << "zelsession export: " << path << " disappeared\n";
        return 1;
    }
    std::string text;
    if (names.size() == 3) {
        text = buildSessionText(hive, logon, key->path(), acls);
    } else {
        auto tree = buildTreeText(hive, logon, key->path());
        if (!tree) {
            err << "zelsession export: " << path << " disappeared\n";
            return 1;
        }
        text = std::move(*tree);
    }
    if (!haveFile) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        return out ? 0 : 1;
    }
    try {
        writeFileReplacing(file, text);
    } catch (const FileError& e) {
        err << "zelsession export: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace zel::cli
