#pragma once
// Desktop association places of a test's own (a HOME and system folders inside a temporary
// folder), so that the machine's own mail client settings never reach a test.
#include <string>

#include "platform/mapi/XdgDefaultApp.h"

namespace zeltest {

// HOME is root/home, the system configuration folder root/etc/xdg, the system data folder
// root/share; PATH is root/bin, then the system's programs.
inline zel::platform::XdgEnvironment privateXdgEnvironment(const std::string& root) {
    zel::platform::XdgEnvironment env;
    env.home = root + "/home";
    env.configDirs = root + "/etc/xdg";
    env.dataDirs = root + "/share";
    env.path = root + "/bin:/usr/bin:/bin";
    return env;
}

}  // namespace zeltest
