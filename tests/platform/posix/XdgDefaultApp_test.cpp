/*
 * Checks how the default mail program is found from the association lists, with the real xdg-mime
 * as the judge. Each case builds a small home, system and data tree in its own temporary folder,
 * and one environment describing it is given to all sides. The lists alone are compared with the
 * answer written in the case, and the backend with what xdg-mime prints. The test is skipped where
 * xdg-mime is not installed.
 */
#include "platform/mapi/XdgDefaultApp.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/mapi/XdgMailBackend.h"
#include "platform/process/RunProcess.h"
#include "platform/text/AsciiText.h"
#include "support/TempDir.h"
#include "support/posix/XdgPlaces.h"

using namespace zel::platform;

namespace {

const char* const kMailto = "x-scheme-handler/mailto";

// Missing parent folders are made first. The stream is a temporary that closes at the end of its
// statement, so the file is complete before its mode changes.
void writeFile(const std::string& path, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable) ::chmod(path.c_str(), 0700);
}

// The entry goes in as given, so "gone.desktop;other.desktop;" makes a list of two names.
std::string defaults(const std::string& entry) {
    return "[Default Applications]\nx-scheme-handler/mailto=" + entry + "\n";
}

// Rows may stop early: fields left out keep the defaults here, so a row of only a name and files
// expects no answer from the lists.
struct AssociationCase {
    const char* what;
    std::map<std::string, std::string> files;  // below the test folder
    const char* desktop = "X-Generic";         // XDG_CURRENT_DESKTOP
    const char* kde = "";                      // KDE_FULL_SESSION
    const char* read = "";                     // what the lists alone answer; "" = they do not
};

// Two mail clients whose programs are on PATH, one whose program is missing, and a mail client
// in a vendor folder; mail.desktop is also what xdg-mime finds by searching the desktop files.
void writeDesktopFiles(zeltest::TempDir& dir) {
    const std::string apps = dir.file("share/applications/");
    // Needs the executable bit to count as a program; absent-program, named below, is never made.
    writeFile(dir.file("bin/mailer"), "#!/bin/sh\n", true);
    writeFile(apps + "mail.desktop",
              "[Desktop Entry]\nName=Mail\nExec=mailer %u\nMimeType=x-scheme-handler/mailto;\n");
    // Has no MimeType line, so only a list naming it can lead to it, never a search by type.
    writeFile(apps + "other.desktop", "[Desktop Entry]\nName=Other\nExec=mailer --compose %u\n");
    writeFile(apps + "noprog.desktop", "[Desktop Entry]\nName=None\nExec=absent-program %u\n");
    // A desktop file in a subfolder is known by its path with hyphens, here acme-mail.desktop. Its
    // Exec is a full path, so it does not depend on PATH.
    writeFile(apps + "acme/mail.desktop", "[Desktop Entry]\nName=Acme\nExec=" +
                                              dir.file("bin/mailer") + " %u\n");
}

}  // namespace

// Each case: what the association lists alone answer, and that the backend's answer (the lists,
// else xdg-mime) is exactly what xdg-mime itself says in the same environment.
TEST(XdgDefaultApp, AnswersAsXdgMimeDoes) {
    const std::string xdgMime = findProgram("xdg-mime");
    if (xdgMime.empty()) GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    const std::string user = "home/.config/mimeapps.list";
    const std::string system = "etc/xdg/mimeapps.list";
    // Where the last field is empty the lists must give no answer, even if a usable name is near.
    // For "gone.desktop;other.desktop;" the first file does not exist and the second is not tried,
    // so the backend has to ask xdg-mime.
    const AssociationCase cases[] = {
        {"default set", {{user, defaults("mail.desktop")}}, "X-Generic", "", "mail.desktop"},
        {"unset: xdg-mime searches the desktop files", {}},
        {"system default", {{system, defaults("other.desktop")}}, "X-Generic", "", "other.desktop"},
        {"user override",
         {{system, defaults("other.desktop")}, {user, defaults("mail.desktop")}},
         "X-Generic",
         "",
         "mail.desktop"},
        {"desktop-specific list first",
         {{user, defaults("mail.desktop")},
          {"home/.config/xfce-mimeapps.list", defaults("other.desktop")}},
         "XFCE",
         "",
         "other.desktop"},
        {"another desktop's list is not read",
         {{user, defaults("mail.desktop")},
          {"home/.config/gnome-mimeapps.list", defaults("other.desktop")}},
         "XFCE",
         "",
         "mail.desktop"},
        {"missing desktop file: the next list",
         {{user, defaults("gone.desktop")}, {system, defaults("other.desktop")}},
         "X-Generic",
         "",
         "other.desktop"},
        {"missing desktop file and nothing else", {{user, defaults("gone.desktop")}}},
        {"program not on PATH", {{user, defaults("noprog.desktop")}}},
        {"only the first name counts", {{user, defaults("gone.desktop;other.desktop;")}}},
        {"another group does not count",
         {{user, "[Added Associations]\nx-scheme-handler/mailto=other.desktop\n"}}},
        {"vendor folder", {{user, defaults("acme-mail.desktop")}}, "X-Generic", "",
         "acme-mail.desktop"},
        {"data folder list",
         {{"share/applications/mimeapps.list", defaults("other.desktop")}},
         "X-Generic",
         "",
         "other.desktop"},
        {"KDE session: KDE's own tools decide", {{user, defaults("other.desktop")}}, "", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no list from an earlier one is found.
        zeltest::TempDir dir;
        writeDesktopFiles(dir);
        for (const auto& [path, text] : c.files) writeFile(dir.file(path), text);
        XdgEnvironment env = zeltest::privateXdgEnvironment(dir.path().string());
        env.currentDesktop = c.desktop;
        // env -i clears the inherited environment, and "$@" hands the query arguments on. The
        // values stand in single quotes, so a path containing one would break the script.
        env.kdeFullSession = c.kde;
        // xdg-mime itself, in exactly that environment and nothing of the machine's.
        std::string run = "#!/bin/sh\nexec env -i HOME='" + env.home + "' XDG_CONFIG_DIRS='" +
                          env.configDirs + "' XDG_DATA_DIRS='" + env.dataDirs + "' PATH='" +
                          env.path + "' XDG_CURRENT_DESKTOP='" + env.currentDesktop +
                          "' KDE_FULL_SESSION='" + env.kdeFullSession + "' " + xdgMime +
                          " \"$@\"\n";
        writeFile(dir.file("xdg-mime-here"), run, true);
        const auto asked = runProcess(dir.file("xdg-mime-here"), {"query", "default", kMailto},
                                      true);
        ASSERT_TRUE(asked.started);

        const auto read = defaultAppFromAssociations(kMailto, env);
        // No answer and an empty answer look the same here.
        EXPECT_EQ(read.value_or(""), c.read);
        XdgMailOptions options;
        // The backend gets the same wrapper script, so when it falls back to xdg-mime it asks in
        // the environment used for the expected answer.
        options.xdgMime = dir.file("xdg-mime-here");
        options.environment = env;
        // Trim takes off the line end that xdg-mime prints; if it found nothing, the backend must
        // return an empty string too.
        EXPECT_EQ(XdgMailBackend(options).defaultHandler(), zel::Trim(asked.output));
    }
}
