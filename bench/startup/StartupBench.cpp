// zel_startup_bench: how long zelConfig takes to show and paint its main window, against a bare Qt
// window of the same Qt, as a user sees it on an X server. Both programs start alternately, each
// in a fresh home and cache, on the bench's own Xvfb; the times come from the X server's events
// (the window's MapNotify and the DAMAGE reports of its paints), not from the programs.
//
// Scenarios: "sample", zelConfig without arguments on the registry made from samples/demo.reg;
// "10000", zelConfig opened at QMV 3.1.0 holding 10,000 sessions. Run with --help for options.
#include <sys/stat.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bench/SessionHive.h"
#include "bench/startup/ChildProcess.h"
#include "bench/startup/WindowWatch.h"
#include "bench/startup/XServer.h"

namespace fs = std::filesystem;
using namespace zelbench;

namespace {

// Set by onSignal() and read when runOnce() begins. volatile std::sig_atomic_t is the type the
// standard lets a signal handler write while ordinary code reads it.
volatile std::sig_atomic_t gInterrupted = 0;

// Holds the defaults that parse() may override. The ZEL_STARTUP_ macros must be defined when this
// is compiled. Once parse() has returned, scenario is one of its three allowed words and the four
// program and sample paths name existing files.
struct Options {
    int runs = 15;
    bool quick = false;
    std::string scenario = "all";
    XServer::Options server;
    std::string program = ZEL_STARTUP_ZELCONFIG;
    std::string bare = ZEL_STARTUP_BARE;
    std::string zelsession = ZEL_STARTUP_ZELSESSION;
    std::string sample = ZEL_STARTUP_SAMPLE;
    std::string csv;
    int settleMs = 200;
    int holdMs = 0;
};

// Repeats the defaults and limits kept in Options and parse(), so a change there has to be made in
// this text too.
const char* kUsage =
    "Usage: zel_startup_bench [options]\n"
    "Starts zelConfig and a bare Qt window alternately on an X server and prints the medians of\n"
    "the time to the main window's MapNotify (shown), to its first paint (painted), the\n"
    "program's CPU time at that paint, and the time to the window's last paint before it stays\n"
    "still for 300 ms (settled: a list filled after the first paint), with the ratio\n"
    "zelConfig/bare.\n\n"
    "  --runs N            counted runs of each program (default 15, at least 10)\n"
    "  --quick             allows fewer than 10 runs\n"
    "  --scenario S        sample, 10000 or all (default all)\n"
    "  --program PATH      the zelConfig to measure (default: the one built with the bench)\n"
    "  --bare PATH         the bare window program\n"
    "  --zelsession PATH   the zelsession that imports the sample\n"
    "  --sample FILE       the .reg file of the sample registry\n"
    "  --display :N        use this running X server instead of starting an Xvfb\n"
    "  --xvfb :N           start the Xvfb on this display number (default: the first free one)\n"
    "  --wm openbox        run openbox on the server (default: no window manager)\n"
    "  --timeout S         seconds a program has to paint its window (default 20)\n"
    "  --settle MS         pause after each run (default 200)\n"
    "  --hold MS           keep each window open MS after its first paint (to look at it)\n"
    "  --csv FILE          write every run's figures to FILE\n";

// std::exit() runs no destructors of local objects, so this is for the time before benchmark() has
// made its folder and server; later errors are thrown instead.
[[noreturn]] void usageError(const std::string& text) {
    std::fprintf(stderr, "zel_startup_bench: %s\n\n%s", text.c_str(), kUsage);
    std::exit(2);
}

// Turns an option's text into an int between min and 1,000,000, or ends the program through
// usageError(). A number too large for long comes back from strtol() as LONG_MAX, so the upper
// limit refuses it as well.
int number(const std::string& option, const std::string& text, int min) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The test for empty text is needed because strtol() gives 0 for it with *end already at the
    // terminator, which --settle and --hold would accept. *end catches trailing characters, as in
    // "15x".
    if (text.empty() || *end || v < min || v > 1000000)
        usageError(option + " needs a whole number of at least " + std::to_string(min));
    return static_cast<int>(v);
}

