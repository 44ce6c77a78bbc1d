// Asking xdg-mime costs a shell, awk, grep, and on a desktop it cannot name also dbus-send and
// xprop: a few hundred milliseconds of two cores. The lists it reads first are plain files, so
// they are read here with xdg-mime's own rules, quirks included (no trimming, only the first name
// of an entry, the vendor-folder guess), so that an answer from here is the one it would give.
#include "platform/mapi/XdgDefaultApp.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/process/RunProcess.h"
#include "platform/text/AsciiText.h"

namespace zel::platform {

namespace fs = std::filesystem;

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The shell's splitting of a variable at ":", without the empty fields.
std::vector<std::string> splitFolders(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string orDefault(const std::string& value, const std::string& fallback) {
    return value.empty() ? fallback : value;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool readable(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

// The KDE session test of xdg-mime's desktop detection: there it asks KDE's trader instead.
bool isKdeSession(const XdgEnvironment& env) {
    const std::string& d = env.currentDesktop;
    if (d == "KDE") return true;
    const bool known = d == "Cinnamon" || d == "X-Cinnamon" || d == "ENLIGHTENMENT" ||
                       d.starts_with("GNOME") || d == "DEEPIN" || d == "Deepin" ||
                       d == "deepin" || d == "LXDE" || d == "LXQt" || d == "MATE" ||
                       d == "XFCE" || d == "X-Generic";
    return !known && !env.kdeFullSession.empty();
}

// The first name of the first "<type>=" line of [Default Applications]; empty when none.
std::string entryOfList(const std::string& file, const std::string& mimeType) {
    std::ifstream in(file, std::ios::binary);
    const std::string prefix = mimeType + "=";
    std::string line;
    bool inDefaults = false;
    while (std::getline(in, line)) {
        if (line.starts_with("[Default Applications]")) {
            inDefaults = true;
        } else if (line.starts_with("[")) {
            inDefaults = false;
        } else if (inDefaults && line.starts_with(prefix)) {
            const std::string value = line.substr(prefix.size());
            return value.substr(0, value.find(';'));
        }
    }
    return {};
}

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(".") && it->is_directory(ec)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Where the desktop file of id lies: the first data folder holding it, in "vendor/app" form (the
// text before the last "-" as a folder and the text after the first one as the file) or directly
// in applications/ (or applnk/) or one folder below.
std::string desktopFileOf(const std::string& id, const XdgEnvironment& env) {
    const std::string desktop = fs::path(id).filename().string();
    for (const auto& dir : xdgDataFolders(env)) {
        if (!isFolder(dir + "/applications") && !isFolder(dir + "/applnk")) continue;
        const auto dash = desktop.find('-');
        if (dash != std::string::npos) {
            const std::string vendor = desktop.substr(0, desktop.rfind('-'));
            const std::string app = desktop.substr(dash + 1);
            for (const char* kind : {"/applications/", "/applnk/"})
                if (readable(dir + kind + vendor + "/" + app)) return dir + kind + vendor + "/" + app;
        }
        for (const char* kind : {"/applications/", "/applnk/"}) {
            std::vector<std::string> places{dir + kind};
            for (const auto& sub : subfolders(dir + kind)) places.push_back(dir + kind + sub + "/");
            for (const auto& place : places)
                if (readable(place + desktop)) return place + desktop;
        }
    }
    return {};
}

// The first word of the first Exec line, as the shell's read splits it (blanks separate,
// a backslash keeps the character after it).
std::string execProgramOf(const std::string& desktopFile) {
    std::ifstream in(desktopFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("Exec")) continue;
        size_t i = 4;
        if (i < line.size() && line[i] == '[') {
            const size_t close = line.find_first_of("]=", i + 1);
            if (close == std::string::npos || line[close] != ']') continue;
            i = close + 1;
        }
        if (i >= line.size() || line[i] != '=') continue;
        std::string word;
        size_t k = i + 1;
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
        for (; k < line.size() && line[k] != ' ' && line[k] != '\t'; ++k) {
            if (line[k] == '\\' && k + 1 < line.size()) ++k;
            word += line[k];
        }
        return word;
    }
    return {};
}

bool entryCanRun(const std::string& id, const XdgEnvironment& env) {
    const std::string file = desktopFileOf(id, env);
    if (file.empty()) return false;
    const std::string program = execProgramOf(file);
    if (program.empty()) return false;
    if (program.find('/') == std::string::npos && env.path.empty()) return false;
    return !findProgramOn(program, env.path).empty();
}

}  // namespace

XdgEnvironment XdgEnvironment::fromProcess() {
    XdgEnvironment env;
    env.home = variable("HOME");
    env.configHome = variable("XDG_CONFIG_HOME");
    env.configDirs = variable("XDG_CONFIG_DIRS");
    env.dataHome = variable("XDG_DATA_HOME");
    env.dataDirs = variable("XDG_DATA_DIRS");
    env.currentDesktop = variable("XDG_CURRENT_DESKTOP");
    env.kdeFullSession = variable("KDE_FULL_SESSION");
    env.path = variable("PATH");
    return env;
}

std::vector<std::string> xdgDataFolders(const XdgEnvironment& env) {
    std::vector<std::string> folders{orDefault(env.dataHome, env.home + "/.local/share")};
    for (const auto& dir : splitFolders(orDefault(env.dataDirs, "/usr/local/share:/usr/share")))
        folders.push_back(dir);
    return folders;
}

std::optional<std::string> defaultAppFromAssociations(const std::string& mimeType,
                                                      const XdgEnvironment& env) {
    if (isKdeSession(env)) return std::nullopt;
    std::vector<std::string> folders{orDefault(env.configHome, env.home + "/.config")};
    for (const auto& dir : splitFolders(orDefault(env.configDirs, "/etc/xdg")))
        folders.push_back(dir);
    for (const auto& dir : xdgDataFolders(env)) folders.push_back(dir + "/applications");

    std::vector<std::string> prefixes;
    for (const auto& desktop : splitFolders(env.currentDesktop))
        prefixes.push_back(LowerAscii(desktop) + "-");
    prefixes.emplace_back();

    for (const auto& folder : folders) {
        for (const auto& prefix : prefixes) {
            const std::string list = folder + "/" + prefix + "mimeapps.list";
            std::error_code ec;
            if (!fs::is_regular_file(list, ec)) continue;
            const std::string id = entryOfList(list, mimeType);
            if (!id.empty() && entryCanRun(id, env)) return id;
        }
    }
    return std::nullopt;
}

}  // namespace zel::platform
