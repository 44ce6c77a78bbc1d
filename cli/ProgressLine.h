#pragma once
// The progress of a long command on standard error: "Importing: 4200 of 10000 sessions", one
// line redrawn in place. It appears only on a terminal and only once the work has run longer
// than half a second, is redrawn at most ten times a second, and is erased when the object goes
// (or finish() is called), so that the command's own output and messages start on a clean line.
// Off a terminal it writes nothing at all.
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

namespace zel::cli {

// Whether standard error is a terminal, as main() found it; false unless set (tests, in-process
// callers).
void setProgressTerminal(bool terminal);
bool progressTerminal();

class ProgressLine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // what: "Importing", "Backing up"; total: the sessions to do (0 when unknown).
    ProgressLine(std::ostream& err, bool terminal, std::string what, size_t total,
                 Clock clock = &std::chrono::steady_clock::now);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(size_t done);
    void setTotal(size_t total) { total_ = total; }
    // Erases the line if one was drawn.
    void finish();

  private:
    std::ostream& err_;
    bool terminal_;
    std::string what_;
    size_t total_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_{};
    size_t drawnWidth_ = 0;
};

}  // namespace zel::cli