// Flags that stand alone are dealt with first; what remains is taken as a name and value pair and
// looked up in two tables. Checks that involve several options wait until the loop is over, so the
// order on the command line does not matter, and a repeated option keeps its last value.
Options parse(int argc, char** argv) {
    Options o;
    int timeoutS = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (a == "--quick") {
            o.quick = true;
            continue;
        }
        if (i + 1 >= argc) usageError("unknown option or missing value: " + a);
        const std::string v = argv[++i];
        if (a == "--wm") {
            if (v != "openbox") usageError("--wm takes openbox only");
            o.server.openbox = true;
            continue;
        }
        // Each entry points at the field its option fills, so a new text option needs one more
        // line here and one in kUsage.
        const std::pair<const char*, std::string*> texts[] = {{"--scenario", &o.scenario},
                                                              {"--program", &o.program},
                                                              {"--bare", &o.bare},
                                                              {"--zelsession", &o.zelsession},
                                                              {"--sample", &o.sample},
                                                              {"--display", &o.server.display},
                                                              {"--xvfb", &o.server.xvfbDisplay},
                                                              {"--csv", &o.csv}};
        // The last member is the smallest value number() accepts. --timeout goes to a local
        // because it is given in seconds and stored in milliseconds.
        const std::tuple<const char*, int*, int> numbers[] = {{"--runs", &o.runs, 1},
                                                              {"--timeout", &timeoutS, 1},
                                                              {"--settle", &o.settleMs, 0},
                                                              {"--hold", &o.holdMs, 0}};
        bool known = false;
        for (const auto& [name, text] : texts) {
            if (a != name) continue;
            *text = v;
            known = true;
        }
        for (const auto& [name, value, min] : numbers) {
            if (a != name) continue;
            *value = number(a, v, min);
            known = true;
        }
        if (!known) usageError("unknown option: " + a);
    }
    // Fits an int because number() stops at 1,000,000: the product is at most 1,000,000,000.
    o.server.timeoutMs = timeoutS * 1000;
    if (o.scenario != "sample" && o.scenario != "10000" && o.scenario != "all")
        usageError("--scenario takes sample, 10000 or all");
    // --quick only lifts the lower limit; without --runs the count stays at 15.
    if (o.runs < 10 && !o.quick) usageError("--runs must be at least 10 (--quick allows fewer)");
    // Absolute paths keep their meaning whatever folder they are later used from. If absolute()
    // fails it yields an empty path, which the check for existence then refuses.
    for (std::string* file : {&o.program, &o.bare, &o.zelsession, &o.sample}) {
        std::error_code ec;
        *file = fs::absolute(*file, ec).string();
        if (!fs::exists(*file)) usageError("no such file: " + *file);
    }
    return o;
}

void onSignal(int) {
    gInterrupted = 1;
}

// A program started later does not inherit the handler: exec puts caught signals back to their
// default action, so SIGTERM can still end it.
void installSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a blocking poll() returns so that everything is cleaned up
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
}

