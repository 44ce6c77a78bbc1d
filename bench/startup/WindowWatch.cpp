#include "bench/startup/WindowWatch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <stdexcept>

namespace zelbench {

namespace {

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
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        throw std::runtime_error("cannot connect to the X server " + display);
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
    if (!ext || !ext->present) throw std::runtime_error("the X server has no DAMAGE extension");
    damageEvent_ = ext->first_event;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    auto atomCookie = xcb_intern_atom(c_, 0, 11, "_NET_WM_PID");
    // The extension must be asked for its version before its first use; the reply also tells
    // that the server has taken the event mask above.
    auto version = reply(xcb_damage_query_version_reply(
        c_, xcb_damage_query_version(c_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    auto atom = reply(xcb_intern_atom_reply(c_, atomCookie, nullptr));
    if (!version || !atom) throw std::runtime_error("the X server does not answer " + display);
    pidAtom_ = atom->atom;
}

WindowWatch::~WindowWatch() {
    if (c_) xcb_disconnect(c_);
}

bool WindowWatch::ownedBy(xcb_window_t window, pid_t pid) {
    auto r = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->type == XCB_ATOM_NONE || xcb_get_property_value_length(r.get()) < 4)
        return !requireOwnPid_;
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(r.get()), sizeof value);
    return static_cast<pid_t>(value) == pid;
}

void WindowWatch::handle(xcb_generic_event_t* event, ChildProcess& program, double t0) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
        auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (e->parent != root_ || e->override_redirect || damages_.count(e->window)) return;
        // A window that is input-only or already gone answers with an error event, which is
        // ignored: it never shows anything.
        const xcb_damage_damage_t damage = xcb_generate_id(c_);
        xcb_damage_create(c_, damage, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        // Its own MapNotify also arrives when a window manager has moved it into a frame.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, e->window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        damages_[e->window] = damage;
    } else if (type == XCB_MAP_NOTIFY) {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (shown_ || e->override_redirect || !damages_.count(e->window)) return;
        const double at = NowMs();
        if (!ownedBy(e->window, program.pid())) return;
        shown_ = true;
        shownWindow_ = e->window;
        figures_.shownMs = at - t0;
    } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        if (shown_ && !painted_ && e->drawable == shownWindow_) {
            figures_.paintedMs = NowMs() - t0;
            figures_.cpuMs = program.cpuMs();
            painted_ = true;
        } else {
            // Damage reported before the window counted: cleared so that the next drawing
            // reports again.
            xcb_damage_subtract(c_, e->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c_);
        }
    }
}

StartupFigures WindowWatch::wait(ChildProcess& program, double t0, int timeoutMs) {
    const double end = t0 + timeoutMs;
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            handle(e, program, t0);
            std::free(e);
            if (painted_) return figures_;
        }
        if (xcb_connection_has_error(c_))
            throw std::runtime_error("the X server closed the connection (did it crash?)");
        pollfd p[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {program.exitFd(), POLLIN, 0}};
        const int left = static_cast<int>(end - NowMs());
        if (left <= 0) {
            throw std::runtime_error(
                std::string(shown_ ? "its window showed but was not painted"
                                   : "no window showed") +
                " within " + std::to_string(timeoutMs / 1000) + " s");
        }
        if (poll(p, 2, left) < 0) {
            if (errno == EINTR) throw std::runtime_error("interrupted");
            throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
        }
        // Events that came with the end are read first: a program may paint and then fail.
        if (p[1].revents != 0 && !(p[0].revents & POLLIN)) {
            throw std::runtime_error(std::string("the program ") + program.exited() + " before " +
                                     (shown_ ? "it painted its window" : "it showed a window"));
        }
    }
}

}  // namespace zelbench
