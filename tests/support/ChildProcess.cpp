// fork and exec with nothing but system calls in between: the test programs hold SQLite
// connections and Qt state that a forked child must not touch; the child starts clean from exec.
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Starts a program in a child process and lets a test read its output, poll it and collect its
// exit status. The constructor prepares environment, arguments and descriptors before the fork.
// The parent keeps just the reading end of the pipe, so the output ends once no process holds the
// writing end. Reading by line and reading the rest share one buffer, and whichever call reaps the
// child stores the status for later ones.
extern char** environ;

namespace zeltest {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Options& options) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const auto& entry : options.environment) {
            size_t eq = entry.find('=');
            std::string name = entry.substr(0, eq);
            // The '=' must follow right after the name: an entry for PATH matches "PATH=/bin" but
            // not "PATHEXT=x". The comparison comes first, so the index stays inside the string.
            if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=')
                replaced = true;
        }
        if (!replaced) envStrings.emplace_back(*e);
    }
    for (const auto& entry : options.environment)
        if (entry.find('=') != std::string::npos) envStrings.push_back(entry);
    // These arrays point into envStrings and args, which must not change from here to execve.
    // Nothing puts program in front of the arguments, so the caller's first entry becomes argument
    // 0.
    std::vector<char*> env, argv;
    for (auto& s : envStrings) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> args = arguments;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string input = options.input.empty() ? "/dev/null" : options.input;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Standard output elsewhere: a file, or a pipe nobody will ever read (its reading end goes
    // before the child exists, so no write of the child can succeed).
    int otherOut = -1;
    if (options.closedOutput) {
        int closed[2];
        if (::pipe2(closed, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        ::close(closed[0]);
        otherOut = closed[1];
    } else if (!options.output.empty()) {
        otherOut = ::open(options.output.c_str(), O_WRONLY | O_CLOEXEC);
        if (otherOut < 0) throw std::runtime_error("cannot open " + options.output);
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (otherOut >= 0) ::close(otherOut);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::dup2(otherOut >= 0 ? otherOut : pipeFds[1], STDOUT_FILENO);
        if (options.errorToOutput) ::dup2(pipeFds[1], STDERR_FILENO);
        if (options.closedOutput) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignore, nullptr);
        }
        // Opened before chdir, so a relative input path counts from this process's folder, while a
        // relative program path counts from the new one.
        int in = ::open(input.c_str(), O_RDONLY);
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
            ::_exit(126);
        // The group changes first, since after setuid to an ordinary user setgid would be refused.
        // A failed step here ends the child with 126 and a failed exec with 127; the test sees
        // these through wait(), not as an exception.
        if (options.gid >= 0 && ::setgid(static_cast<gid_t>(options.gid)) != 0) ::_exit(126);
        if (options.uid >= 0 && ::setuid(static_cast<uid_t>(options.uid)) != 0) ::_exit(126);
        ::execve(program.c_str(), argv.data(), env.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (otherOut >= 0) ::close(otherOut);
    pid_ = pid;
    out_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    // A reaped id may already belong to another process, so it gets no signal.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0) ::close(out_);
}

// Output "ab\ncd" gives "ab", then "cd" although no newline ends it, then false.
bool ChildProcess::readLine(std::string& line) {
    for (;;) {
        size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        char chunk[256];
        ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (buffer_.empty()) return false;
            line.swap(buffer_);
            buffer_.clear();
            return true;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

std::string ChildProcess::readAll() {
    std::string all;
    all.swap(buffer_);
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        all.append(chunk, static_cast<size_t>(n));
    }
    return all;
}

bool ChildProcess::running() {
    if (reaped_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

// Does not read the pipe: a program that writes more than the pipe holds blocks until someone
// reads, so fetch long output first.
int ChildProcess::wait() {
    if (!reaped_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
}

}  // namespace zeltest