// The bench's private folder, removed at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp() writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/zel-startup-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary folder");
        path = tmpl;
    }
    ~TempFolder() {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the bench.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// name is the key that summarise() matches and the CSV shows, so it must differ between scenarios;
// title only heads the table. arguments go to zelConfig and not to the bare program.
struct Scenario {
    std::string name;
    std::string title;
    std::string registry;
    std::vector<std::string> arguments;
};

// label is the key under which the runs are stored and the name printed in the table; bare makes
// runOnce() leave out the scenario's arguments.
struct Program {
    std::string label;
    std::string file;
    bool bare;
};

struct Run {
    std::string scenario;
    std::string program;
    int index;  // 0 is the uncounted warm-up
    StartupFigures figures;
};

// A fresh home with its XDG folders for one run; the environment both programs get.
std::vector<std::string> runEnvironment(const fs::path& dir, const std::string& display,
                                        const std::string& registry) {
    // Starting from BaseEnvironment() and not from the caller's variables gives both programs the
    // same settings on whichever desktop the bench is run.
    auto env = BaseEnvironment();
    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [var, name] : folders) {
        const fs::path p = dir / name;
        fs::create_directories(p);
        // create_directories() leaves the mode to the umask, while the XDG rules want the runtime
        // folder open to its owner alone.
        chmod(p.c_str(), 0700);
        env.push_back(std::string(var) + "=" + p.string());
    }
    // The import passes an empty display and so gets no DISPLAY variable at all.
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.push_back("ZEL_REGISTRY=" + registry);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

// Runs the import once and returns the path of the database, which all runs of the scenario then
// share; only their homes are fresh.
std::string makeSampleRegistry(const Options& o, const fs::path& tmp) {
    const fs::path dir = tmp / "import";
    const std::string registry = (tmp / "sample.db").string();
    auto env = runEnvironment(dir, {}, registry);
    const std::string log = (tmp / "import.log").string();
    ChildProcess import;
    import.start({o.zelsession, "import", o.sample}, env, log);
    const std::string how = import.exited();
    // Compares the wording that ChildProcess::exited() produces, so a change to that text must be
    // made here too. Any other ending stops the benchmark with the end of the import's log.
    if (how != "exited with status 0")
        throw std::runtime_error("zelsession import " + o.sample + " " + how + ":\n" +
                                 LogTail(log));
    return registry;
}

std::string outputOf(const std::string& log) {
    const std::string tail = LogTail(log);
    return tail.empty() ? "\n  (it wrote nothing)" : "\n  its last output:\n" + tail;
}

// Splits the time for nanosleep(): 1500 ms becomes 1 s and 500,000,000 ns. A signal cuts the pause
// short and the rest is not slept, so an interrupted bench soon reaches the next check of
// gInterrupted.
void sleepMs(int ms) {
    timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

// Measures one start: makes a fresh environment, sets up the watch, starts the program, waits for
// its figures, then ends it and clears up. serial goes up with each call and keeps folder and log
// names apart across programs and scenarios.
StartupFigures runOnce(const Options& o, const XServer& server, const fs::path& tmp,
                       const Scenario& sc, const Program& p, int index, int& serial) {
    if (gInterrupted) throw std::runtime_error("interrupted");
    const fs::path dir = tmp / ("run-" + std::to_string(++serial));
    const auto env = runEnvironment(dir, server.display(), sc.registry);
    const std::string log = (tmp / ("run-" + std::to_string(serial) + ".log")).string();
    std::vector<std::string> argv{p.file};
    if (!p.bare) argv.insert(argv.end(), sc.arguments.begin(), sc.arguments.end());

    StartupFigures figures;
    {
        // Must exist before the child starts, or the window's creation could be missed. The watch
        // is told to insist on the process id when openbox runs, since a window manager may have
        // windows of its own.
        WindowWatch watch(server.display(), o.server.openbox);
        ChildProcess child;
        // Taken before the spawn, so the cost of starting the process is part of every time.
        const double t0 = NowMs();
        child.start(argv, env, log);
        // The log is read here because it is deleted with the temporary folder once the error has
        // left benchmark(). The child's destructor ends the program while the exception passes
        // through.
        try {
            figures = watch.wait(child, t0, o.server.timeoutMs);
        } catch (const std::exception& e) {
            const std::string what = index == 0 ? "warm-up run" : "run " + std::to_string(index);
            throw std::runtime_error(sc.name + ", " + p.label + " (" + p.file + "), " + what +
                                     ": " + e.what() + outputOf(log));
        }
        // The figures are already fixed at this point, so holding the window open does not change
        // them.
        sleepMs(o.holdMs);
        child.stop();
    }
    // Helpers the program started after its first paint, in its group or apart, end here; the
    // pause lets the machine settle so that nothing of this run lands in the next.
    KillAdoptedOrphans(server.pids());
    sleepMs(o.settleMs);
    // The second sweep catches what was orphaned during the pause. It comes before the folder is
    // removed, so that no leftover helper is still writing there.
    KillAdoptedOrphans(server.pids());
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove(log, ec);
    return figures;
}

// Takes a copy, so sorting leaves the caller's values alone. 15 values give v[7]; 10 values give
// the mean of v[4] and v[5]. There must be at least one value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    double shown, painted, cpu, settled, shownMin, shownMax;
    size_t runs;
};

// Each median is taken on its own, so one row may combine figures from different runs. The warm-up
// is left out, and at least one counted run must match, which holds because printTable() is called
// after a scenario has finished and --runs is at least 1.
Summary summarise(const std::vector<Run>& runs, const std::string& sc, const std::string& prog) {
    std::vector<double> shown, painted, cpu, settled;
    for (const auto& r : runs) {
        if (r.scenario != sc || r.program != prog || r.index == 0) continue;
        shown.push_back(r.figures.shownMs);
        painted.push_back(r.figures.paintedMs);
        cpu.push_back(r.figures.cpuMs);
        settled.push_back(r.figures.settledMs);
    }
    // The values must stand in the order of Summary's fields, as they are matched by position.
    return {median(shown),
            median(painted),
            median(cpu),
            median(settled),
            *std::min_element(shown.begin(), shown.end()),
            *std::max_element(shown.begin(), shown.end()),
            shown.size()};
}

// The machine's one-minute load average: figures taken while other work runs are not comparable.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string first;
    in >> first;
    return first.empty() ? "?" : first;
}

