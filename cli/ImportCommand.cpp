// zelsession import: reads a whole ".reg" file, refuses it whole when it is malformed or touches
// anything outside the maker's root key (before the registry is even opened), otherwise applies
// it in one transaction, as it is read a second time, without keeping the file's operations or
// its changes, and prints a summary per product version (every change with --verbose). The first
// reading only checks: refused input must never open (or create) the registry, and it tells the
// number of sessions for the progress line. With --ask (mailed attachments) the file may
// touch nothing but sessions: a deletion of a product or a value on the maker's key (which could
// turn on the export of passwords) is refused the same way, before anything is opened. A dry run
// on a machine without a registry file works on a throw-away hive, so that it creates nothing.
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>

#include "app/HistorySettings.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "platform/fs/FileSystem.h"
#include "platform/process/Interruption.h"
#include "platform/registry/Registry.h"
#include "platform/text/AsciiText.h"
#include "transfer/RegFileImport.h"

namespace zel::cli {

const char* const kImportUsage =
    "  zelsession import FILE [--dry-run | --ask] [--verbose]\n"
    "      Adds the keys and values of the registry file FILE (\"REGEDIT4\" text, or\n"
    "      \"Windows Registry Editor Version 5.00\" text in UTF-16 or UTF-8): keys, deleted\n"
    "      keys [-...], text, dword:, hex: and hex(n): values, deleted values (=-). Only keys\n"
    "      at or below HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc. are accepted; a file\n"
    "      that touches anything else is refused whole. All or nothing. Prints how many\n"
    "      sessions were added, changed and deleted in each product version; --verbose\n"
    "      prints each change instead. With --dry-run prints what would change and writes\n"
    "      nothing; with --ask prints each session the file touches and imports only when\n"
    "      the answer is yes (the desktop opens mailed \".reg\" attachments this way); --ask\n"
    "      accepts only sessions (keys below PRODUCT\\VERSION\\Sessions\\NAME) and refuses\n"
    "      any other key, value or deletion. On a terminal, a long import shows its progress.\n";

namespace {

struct Interrupted {};

// Larger than any backup of a product (ten thousand sessions take about 8 MB as UTF-16).
constexpr size_t kMaxFileSize = 256u * 1024 * 1024;

// A private folder removed with everything in it when the object goes; made only when a dry run
// without a registry file needs a throw-away hive.
class ScratchFolder {
  public:
    ScratchFolder() : path_(platform::createPrivateTempFolder("zelsession")) {}
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(platform::pathOfText(path_), ec);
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
    bool verbose = false;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << "Usage:\n" << kImportUsage;
            return exitOk;
        }
        if (a == "--dry-run" || a == "-n") {
            dryRun = true;
        } else if (a == "--ask") {
            ask = true;
        } else if (a == "--verbose" || a == "-v") {
            verbose = true;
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
        // Read the whole file first: refused input never opens (or creates) the registry. A
        // mailed file may only carry sessions, checked in the same reading. Nothing is kept but
        // the number of sessions, for the progress line.
        size_t sessions = 0;
        {
            SessionFileScope scope;
            readRegFile(bytes, MakerRootFileKey(), [&](RegFileOperation&& op) {
                if (ask) scope.check(op);
                if ((op.kind == RegFileOperation::Kind::createKey ||
                     op.kind == RegFileOperation::Kind::deleteKey) &&
                    isSessionKey(op.key()))
                    ++sessions;
            });
            if (ask) scope.finish();
        }
        std::optional<ScratchFolder> scratch;  // outlives the hive opened in it
        std::shared_ptr<reg::Hive> hive;
        if (dryRun && !reg::Hive::locationExists(registry)) {
            hive = reg::Hive::open(scratch.emplace().path() + "/empty.db");
        } else {
            hive = reg::Hive::open(registry);
            ApplyHistorySettings(hive);
        }
        // The import reads each page once and writes in key order: a few megabytes of page cache
        // hold the pages its writes come back to (a quarter faster than the store's default)
        // and keep the program's memory near the size of the file.
        hive->setCacheLimit(4096);
        auto printChange = [&out](const RegFileChange& c) { out << describeChange(c) << "\n"; };
        if (ask) {
            // Show what the file would change, then apply it only on a yes.
            ImportSummary preview;
            const size_t count = importRegFileStreaming(hive, bytes, true, [&](const RegFileChange& c) {
                preview.add(c);
                if (verbose) printChange(c);
            });
            if (!verbose)
                for (const auto& line : preview.sessionLines()) out << line << "\n";
            for (const auto& line : preview.lines()) out << line << "\n";
            if (count == 0) {
                out << "Nothing to change: " << registry << " already holds everything in "
                    << file << ".\n";
                return exitOk;
            }
            out << "Import these " << count << " change(s) into " << registry << "? [y/N] "
                << std::flush;
            if (!out) {
                // Nobody saw what the yes would import.
                err << "zelsession: the changes could not be shown; nothing was imported.\n";
                return exitRefused;
            }
            if (!answeredYes(*answers)) {
                out << "\nNothing was imported.\n";
                return exitRefused;
            }
            out << "\n";
        }
        ImportSummary summary;
        size_t done = 0;
        ProgressLine progress(err, progressTerminal(), "Importing", sessions);
        // Ctrl+C or a closed console stops the import between two sessions; the transaction then
        // rolls back whole. Once the last session is read it completes.
        platform::InterruptibleWork work;
        const size_t count = importRegFileStreaming(
            hive, bytes, dryRun,
            [&](const RegFileChange& c) {
                summary.add(c);
                if (verbose) printChange(c);
            },
            [&] {
                if (work.requested()) throw Interrupted();
                progress.update(++done);
            },
            "Import of " + platform::textOfPath(platform::pathOfText(file).filename()));
        progress.finish();
        if (!verbose)
            for (const auto& line : summary.lines()) out << line << "\n";
        if (dryRun) {
            out << "Dry run: " << count << " change(s) would be made to " << registry
                << "; nothing was written.\n";
        } else if (count == 0) {
            out << "Nothing to change: " << registry << " already holds everything in " << file
                << ".\n";
        } else {
            out << count << " change(s) imported from " << file << " into " << registry << ".\n";
        }
        return exitOk;
    } catch (const Interrupted&) {
        err << "\nzelsession: interrupted; nothing was imported.\n";
        return exitInterrupted;
    } catch (const RegFileError& e) {
        err << "zelsession: " << file << ", line " << e.line() << ": " << e.reason()
            << "\nzelsession: nothing was imported.\n";
    } catch (const std::exception& e) {
        err << "zelsession: " << e.what() << "\nzelsession: nothing was imported.\n";
    }
    return exitRefused;
}

}  // namespace zel::cli
