#pragma once
// The desktop's default application for a MIME type, read from its association files
// (mimeapps.list) the way `xdg-mime query default` reads them, without starting a shell script.
//
// Contract
// - XdgEnvironment holds the variables the answer depends on; fromProcess() reads them from this
//   process. An unset variable and an empty one are the same, as in xdg-mime.
// - defaultAppFromAssociations(type, env) gives the desktop entry id (e.g. "thunderbird.desktop"),
//   exactly as the list spells it, when the association lists settle it:
//   - the lists are read in this order: the user's configuration folder, the system's
//     configuration folders, then "applications" in the user's and the system's data folders;
//     in each folder first "<desktop>-mimeapps.list" for every desktop named in
//     XDG_CURRENT_DESKTOP (lower case), then "mimeapps.list";
//   - in a list, the first line that begins with "<type>=" inside [Default Applications] names
//     the entry (only its first ";"-separated name counts);
//   - the entry answers when its desktop file is found in the data folders and the program of its
//     first Exec line is an executable file on PATH; otherwise the next list is read.
// - nullopt where the lists do not settle it: no list names an entry that can run, or a KDE
//   session, where xdg-mime asks KDE's own tools. xdg-mime then also looks at defaults.list,
//   mimeinfo.cache and every desktop file; the caller asks it.
// - Missing or unreadable folders and files are skipped; nothing raises.
#include <optional>
#include <string>
#include <vector>

namespace zel::platform {

struct XdgEnvironment {
    std::string home;            // HOME
    std::string configHome;      // XDG_CONFIG_HOME
    std::string configDirs;      // XDG_CONFIG_DIRS (colon-separated)
    std::string dataHome;        // XDG_DATA_HOME
    std::string dataDirs;        // XDG_DATA_DIRS (colon-separated)
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP (colon-separated)
    std::string kdeFullSession;  // KDE_FULL_SESSION
    std::string path;            // PATH

    static XdgEnvironment fromProcess();
};

// The data folders, most important first: XDG_DATA_HOME (else $HOME/.local/share), then each
// folder of XDG_DATA_DIRS (else /usr/local/share and /usr/share).
std::vector<std::string> xdgDataFolders(const XdgEnvironment& env);

std::optional<std::string> defaultAppFromAssociations(const std::string& mimeType,
                                                      const XdgEnvironment& env);

}  // namespace zel::platform
