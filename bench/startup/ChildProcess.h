#pragma once
// One program the start-up benchmark starts: spawned with posix_spawn in a process group of its
// own, with a given environment and its output in a log file, watched through a pidfd.
//
// Contract
// - start() raises std::runtime_error when the program cannot be started (missing file, no
//   permission); the message names the program.
// - exitFd() becomes readable when the program has ended; exited() then reaps it and describes
//   how it ended.
// - cpuMs() is the CPU time the program has used so far, all its threads together (ended ones
//   included), or a negative value when it cannot be read.
// - stop() ends the whole process group (SIGTERM, then SIGKILL after a short wait) and reaps the
//   program; the destructor does the same when stop() was not called. Processes the program left
//   behind outside its group are ended by KillAdoptedOrphans.
#include <sys/types.h>
#include <string>
#include <vector>

namespace zelbench {

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& logFile);
    pid_t pid() const { return pid_; }
    int exitFd() const { return pidFd_; }
    bool running() const { return pid_ > 0; }
    // Reaps the ended program and says how it ended ("exited with status 2").
    std::string exited();
    double cpuMs() const;
    void stop(int graceMs = 300);

  private:
    pid_t pid_ = -1;
    int pidFd_ = -1;
    std::string name_;
};

// Makes this process the reaper of orphans its children leave behind, so that helpers a program
// starts in a session of their own (a bus daemon, a detached script) can be found and ended.
void BecomeSubreaper();
// Kills and reaps every adopted process except the given ones (the X server and its window
// manager), repeating while killing one leaves further orphans.
void KillAdoptedOrphans(const std::vector<pid_t>& keep);
// The variables every started program keeps from this one (PATH and the locale); nothing else
// of the caller's environment reaches them.
std::vector<std::string> BaseEnvironment();
// The monotonic clock in milliseconds.
double NowMs();

}  // namespace zelbench
