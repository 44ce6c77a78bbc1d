#pragma once
// The X server the start-up benchmark shows its windows on: an Xvfb of its own (1280x1024x24,
// no TCP) or a running server named with --display, optionally with openbox managing windows.
//
// Contract
// - The constructor returns once the server answers (and the window manager has taken over the
//   screen); it raises std::runtime_error with the server's own words when it cannot start.
// - It holds a connection to the server while it lives: a server whose last client leaves resets
//   itself, which would give every run a freshly reset server that no desktop has.
// - The destructor ends the window manager and the Xvfb it started, also after a failure; a
//   server given by the caller is left running.
#include <sys/types.h>
#include <string>
#include <vector>

#include "bench/startup/ChildProcess.h"

struct xcb_connection_t;

namespace zelbench {

class XServer {
  public:
    struct Options {
        std::string display;      // ":N" of a running server; empty starts an Xvfb
        std::string xvfbDisplay;  // ":N" for the Xvfb; empty lets it take the first free number
        bool openbox = false;
        int timeoutMs = 20000;
    };
    XServer(const Options& options, const std::string& folder);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }
    // The processes that must outlive every measured run.
    std::vector<pid_t> pids() const;

  private:
    void startXvfb(const Options& options);
    void startOpenbox(int timeoutMs);

    std::string folder_;
    xcb_connection_t* keeper_ = nullptr;
    ChildProcess xvfb_;
    ChildProcess wm_;
    std::string display_;
};

// The file of a program found on PATH, or empty.
std::string FindProgram(const std::string& name);
// The last lines of a log file, for a failure message.
std::string LogTail(const std::string& file, int lines = 12);

}  // namespace zelbench
