#pragma once
// A program the test starts and talks to: its standard output comes through a pipe, line by
// line; it is killed and reaped when the object goes if the test did not wait for it.
#include <string>
#include <vector>

namespace zeltest {

class ChildProcess {
  public:
    struct Options {
        // Entries "NAME=value" that replace or add to this process's environment; "NAME" alone
        // removes the variable.
        std::vector<std::string> environment;
        // The working folder of the program; empty: this process's.
        std::string workingFolder;
        // Run as this user and group (only when this process may change its user); -1: as now.
        int uid = -1;
        int gid = -1;
        // The file its standard input reads; empty: /dev/null.
        std::string input;
        // Its standard error joins its output (readLine, readAll); otherwise it is this
        // process's standard error.
        bool errorToOutput = false;
        // Where its standard output goes instead of readLine / readAll (which then read its
        // standard error when errorToOutput is set): "" the pipe; a file opened for writing
        // (e.g. /dev/full); or, with closedOutput, a pipe whose reading end is already closed,
        // with SIGPIPE ignored, so that every write fails with EPIPE.
        std::string output;
        bool closedOutput = false;
    };
    // Starts program with the arguments (argument 0 is the program). Raises std::runtime_error
    // when it cannot start.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const Options& options);
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
        : ChildProcess(program, arguments, Options{}) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the line end; false at the end of its output.
    bool readLine(std::string& line);
    // Everything it still writes, up to its end.
    std::string readAll();
    // True while the program runs (it has not ended yet).
    bool running();
    // Waits for its end; its exit status, or -1 when it did not exit normally.
    int wait();
    // Its process id (for signals the test sends it).
    int pid() const { return pid_; }

  private:
    int pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

}  // namespace zeltest
