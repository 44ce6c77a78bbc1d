// zelsession export PRODUCT VERSION SESSION [-o FILE] [--acls]: the registry text of one session
// (the bytes of the GUI's Export; --acls adds the DefaultACLs section, as Copy and drag give it).
// zelsession export PRODUCT [VERSION] -o FILE: a backup of the whole tree below, for import: every
// value as stored, logon values included, in the registry editor's Unicode format, so that an
// import restores the keys and values exactly as they were. The backup holds the scrambled
// passwords, so its file is private (0600). FILE is replaced only when complete; nothing in the
// registry is written. A pipe or a character device named as FILE is written into as a stream.
#include <ostream>

#include "cli/Commands.h"
#include "cli/OutputArgs.h"
#include "cli/ProgressLine.h"
#include "cli/RegistryAccess.h"
#include "cli/SessionLookup.h"
#include "transfer/RegistryBackup.h"
#include "transfer/RegistryExport.h"

namespace zel::cli {

const char* const kExportUsage =
    "  zelsession export PRODUCT VERSION SESSION [-o FILE] [--acls]\n"
    "      Writes the registry text of one session to standard output or FILE; --acls adds\n"
    "      its DefaultACLs section. The session's logon values (User, Password) are written\n"
    "      only when ExportLogonInfo is non-zero.\n"
    "  zelsession export PRODUCT [VERSION] -o FILE\n"
    "      Writes a backup of a whole product or version to FILE, for zelsession import:\n"
    "      every value as stored (\"Windows Registry Editor Version 5.00\", UTF-16). It holds\n"
    "      the logon values, so FILE is made readable by its owner only.\n";

namespace {

int usage(std::ostream& err, const std::string& why) {
    err << "zelsession export: " << why << "\n" << kExportUsage;
    return exitUsage;
}

// "ExportLogonInfo" of the maker's root key, non-zero = true; read without creating anything.
bool exportLogonInfo(const std::shared_ptr<reg::Hive>& hive) {
    auto root = reg::RegKey::open(hive, kMakerRootKey);
    if (!root) return false;
    auto value = root->value("ExportLogonInfo");
    auto number = value ? value->dword() : std::nullopt;
    return number && *number != 0;
}

int exportNames(const std::vector<std::string>& names, const std::string& file, bool haveFile,
                bool acls, std::ostream& out, std::ostream& err);

}  // namespace

int runExport(const Args& args, std::ostream& out, std::ostream& err) {
    bool acls = false;
    const OutputArgs parsed = parseOutputArgs(args, [&acls](const std::string& option) {
        if (option != "--acls") return false;
        acls = true;
        return true;
    });
    if (!parsed.error.empty()) return usage(err, parsed.error);
    if (parsed.help) {
        out << "Usage:\n" << kExportUsage;
        return exitOk;
    }
    const std::vector<std::string>& names = parsed.names;
    const std::string& file = parsed.file;
    const bool haveFile = parsed.haveFile;
    if (names.empty() || names.size() > 3) return usage(err, "give PRODUCT [VERSION [SESSION]]");
    if (names.size() < 3 && !haveFile)
        return usage(err, "a backup of a product or version needs -o FILE");
    if (names.size() < 3 && acls) return usage(err, "--acls applies to one session");

    if (!checkNames(names, "export", err)) return exitRefused;
    try {
        return exportNames(names, file, haveFile, acls, out, err);
    } catch (const std::exception& e) {
        err << "zelsession export: " << e.what() << "\n";
        return exitRefused;
    }
}

namespace {

int exportNames(const std::vector<std::string>& names, const std::string& file, bool haveFile,
                bool acls, std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    const std::optional<FoundNames> found = findNames(hive, names, "export", err);
    if (!found) return exitRefused;
    const reg::RegKey& key = found->key;
    const bool backup = names.size() < 3;
    // A session export carries the logon values only when the user allowed it; a backup always
    // does, and is therefore always private.
    const bool privateFile = backup || exportLogonInfo(hive);
    std::string text;
    if (!backup) {
        text = buildSessionText(hive, privateFile, key.path(), acls);
    } else {
        // On a terminal, a backup that takes longer than half a second shows its progress.
        ProgressLine progress(err, progressTerminal(), "Backing up", 0);
        auto tree = buildBackupText(hive, key.path(), [&](size_t done, size_t total) {
            progress.setTotal(total);
            progress.update(done);
        });
        progress.finish();
        if (!tree) {
            err << "zelsession export: " << key.path() << " disappeared\n";
            return exitRefused;
        }
        text = std::move(*tree);
    }
    if (!haveFile) {
        // A failed write to standard output is reported by the dispatcher.
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return exitOk;
    }
    try {
        writeOutputFile(file, text, privateFile);
    } catch (const FileError& e) {
        err << "zelsession export: " << e.what() << "\n";
        return exitRefused;
    }
    return exitOk;
}

}  // namespace

}  // namespace zel::cli