// Expects the bare program at index 0 and zelConfig at index 1, as benchmark() lists them. The
// load after the runs is read while printing and includes what the bench itself caused.
void printTable(const Scenario& sc, const std::vector<Run>& runs,
                const std::vector<Program>& programs, const std::string& loadBefore) {
    std::printf("\n%s (load average %s before, %s after)\n", sc.title.c_str(), loadBefore.c_str(),
                loadAverage().c_str());
    std::printf("  %-16s %5s %10s %11s %8s %11s %10s %10s\n", "program", "runs", "shown ms",
                "painted ms", "cpu ms", "settled ms", "shown min", "shown max");
    const Summary bare = summarise(runs, sc.name, programs[0].label);
    const Summary zel = summarise(runs, sc.name, programs[1].label);
    // The first element is spelled std::pair so that the list's type can be deduced; the plain
    // braces of the second then take that type.
    for (const auto& [label, s] : {std::pair{programs[0].label, bare}, {programs[1].label, zel}})
        std::printf("  %-16s %5zu %10.1f %11.1f %8.1f %11.1f %10.1f %10.1f\n", label.c_str(),
                    s.runs, s.shown, s.painted, s.cpu, s.settled, s.shownMin, s.shownMax);
    // Divides the medians, so 240 ms against 80 ms prints 3.00x. Each number is one column
    // narrower than in the rows above to make room for the x.
    std::printf("  %-16s %5s %9.2fx %10.2fx %7.2fx %10.2fx\n", "zelConfig/bare", "",
                zel.shown / bare.shown, zel.painted / bare.painted, zel.cpu / bare.cpu,
                zel.settled / bare.settled);
    std::fflush(stdout);
}

// Writes the warm-up runs too, marked with 0 in the counted column, so whoever reads the file must
// filter them out.
void writeCsv(const std::string& file, const std::vector<Run>& runs) {
    std::ofstream out(file);
    out << "scenario,program,run,counted,shown_ms,painted_ms,cpu_ms,settled_ms\n";
    for (const auto& r : runs)
        out << r.scenario << ',' << r.program << ',' << r.index << ',' << (r.index > 0 ? 1 : 0)
            << ',' << r.figures.shownMs << ',' << r.figures.paintedMs << ',' << r.figures.cpuMs
            << ',' << r.figures.settledMs << '\n';
    // A failed open leaves the stream in a failed state through all the writes, so this one check
    // at the end covers it.
    if (!out) throw std::runtime_error("cannot write " + file);
}

int benchmark(const Options& o) {
    // Declared before the server so that it is destroyed after it: the server is given this folder
    // and must be gone before the folder is removed.
    TempFolder tmp;
    XServer server(o.server, tmp.path.string());
    std::printf("X server %s%s; %s\n", server.display().c_str(),
                o.server.openbox ? " with openbox" : ", no window manager", o.program.c_str());
    std::fflush(stdout);

    std::vector<Scenario> scenarios;
    if (o.scenario != "10000")
        scenarios.push_back({"sample",
                             "sample: zelConfig without arguments on the sample registry",
                             makeSampleRegistry(o, tmp.path),
                             {}});
    if (o.scenario != "sample") {
        const std::string registry = (tmp.path / "sessions-10000.db").string();
        buildSessionHive(registry, 10000);
        scenarios.push_back({"10000",
                             "10000: zelConfig QMV 3.1.0 with 10,000 sessions",
                             registry,
                             {"QMV", "3.1.0"}});
    }
    const std::vector<Program> programs{{"bare", o.bare, true}, {"zelConfig", o.program, false}};
    std::vector<Run> runs;
    int serial = 0;
    int status = 0;
    // A failed run ends the measuring but not the function: runs finished so far still reach the
    // CSV, and the status becomes 1. Errors from the setup above go straight to main() and no CSV
    // is written.
    try {
        for (const auto& sc : scenarios) {
            const std::string loadBefore = loadAverage();
            // Counts from 0 to o.runs inclusive, so 15 counted runs mean 16 rounds and 32 starts
            // per scenario. Having the programs in the inner loop spreads slow changes of the
            // machine over both.
            for (int i = 0; i <= o.runs; ++i)
                for (const auto& p : programs)
                    runs.push_back(
                        {sc.name, p.label, i, runOnce(o, server, tmp.path, sc, p, i, serial)});
            printTable(sc, runs, programs, loadBefore);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel_startup_bench: %s\n", e.what());
        status = 1;
    }
    if (!o.csv.empty()) writeCsv(o.csv, runs);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // Both calls come before the first child is started, so that an early signal still leads to
    // cleaning up and helpers orphaned from the start are adopted.
    installSignalHandlers();
    BecomeSubreaper();
    try {
        return benchmark(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel_startup_bench: %s\n", e.what());
        return 1;
    }
}
