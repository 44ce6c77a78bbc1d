// Linux keeps a process's state and start time in /proc/PID/stat; the start time tells a process
// from a later one that was given the same id.
#include "platform/process/ProcessStamp.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zel::platform {

namespace {

// The state (field 3) and the start time (field 22) of /proc/PID/stat; false when unreadable.
// The command name (field 2) may hold blanks and ")", so the fields are counted after its last
// ")".
bool readStat(long pid, char& state, uint64_t& started) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    std::string skipped;
    fields >> state;
    for (int field = 4; field <= 21; ++field) fields >> skipped;
    fields >> started;
    return static_cast<bool>(fields);
}

}  // namespace

ProcessStamp currentProcessStamp() {
    ProcessStamp stamp;
    stamp.id = static_cast<uint64_t>(::getpid());
    char state = 0;
    uint64_t started = 0;
    if (readStat(static_cast<long>(stamp.id), state, started)) stamp.started = started;
    return stamp;
}

bool processRunning(const ProcessStamp& stamp) {
    if (stamp.id == 0 || stamp.id > static_cast<uint64_t>(INT_MAX)) return false;
    const auto pid = static_cast<pid_t>(stamp.id);
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    char state = 0;
    uint64_t started = 0;
    if (!readStat(pid, state, started)) return true;  // it exists, but we cannot look at it
    if (state == 'Z' || state == 'X') return false;   // ended, not yet reaped
    return stamp.started == 0 || started == stamp.started;
}

}  // namespace zel::platform
