/*
 * Brings up an X display for the benchmark and keeps it usable until the object is destroyed. The
 * constructor either starts Xvfb and learns its display number through a pipe, or adopts the
 * display named in the options. It then opens the connection held in keeper_ and, if asked, starts
 * openbox on that display. Both start routines wait with poll on two descriptors, one for the good
 * news and one for the child's exit, against a fixed deadline, and a failure is thrown as
 * std::runtime_error.
 */
#include "bench/startup/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace zelbench {

namespace {

// Closes a descriptor on every way out of a scope, exceptions included; -1 marks one that was
// already closed by hand.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 (only_if_exists) makes the server create a missing atom, so the name gets a valid
    // number even before a window manager has used it.
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::string(name).size()), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool hasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    // Asks for at most one 32-bit unit, since only the type matters: the server reports type None
    // for a property that does not exist.
    auto cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        // For "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13; from then becomes 14, past the
        // size of 13, and the loop ends. Empty entries are skipped.
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::string file = dirs.substr(from, to - from) + "/" + name;
        if (to > from && access(file.c_str(), X_OK) == 0) return file;
        from = to + 1;
    }
    return {};
}

std::string LogTail(const std::string& file, int lines) {
    std::ifstream in(file);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        tail.push_back(line);
        if (static_cast<int>(tail.size()) > lines) tail.pop_front();
    }
    std::string out;
    for (const auto& line : tail) out += "    " + line + "\n";
    return out;
}

XServer::XServer(const Options& options, const std::string& folder) : folder_(folder) {
    if (options.display.empty()) {
        startXvfb(options);
    } else {
        display_ = options.display;
    }
    keeper_ = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect returns an object even on failure, so the error has to be asked for, and the
    // failed connection still has to be disconnected.
    if (xcb_connection_has_error(keeper_)) {
        xcb_disconnect(keeper_);
        keeper_ = nullptr;
        throw std::runtime_error("the X server " + display_ + " does not answer");
    }
    if (options.openbox) startOpenbox(options.timeoutMs);
}

XServer::~XServer() {
    if (keeper_) xcb_disconnect(keeper_);
    wm_.stop();
    xvfb_.stop(2000);
}

std::vector<pid_t> XServer::pids() const {
    std::vector<pid_t> out;
    if (xvfb_.running()) out.push_back(xvfb_.pid());
    if (wm_.running()) out.push_back(wm_.pid());
    return out;
}

void XServer::startXvfb(const Options& options) {
    // Xvfb writes the number of the display it listens on to this pipe once it accepts clients.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
    FdCloser readEnd{fds[0]};
    FdCloser writeEnd{fds[1]};
    // Only the read end is closed at exec; the write end must stay open in Xvfb under the number
    // passed with -displayfd.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) throw std::runtime_error("Xvfb is not installed (apt-get install xvfb)");
    std::vector<std::string> argv{program};
    if (!options.xvfbDisplay.empty()) argv.push_back(options.xvfbDisplay);
    argv.insert(argv.end(), {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"});
    const std::string log = folder_ + "/xvfb.log";
    xvfb_.start(argv, BaseEnvironment(), log);
    // While this process held a write end, the pipe could not report end of file if Xvfb died.
    // Setting -1 keeps FdCloser from closing the number twice.
    close(writeEnd.fd);
    writeEnd.fd = -1;

    std::string number;
    const double end = NowMs() + options.timeoutMs;
    // The number may arrive in pieces, so only the newline ends it: "99\n" becomes ":99".
    while (number.empty() || number.back() != '\n') {
        pollfd p[2] = {{readEnd.fd, POLLIN, 0}, {xvfb_.exitFd(), POLLIN, 0}};
        const int left = static_cast<int>(end - NowMs());
        if (left <= 0) throw std::runtime_error("Xvfb did not start within the timeout");
        if (poll(p, 2, left) < 0) {
            if (errno == EINTR) throw std::runtime_error("interrupted");
            continue;
        }
        char buf[32];
        // Zero stands for end of file or for nothing to read; the revents test below tells a dead
        // Xvfb from a plain timeout, which the next round reports.
        const ssize_t n = (p[0].revents != 0) ? read(readEnd.fd, buf, sizeof buf) : 0;
        if (n > 0) {
            number.append(buf, static_cast<size_t>(n));
        } else if (n == 0 && (p[0].revents != 0 || p[1].revents != 0)) {
            const std::string how = xvfb_.exited();
            throw std::runtime_error("Xvfb " + how + " before it accepted clients:\n" +
                                     LogTail(log));
        }
    }
    number.pop_back();
    display_ = ":" + number;
}

void XServer::startOpenbox(int timeoutMs) {
    const std::string home = folder_ + "/wm-home";
    auto env = BaseEnvironment();
    env.push_back("DISPLAY=" + display_);
    env.push_back("HOME=" + home);
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> hold(c, &xcb_disconnect);
    if (xcb_connection_has_error(c)) throw std::runtime_error("cannot connect to " + display_);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before openbox starts, so its announcement cannot be missed; waiting for the
    // replies below also sends this buffered request out.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (hasProperty(c, root, check)) throw std::runtime_error("a window manager already runs");
    const std::string log = folder_ + "/openbox.log";
    const std::string program = FindProgram("openbox");
    if (program.empty())
        throw std::runtime_error("openbox is not installed (apt-get install openbox)");
    wm_.start({program, "--sm-disable"}, env, log);
    // The window manager announces itself with this property on the root window.
    const double end = NowMs() + timeoutMs;
    for (;;) {
        // Drained before each poll: xcb may already have read events into its own queue, and the
        // socket would then not wake poll. The mask 0x7f drops the bit that marks events sent by
        // other clients.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool ready = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                               reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == check;
            std::free(e);
            if (ready) return;
        }
        if (xcb_connection_has_error(c)) throw std::runtime_error("the X server went away");
        pollfd p[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wm_.exitFd(), POLLIN, 0}};
        const int left = static_cast<int>(end - NowMs());
        if (left <= 0) throw std::runtime_error("openbox did not take over the screen in time");
        if (poll(p, 2, left) < 0 && errno == EINTR) throw std::runtime_error("interrupted");
        if (p[1].revents != 0)
            throw std::runtime_error("openbox " + wm_.exited() + ":\n" + LogTail(log));
    }
}

}  // namespace zelbench
