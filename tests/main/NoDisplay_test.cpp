// zelConfig without a usable display stops with one line and exit status 1, whether no display
// is named or the named one does not answer (the toolkit itself would abort on the latter).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun runZelConfig(const std::string& environment) {
    const std::string command =
        "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY " + environment + " '" +
        std::string(ZEL_ZELCONFIG) + "' 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return run;
}

}  // namespace

TEST(NoDisplay, OneLineAndExitOneWhetherMissingOrNotAnswering) {
    zeltest::TempDir dir;
    const std::string registry = "ZEL_REGISTRY='" + dir.file("registry.db") + "'";
    const std::string message =
        "zelConfig needs a graphical display: set DISPLAY or run it under xvfb-run.\n";
    for (const std::string display : {"", "DISPLAY=:987"}) {
        SCOPED_TRACE(display);
        const ProgramRun run = runZelConfig(registry + " " + display);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, message);
    }
}
