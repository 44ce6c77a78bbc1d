/*
 * Times a program's first window from the events of an X connection. The constructor subscribes to
 * window creation, mapping and damage on the root window; wait() then alternates between emptying
 * the event queue into handle() and sleeping in poll() on the connection and the program's exit
 * descriptor. handle() moves through two one-way states, shown_ and then painted_, and fills
 * figures_ on the way, while each further paint pushes back the moment at which wait() returns.
 * Since nothing resets that state, an object serves for one program start.
 */
#include "bench/startup/WindowWatch.h"

#include <poll.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zelbench {

namespace {

// xcb hands out replies allocated with malloc(), so they are released with free() and not delete.
// A null reply is allowed, and callers test for it.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

}  // namespace

WindowWatch::WindowWatch(const std::string& display, bool requireOwnPid)
    : requireOwnPid_(requireOwnPid) {
    c_ = xcb_connect(display.c_str(), nullptr);
    // xcb_connect() returns an object even when it fails, and that object has to be released with
    // xcb_disconnect() as well.
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        throw std::runtime_error("cannot connect to the X server " + display);
    }
    // This reply belongs to xcb's cache and must not be freed, hence no reply() around it.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
    if (!ext || !ext->present) throw std::runtime_error("the X server has no DAMAGE extension");
    // The server assigns an extension's event numbers at run time, so handle() adds this base to
    // XCB_DAMAGE_NOTIFY.
    damageEvent_ = ext->first_event;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    // 11 is the length of the name. The 0 before it lets the server create the atom if it does not
    // exist yet, so the number is valid before any program has used it.
    auto atomCookie = xcb_intern_atom(c_, 0, 11, "_NET_WM_PID");
    // The extension must be asked for its version before its first use.
    auto version = reply(xcb_damage_query_version_reply(
        c_, xcb_damage_query_version(c_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    if (!version) throw std::runtime_error("the X server does not answer " + display);
    // Damage on the root window reports drawing in every window on the screen, in screen
    // coordinates, one event per drawing.
    xcb_damage_create(c_, xcb_generate_id(c_), root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // This reply also tells that the server has taken the requests above.
    auto atom = reply(xcb_intern_atom_reply(c_, atomCookie, nullptr));
    if (!atom) throw std::runtime_error("the X server does not answer " + display);
    pidAtom_ = atom->atom;
}

WindowWatch::~WindowWatch() {
    if (c_) xcb_disconnect(c_);
}

// Asks for one 32-bit unit of the property; the length that comes back is in bytes, hence the 4. A
// window naming another process is refused whatever requireOwnPid_ says, which decides only when
// the property is missing or too short.
bool WindowWatch::ownedBy(xcb_window_t window, pid_t pid) {
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->type == XCB_ATOM_NONE || xcb_get_property_value_length(r.get()) < 4)
        return !requireOwnPid_;
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(r.get()), sizeof value);
    return static_cast<pid_t>(value) == pid;
}

// The position from xcb_get_geometry() is relative to the parent, which may be a window manager's
// frame, so the window's corner is translated to root coordinates to match the damage areas.
// Returns false when the window is already gone.
bool WindowWatch::findRectangle(xcb_window_t window) {
    auto geometry = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    auto onScreen = reply(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    if (!geometry || !onScreen) return false;
    shownRect_ = {onScreen->dst_x, onScreen->dst_y, geometry->width, geometry->height};
    return true;
}

void WindowWatch::handle(xcb_generic_event_t* event, ChildProcess& program, double t0) {
    // The top bit marks events sent by another client and is masked off to leave the event's
    // number.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
        auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (e->parent != root_ || e->override_redirect || !windows_.insert(e->window).second)
            return;
        // Its own MapNotify also arrives when a window manager has moved it into a frame. A
        // window already gone answers with an error event, which is ignored.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, e->window, XCB_CW_EVENT_MASK, &mask);
        // poll() does not send xcb's buffered requests, so without the flush this one could wait
        // while the window is mapped.
        xcb_flush(c_);
    } else if (type == XCB_MAP_NOTIFY) {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (shown_ || e->override_redirect || !windows_.count(e->window)) return;
        // The time is taken before the two checks, since each waits for answers from the server
        // and would add to the figure. If a check fails, shown_ stays false and a later window can
        // still count.
        const double at = NowMs();
        if (!ownedBy(e->window, program.pid()) || !findRectangle(e->window)) return;
        shown_ = true;
        figures_.shownMs = at - t0;
    } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY && shown_) {
        auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        const xcb_rectangle_t& a = e->area;
        const xcb_rectangle_t& w = shownRect_;
        // Tests for a real overlap; touching edges do not count. With the window at x 100 and 400
        // wide, damage starting at x 500 is outside, because 500 < 500 is false.
        if (a.x < w.x + w.width && w.x < a.x + a.width && a.y < w.y + w.height &&
            w.y < a.y + a.height) {
            lastPaint_ = NowMs();
            figures_.settledMs = lastPaint_ - t0;
            if (!painted_) {
                figures_.paintedMs = lastPaint_ - t0;
                figures_.cpuMs = program.cpuMs();
                painted_ = true;
            }
        }
    }
}

StartupFigures WindowWatch::wait(ChildProcess& program, double t0, int timeoutMs) {
    const double end = t0 + timeoutMs;
    for (;;) {
        // The queue must be empty before poll(): events that xcb read while handle() waited for a
        // reply no longer make the descriptor readable.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            handle(e, program, t0);
            std::free(e);
        }
        if (xcb_connection_has_error(c_))
            throw std::runtime_error("the X server closed the connection (did it crash?)");
        // After the first paint the window is watched until it has stayed still for a while.
        const double until = painted_ ? std::min(end, lastPaint_ + kStillMs) : end;
        // The cast drops fractions, so less than 1 ms left counts as over and poll() is not called
        // with 0 again and again.
        const int left = static_cast<int>(until - NowMs());
        if (left <= 0) {
            if (painted_) return figures_;
            throw std::runtime_error(
                std::string(shown_ ? "its window showed but was not painted" : "no window showed") +
                " within " + std::to_string(timeoutMs / 1000) + " s");
        }
        pollfd p[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {program.exitFd(), POLLIN, 0}};
        if (poll(p, 2, left) < 0) {
            if (errno == EINTR) throw std::runtime_error("interrupted");
            throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
        }
        // Events that came with the end are read first: a program may paint and then fail.
        if (p[1].revents != 0 && !(p[0].revents & POLLIN)) {
            throw std::runtime_error(std::string("the program ") + program.exited() + " " +
                                     (painted_ ? "while it was drawing its window"
                                      : shown_ ? "before it painted its window"
                                               : "before it showed a window"));
        }
    }
}

}  // namespace zelbench
