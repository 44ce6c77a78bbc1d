// A carriage return redraws the line; blanks wipe what a longer earlier text left. No terminal
// control sequence is used, so the line works on any terminal and in a Windows console.
#include "cli/ProgressLine.h"

#include <algorithm>
#include <ostream>

namespace zel::cli {

namespace {

bool stderrIsTerminal = false;
constexpr std::chrono::milliseconds kQuietTime{500};
constexpr std::chrono::milliseconds kRedrawEvery{100};

}  // namespace

void setProgressTerminal(bool terminal) { stderrIsTerminal = terminal; }
bool progressTerminal() { return stderrIsTerminal; }

ProgressLine::ProgressLine(std::ostream& err, bool terminal, std::string what, size_t total,
                           Clock clock)
    : err_(err), terminal_(terminal), what_(std::move(what)), total_(total), clock_(std::move(clock)) {
    if (terminal_) start_ = clock_();
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update(size_t done) {
    if (!terminal_) return;
    const auto now = clock_();
    if (now - start_ < kQuietTime) return;
    if (drawnWidth_ && now - lastDraw_ < kRedrawEvery && done != total_) return;
    lastDraw_ = now;
    std::string text = what_ + ": " + std::to_string(done);
    if (total_) text += " of " + std::to_string(total_);
    text += (total_ == 1 ? " session" : " sessions");
    std::string line = "\r" + text;
    if (text.size() < drawnWidth_) line += std::string(drawnWidth_ - text.size(), ' ');
    drawnWidth_ = std::max(drawnWidth_, text.size());
    err_ << line << std::flush;
}

void ProgressLine::finish() {
    if (!drawnWidth_) return;
    err_ << "\r" << std::string(drawnWidth_, ' ') << "\r" << std::flush;
    drawnWidth_ = 0;
}

}  // namespace zel::cli
