#pragma once
// Whether the X display named by DISPLAY answers, asked before the GUI toolkit starts: the
// toolkit ends the process with an abort when it cannot connect, so a wrong DISPLAY would
// otherwise look like a crash.
//
// Contract
// - xDisplayAnswers(name) connects to the X server of that display name and disconnects at once.
//   It gives false when the connection fails, and true when it succeeds or when the X client
//   library cannot be loaded (the toolkit then decides for itself).
// - needsXDisplayCheck(qpaPlatform, display, waylandDisplay) says whether the toolkit will use X
//   with these environment values: the platform is "xcb" (or starts with "xcb:"), or it is empty
//   while DISPLAY is set and WAYLAND_DISPLAY is not.
#include <string>

namespace zel::display {

bool xDisplayAnswers(const std::string& displayName);
bool needsXDisplayCheck(const std::string& qpaPlatform, const std::string& display,
                        const std::string& waylandDisplay);

}  // namespace zel::display
