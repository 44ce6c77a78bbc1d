// posix_spawn with an explicit argv: the only way this program starts other programs, so that
// text from the registry or from the user (a mail subject, a session name) can never be read as
// shell syntax.
#include "platform/process/RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// POSIX leaves this declaration to the program. Both spawn calls in runProcess pass it on, so the
// child gets this process's environment.
extern char** environ;

namespace zel::platform {

namespace {

// Destroys the action list on every return path of runProcess. Copying is off because two copies
// would destroy the same list twice.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

// Closes its descriptor at scope end or earlier through reset; -1 means none is held, so a second
// reset does nothing.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The regular-file test is needed because directories usually carry the execute permission too.
// stat follows links, so a link to a program counts.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string currentProgramFile() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    return findProgramOn(program, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

// A name with a slash is checked as it stands and never searched for. Otherwise the first match in
// the order of dirs wins; an empty result means nothing was found.
std::string findProgramOn(const std::string& program, const std::string& dirs) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? program : "";
    size_t start = 0;
    // "<=" lets an empty last entry count, and an empty entry means the current directory: for
    // "/bin:" the second round has start = end = 5 and looks in ".".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path dir(end > start ? dirs.substr(start, end - start) : std::string("."));
        std::string candidate = (dir / program).string();
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         bool captureOutput) {
    ProcessResult result;
    std::vector<std::string> argvText;
    argvText.reserve(arguments.size() + 1);
    argvText.push_back(program);
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of argvText, which must therefore stay unchanged until
    // the spawn call. The null pointer ends the list.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    Fd readEnd, writeEnd;
    if (captureOutput) {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes
        // as descriptor 1 does not inherit the flag and stays open.
        if (::pipe2(fds, O_CLOEXEC) != 0) return result;
        readEnd.fd = fds[0];
        writeEnd.fd = fds[1];
    }
    FileActions fa;
    posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&fa.actions, writeEnd.fd, 1);
    else
        posix_spawn_file_actions_addopen(&fa.actions, 1, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    int rc = program.find('/') != std::string::npos
                 ? posix_spawn(&pid, program.c_str(), &fa.actions, nullptr, argv.data(), environ)
                 : posix_spawnp(&pid, program.c_str(), &fa.actions, nullptr, argv.data(), environ);
    if (rc != 0) return result;
    // The parent's copy must be closed before reading: while any write end is open, read would
    // wait for more instead of reporting the end.
    writeEnd.reset();
    // The output is drained before waitpid, since a child that fills the pipe blocks until someone
    // reads and would never exit.
    if (captureOutput) {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
            if (n > 0) {
                result.output.append(buffer, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return result;
    }
    // glibc's posix_spawn reports exec failures as exit status 127 of the child.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && findProgram(program).empty())
        return result;
    result.started = true;
    // A child ended by a signal has no exit code and is reported as started with -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace zel::platform
