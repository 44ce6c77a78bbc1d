/*
 * Starts a program in a process group of its own, watches it through a pidfd and ends it together
 * with its helpers. start() sets pid_ and pidFd_; exited() waits for the program to end by itself,
 * while stop() ends it, and both reap it and reset the two fields, after which further calls do
 * nothing. Helpers that leave the group are handled apart: BecomeSubreaper() has to run before
 * they are orphaned, so that KillAdoptedOrphans() finds them among this process's children.
 */
#include "bench/startup/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace zelbench {

namespace {

// The pointers borrow the strings' buffers, so the strings must outlive the result. The closing
// null marks the end of the list for posix_spawn.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "ended";
}

// Waits until the program behind a pidfd ends or the time is up; true when it ended.
bool waitEnded(int pidFd, int timeoutMs) {
    pollfd p{pidFd, POLLIN, 0};
    const double end = NowMs() + timeoutMs;
    for (;;) {
        // The time left is worked out again after an interrupted poll: with 500 ms allowed and a
        // signal after 200, the next wait is 300. It is held at 0 because poll takes a negative
        // timeout as no limit.
        const int left = std::max(0, static_cast<int>(end - NowMs()));
        const int r = poll(&p, 1, left);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

void reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The processes whose parent is this one, read from /proc.
std::vector<pid_t> childrenOfThisProcess() {
    std::vector<pid_t> out;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        // The process may have ended since readdir returned its entry; it is then passed over.
        if (!std::getline(stat, line)) continue;
        // The command name in parentheses may hold spaces: the fields after it start at the last
        // ')'. They are: state, parent.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        // For "1234 (my prog) S 77 ..." this reads 'S' and the parent 77.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        if (parent == self) out.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
    }
    closedir(proc);
    return out;
}

}  // namespace

// Passes on just these variables, and leaves out those that are not set, so that the rest of the
// caller's environment does not reach the program.
std::vector<std::string> BaseEnvironment() {
    std::vector<std::string> env;
    for (const char* name : {"PATH", "LANG", "LC_ALL"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    return env;
}

double NowMs() {
    timespec ts{};
    // The monotonic clock is not moved by changes of the system time. Its start is arbitrary, so
    // the differences are what count.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& logFile) {
    name_ = argv.at(0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Must follow the opening of descriptor 1, since it makes standard error a copy of it; both
    // then go to the log.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that ending it ends the helpers it starts; default signal
    // handling and an empty mask whatever this program set up for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group numbered like the child's pid, which the kill(-pid_, ...) calls
    // rely on.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    auto args = pointers(argv);
    auto vars = pointers(env);
    pid_t pid = -1;
    // The error comes back as the result, not in errno. PATH is not searched, so argv[0] has to be
    // a path.
    const int rc = posix_spawn(&pid, args[0], &files, &attr, args.data(), vars.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(rc));
    pid_ = pid;
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd_ < 0) {
        // Saved first, because the calls inside stop() can overwrite errno. pid_ is already set,
        // so stop() ends the program that was just started.
        const int err = errno;
        stop();
        throw std::runtime_error("cannot watch " + name_ + ": " + std::strerror(err));
    }
}

// Blocks until the program has ended and tells how.
std::string ChildProcess::exited() {
    if (pid_ <= 0) return "ended";
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // Its helpers may still run in its group.
    kill(-pid_, SIGKILL);
    close(pidFd_);
    pidFd_ = -1;
    pid_ = -1;
    return r > 0 ? describe(status) : "ended";
}

// The processor time of the program's own threads, without its helpers; -1 when it is not running
// or its clock cannot be read.
double ChildProcess::cpuMs() const {
    clockid_t clock;
    timespec ts{};
    if (pid_ <= 0 || clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1;
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void ChildProcess::stop(int graceMs) {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    // Without a pidfd there is nothing to wait on, so SIGKILL follows at once.
    if (pidFd_ < 0 || !waitEnded(pidFd_, graceMs)) kill(-pid_, SIGKILL);
    reap(pid_);
    // Members of the group that outlived the program itself.
    kill(-pid_, SIGKILL);
    if (pidFd_ >= 0) close(pidFd_);
    pidFd_ = -1;
    pid_ = -1;
}

void BecomeSubreaper() {
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

void KillAdoptedOrphans(const std::vector<pid_t>& keep) {
    // Killing an orphan hands its own children to this process, so the next round looks again, up
    // to 20 times. Reaping keeps the dead from being listed once more.
    for (int round = 0; round < 20; ++round) {
        std::vector<pid_t> orphans;
        for (pid_t pid : childrenOfThisProcess())
            if (std::find(keep.begin(), keep.end(), pid) == keep.end()) orphans.push_back(pid);
        if (orphans.empty()) return;
        for (pid_t pid : orphans) {
            kill(pid, SIGKILL);
            reap(pid);
        }
    }
}

}  // namespace zelbench
