#pragma once
// Subcommands of zelsession. Each takes the arguments after its own name, writes its normal
// output to `out` and its diagnostics to `err`, and returns the exit status. None raises: every
// failure becomes a message on `err` and a status.
#include <iosfwd>
#include <istream>
#include <string>
#include <vector>

namespace zel::platform {
struct TMemoryStatus;
}

namespace zel::cli {

using Args = std::vector<std::string>;

enum ExitStatus : int {
    exitOk = 0,
    exitRefused = 1,  // the input was refused or the registry failed; nothing was changed
    exitUsage = 2,    // the command line itself is wrong
    exitInterrupted = 130,  // Ctrl+C or the like stopped it; nothing was changed
};

// The whole program: argv[1..] in, exit status out. When `out` fails (a full disk, a pipe whose
// reader has gone) the command's status becomes exitRefused unless it was already a failure, and
// a message says so on `err`.
int zelsessionMain(const Args& args, std::ostream& out, std::ostream& err);

// zelsession import FILE [--dry-run | --ask]
int runImport(const Args& args, std::ostream& out, std::ostream& err);
// Where `import --ask` reads its answer (standard input unless a test sets another stream).
void setImportAnswers(std::istream* in);
extern const char* const kImportUsage;

// zelsession list [PRODUCT [VERSION]]
int runList(const Args& args, std::ostream& out, std::ostream& err);
extern const char* const kListUsage;

// zelsession export PRODUCT VERSION SESSION [-o FILE] [--acls] | PRODUCT [VERSION] -o FILE
int runExport(const Args& args, std::ostream& out, std::ostream& err);
extern const char* const kExportUsage;

// zelsession summary PRODUCT VERSION SESSION [-o FILE]
int runSummary(const Args& args, std::ostream& out, std::ostream& err);
// Where `summary` reads the machine's memory status (the machine unless a test sets another).
void setSummaryMemorySource(platform::TMemoryStatus (*source)());
extern const char* const kSummaryUsage;

// zelsession history [PRODUCT [VERSION [SESSION]]] [--json]
int runHistory(const Args& args, std::ostream& out, std::ostream& err);
extern const char* const kHistoryUsage;

// zelsession undo [ID] [--dry-run] [--force]
int runUndo(const Args& args, std::ostream& out, std::ostream& err);
extern const char* const kUndoUsage;

// zelsession restore PRODUCT VERSION SESSION [--as NEW] [--at ID]
int runRestore(const Args& args, std::ostream& out, std::ostream& err);
extern const char* const kRestoreUsage;

}  // namespace zel::cli
