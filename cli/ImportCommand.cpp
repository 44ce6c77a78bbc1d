// zelsession import: reads a whole ".reg" file, refuses it whole when it is malformed or touches
// anything outside the maker's root key (before the registry is even opened), otherwise applies
// it in one transaction and lists what changed. With --ask (mailed attachments) the file may
// touch nothing but sessions: a deletion of a product or a value on the maker's key (which could
// turn on the export of passwords) is refused the same way, before anything is opened. A dry run
// on a machine without a registry file works on a throw-away hive, so that it creates nothing.
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>

#include "cli/Commands.h"
#include "platform/fs/FileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/text/AsciiText.h"
#include "transfer/RegFileImport.h"

namespace zel::cli {

const char* const kImportUsage =
    "  zelsession import FILE [--dry-run | --ask]\n"
    "      Adds the keys and values of the registry file FILE (\"REGEDIT4\" text, or\n"
    "      \"Windows Registry Editor Version 5.00\" text in UTF-16 or UTF-8): keys, deleted\n"
    "      keys [-...], text, dword:, hex: and hex(n): values, deleted values (=-). Only keys\n"
    "      at or below HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc. are accepted; a file\n"
    "      that touches anything else is refused whole. All or nothing. Prints each change;\n"
    "      with --dry-run prints what would change and writes nothing; with --ask prints what\n"
    "      would change and imports only when the answer is yes (the desktop opens mailed\n"
    "      \".reg\" attachments this way); --ask accepts only sessions (keys below\n"
    "      PRODUCT\\VERSION\\Sessions\\NAME) and refuses any other key, value or deletion.\n";

namespace {

// Larger than any backup of a product (ten thousand sessions take about 8 MB as UTF-16).
constexpr size_t kMaxFileSize = 256u * 1024 * 1024;

// A private folder removed with everything in it when the object goes; made only when a dry run
// without a registry file needs a throw-away hive.
class ScratchFolder {
  public:
    ScratchFolder() : path_(platform::createPrivateTempFolder("zelsession")) {}
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::istream* answers = &std::cin;

bool answeredYes(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return false;
    const std::string_view answer = trimLeft(line);
    return !answer.empty() && asciiUpper(answer.front()) == 'Y';
}

}  // namespace

void setImportAnswers(std::istream* in) { answers = in ? in : &std::cin; }

int runImport(const Args& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool dryRun = false;
    bool ask = false;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kImportUsage;
            return exitOk;
        }
        if (a == "--dry-run" || a == "-n") {
            dryRun = true;
        } else if (a == "--ask") {
            ask = true;
        } else if (!a.empty() && a[0] == '-') {
            err << "zelsession import: unknown option \"" << a << "\"\n" << kImportUsage;
            return exitUsage;
        } else if (file.empty()) {
            file = a;
        } else {
            err << "zelsession import: one FILE only (\"" << a << "\" is one too many)\n"
                << kImportUsage;
            return exitUsage;
        }
    }
    if (file.empty()) {
        err << "zelsession import: no FILE given\n" << kImportUsage;
        return exitUsage;
    }
    if (dryRun && ask) {
        err << "zelsession import: --dry-run and --ask exclude each other\n" << kImportUsage;
        return exitUsage;
    }

    std::string bytes;
    std::string error;
    if (!platform::readWholeFile(file, kMaxFileSize, bytes, error)) {
        err << "zelsession: cannot read " << file << ": " << error << "\n";
        return exitRefused;
    }

    std::string registry;
    try {
        // No registry location (no HOME): a clear message below, never a file made elsewhere.
        registry = reg::Hive::defaultPath();
        // Read the whole file first: refused input never opens (or creates) the registry.
        const RegFile parsed = parseRegFile(bytes, MakerRootFileKey());
        // A mailed file may only carry sessions: refused before the registry is opened.
        if (ask) checkSessionFileScope(parsed);
        std::optional<ScratchFolder> scratch;  // outlives the hive opened in it
        std::shared_ptr<reg::Hive> hive;
        if (dryRun && !reg::Hive::locationExists(registry)) {
            hive = reg::Hive::open(scratch.emplace().path() + "/empty.db");
        } else {
            hive = reg::Hive::open(registry);
        }
        if (ask) {
            // Show what the file would change, then apply it only on a yes.
            auto preview = applyRegFile(hive, parsed, true);
            for (const auto& c : preview) out << describeChange(c) << "\n";
            if (preview.empty()) {
                out << "Nothing to change: " << registry << " already holds everything in "
                    << file << ".\n";
                return exitOk;
            }
            out << "Import these " << preview.size() << " change(s) into " << registry
                << "? [y/N] " << std::flush;
            if (!answeredYes(*answers)) {
                out << "\nNothing was imported.\n";
                return exitRefused;
            }
        }
        auto changes = applyRegFile(hive, parsed, dryRun);
        if (ask) out << "\n";
        for (const auto& c : changes) out << describeChange(c) << "\n";
        if (dryRun) {
            out << "Dry run: " << changes.size() << " change(s) would be made to " << registry
                << "; nothing was written.\n";
        } else if (changes.empty()) {
            out << "Nothing to change: " << registry << " already holds everything in " << file
                << ".\n";
        } else {
            out << changes.size() << " change(s) imported from " << file << " into " << registry
                << ".\n";
        }
        return exitOk;
    } catch (const RegFileError& e) {
        err << "zelsession: " << file << ", line " << e.line() << ": " << e.reason()
            << "\nzelsession: nothing was imported.\n";
    } catch (const std::exception& e) {
        err << "zelsession: " << e.what() << "\nzelsession: nothing was imported.\n";
    }
    return exitRefused;
}

}  // namespace zel::cli
