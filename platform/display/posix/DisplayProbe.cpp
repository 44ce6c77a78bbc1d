// The X client library is loaded at run time rather than linked: zelcore must not need it, and
// when it is missing the toolkit cannot use X either, so there is nothing to check.
#include "platform/display/DisplayProbe.h"

#include <dlfcn.h>

namespace zel::display {

namespace {

struct XcbConnection;
using ConnectFn = XcbConnection* (*)(const char*, int*);
using HasErrorFn = int (*)(XcbConnection*);
using DisconnectFn = void (*)(XcbConnection*);

struct Library {
    void* handle = nullptr;
    explicit Library(const char* name) : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle) dlclose(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

}  // namespace

bool xDisplayAnswers(const std::string& displayName) {
    Library xcb("libxcb.so.1");
    if (!xcb.handle) return true;
    auto connect = reinterpret_cast<ConnectFn>(dlsym(xcb.handle, "xcb_connect"));
    auto hasError = reinterpret_cast<HasErrorFn>(dlsym(xcb.handle, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<DisconnectFn>(dlsym(xcb.handle, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect) return true;
    XcbConnection* connection = connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    // xcb_connect never returns null: a failed connection is an error object that must be freed too.
    const bool ok = connection && hasError(connection) == 0;
    if (connection) disconnect(connection);
    return ok;
}

bool needsXDisplayCheck(const std::string& qpaPlatform, const std::string& display,
                        const std::string& waylandDisplay) {
    if (qpaPlatform == "xcb" || qpaPlatform.rfind("xcb:", 0) == 0) return true;
    return qpaPlatform.empty() && !display.empty() && waylandDisplay.empty();
}

}  // namespace zel::display
