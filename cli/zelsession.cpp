// Dispatch of zelsession: one table row per subcommand, so that adding one is a new file and a
// new row. Help goes to standard output when asked for, to standard error with status 2 when the
// command line is wrong.
#include <ostream>
#include <string>
#include <string_view>

#include "app/OwnVersion.h"
#include "cli/Commands.h"
#include "platform/registry/RegistryLocation.h"

namespace zel::cli {

namespace {

struct Command {
    std::string_view name;
    int (*run)(const Args&, std::ostream&, std::ostream&);
    const char* usage;
};

const Command kCommands[] = {
    {"import", runImport, kImportUsage},
    {"list", runList, kListUsage},
    {"export", runExport, kExportUsage},
    {"summary", runSummary, kSummaryUsage},
    {"history", runHistory, kHistoryUsage},
    {"undo", runUndo, kUndoUsage},
    {"restore", runRestore, kRestoreUsage},
};

void printHelp(std::ostream& s) {
    s << "Usage: zelsession COMMAND [ARGUMENTS]\n"
         "\n"
         "Deploys and collects the connection sessions of the ZEL client applications, kept in\n"
         "the registry below HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\n"
      << reg::registryLocationHelp()
      << "\n"
         "Commands:\n";
    for (const auto& c : kCommands) s << c.usage;
    s << "\n"
         "  zelsession --help          shows this text; zelsession COMMAND --help shows one.\n"
         "  zelsession --version       shows the program's version.\n"
         "\n"
         "Exit status: 0 success; 1 the input was refused, there was nothing to undo or the\n"
         "registry failed (the reason on standard error, nothing changed), or standard output\n"
         "could not be written (an import is made all the same; only its report is\n"
         "incomplete); 2 the command line is wrong; 130 an import was stopped by Ctrl+C or the\n"
         "like (nothing changed).\n";
}

int dispatch(const Args& args, std::ostream& out, std::ostream& err, std::string& who) {
    if (args.empty()) {
        printHelp(err);
        return exitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(out);
        return exitOk;
    }
    if (args[0] == "--version") {
        const TSessionLocator built = BuiltVersionInfo();
        out << "zelsession (" << built.fileDescription() << ") " << built.productVersion() << "\n";
        return exitOk;
    }
    for (const auto& c : kCommands) {
        if (args[0] != c.name) continue;
        who += " ";
        who += c.name;
        return c.run(Args(args.begin() + 1, args.end()), out, err);
    }
    err << "zelsession: unknown command \"" << args[0] << "\"\n\n";
    printHelp(err);
    return exitUsage;
}

}  // namespace

int zelsessionMain(const Args& args, std::ostream& out, std::ostream& err) {
    std::string who = "zelsession";
    int status = dispatch(args, out, err, who);
    // Standard output is buffered: a full disk or a pipe whose reader has gone shows only here.
    // A listing or an export cut short must not pass for a whole one.
    out.flush();
    if (!out) {
        err << who << ": cannot write to standard output: the output is incomplete\n";
        if (status == exitOk) status = exitRefused;
    }
    return status;
}

}  // namespace zel::cli
