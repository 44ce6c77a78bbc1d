#pragma once
// Watches the X server for the first window a program shows and paints, without polling: it
// listens on the root window for new top-level windows and for DAMAGE on the whole screen, and
// takes the times of the program's window's MapNotify ("shown"), of the first damage inside that
// window's rectangle after it ("painted", reading the program's CPU time then) and of the last
// one before the window stays still for kStillMs ("settled": what the window fills in after its
// first paint, such as a long list).
// The damage object covers the root window from before the program starts, so no paint can come
// before it exists.
//
// Contract
// - Construct it before the program starts: the constructor returns once the server listens on
//   the root window for this connection. It raises std::runtime_error when the server does not
//   answer or has no DAMAGE extension.
// - wait() blocks on the connection and on the program's end with poll() until the window has
//   settled (or the timeout passes after its first paint), the program ends, the timeout passes or
//   a signal interrupts; all but the first raise std::runtime_error with the reason.
// - A top-level window is the program's when its _NET_WM_PID names it; with requireOwnPid false a
//   window without that property counts too (on a server without a window manager the program is
//   the only client that makes windows).
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <set>
#include <string>

#include "bench/startup/ChildProcess.h"

namespace zelbench {

struct StartupFigures {
    double shownMs = 0;    // program start to its main window's MapNotify
    double paintedMs = 0;  // program start to the first DamageNotify of that window
    double cpuMs = 0;      // the program's CPU time at the first paint
    double settledMs = 0;  // program start to the window's last paint before it stays still
};

class WindowWatch {
  public:
    static constexpr int kStillMs = 300;

    WindowWatch(const std::string& display, bool requireOwnPid);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    StartupFigures wait(ChildProcess& program, double t0, int timeoutMs);

  private:
    void handle(xcb_generic_event_t* event, ChildProcess& program, double t0);
    bool ownedBy(xcb_window_t window, pid_t pid);
    bool findRectangle(xcb_window_t window);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    bool requireOwnPid_;
    std::set<xcb_window_t> windows_;  // top-level windows made since the watch began
    xcb_rectangle_t shownRect_{};     // the shown window on the screen
    bool shown_ = false;
    bool painted_ = false;
    double lastPaint_ = 0;
    StartupFigures figures_;
};

}  // namespace zelbench
