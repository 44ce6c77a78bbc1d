/*
 * Tests the XDG mail backend without a mail client. The fixture writes small shell scripts for
 * xdg-email and xdg-mime together with some desktop entries, and backend() points the options at
 * them. sendMail() starts the script, which records its arguments and ends with a chosen exit
 * code; argv() reads the record back, and the exit code shows up as the MAPI result. Each run
 * overwrites the record, so a test has to read it before the next send. Listing clients and
 * setting the default go through the desktop entries and a file named default.
 */
#include "platform/mapi/XdgMailBackend.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"
#include "support/posix/XdgPlaces.h"
#include "transfer/Mail.h"
#include "transfer/TMapiLoader.h"

using namespace zel::platform;
using namespace zel::mapi;

namespace {

// Missing parent folders are made first because ofstream does not create them. The stream is a
// temporary that closes at the end of its statement; this matters for scripts, since Linux refuses
// to start a program that is still open for writing.
void writeFile(const std::string& path, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable) ::chmod(path.c_str(), 0700);
}

using zeltest::readFile;

// Fake xdg-utils in a temporary folder: xdg-email writes its argv (NUL-separated) and a copy of
// the attached file's content; xdg-mime keeps the default handler in a file.
class XdgMailBackendTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    // Must stay below dir, whose file() its initialiser calls.
    std::string log = dir.file("argv");

    void SetUp() override {
        setEmailExit(0);
        // The query prints the default file, or nothing if there is none, and succeeds either way.
        // The default command stores its second argument, the id of the desktop entry.
        writeFile(dir.file("bin/xdg-mime"),
                  "#!/bin/sh\n"
                  "if [ \"$1\" = query ]; then cat '" +
                      dir.file("default") +
                      "' 2>/dev/null; exit 0; fi\n"
                      "if [ \"$1\" = default ]; then printf '%s\\n' \"$2\" > '" +
                      dir.file("default") +
                      "'; exit 0; fi\n"
                      "exit 1\n",
                  true);
        // The mail scheme is second in the list of types, and there is a translated name, which
        // must not be taken for the plain one.
        writeFile(dir.file("apps/fakemail.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Fake Mail\nName[de]=Falsche Post\n"
                  "MimeType=text/plain;x-scheme-handler/mailto;\n");
        // Lies in a subfolder, which becomes part of its id, and its type list has no closing
        // semicolon.
        writeFile(dir.file("apps/sub/another.desktop"),
                  "[Desktop Entry]\nName=another client\nMimeType=x-scheme-handler/mailto\n");
        // Handles mail but is marked hidden, while the viewer below does not handle mail; neither
        // may appear among the clients.
        writeFile(dir.file("apps/hidden.desktop"),
                  "[Desktop Entry]\nName=Gone\nHidden=true\nMimeType=x-scheme-handler/mailto;\n");
        writeFile(dir.file("apps/viewer.desktop"),
                  "[Desktop Entry]\nName=Viewer\nMimeType=image/png;\n");
    }

    // Rewrites the whole script, so a test can change the exit code between two sends. The script
    // empties the log first and ends each argument with a NUL, which cannot occur inside an
    // argument, so line breaks in a body do not split it. It also copies the attachment while it
    // runs, for tests that look at the content afterwards.
    void setEmailExit(int code) {
        writeFile(dir.file("bin/xdg-email"),
                  "#!/bin/sh\n"
                  ": > '" +
                      log +
                      "'\n"
                      "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" +
                      log +
                      "'; done\n"
                      "while [ $# -gt 0 ]; do if [ \"$1\" = --attach ]; then cat \"$2\" > '" +
                      dir.file("attached") +
                      "'; fi; shift; done\n"
                      "exit " +
                      std::to_string(code) + "\n",
                  true);
    }

    XdgMailBackend backend() {
        XdgMailOptions o;
        o.xdgEmail = dir.file("bin/xdg-email");
        o.xdgMime = dir.file("bin/xdg-mime");
        o.applicationDirs = {dir.file("apps")};
        o.environment = zeltest::privateXdgEnvironment(dir.file("xdg"));
        return XdgMailBackend(o);
    }

    std::vector<std::string> argv() {
        std::vector<std::string> out;
        std::string all = readFile(log), cur;
        for (char c : all) {
            // A NUL ends an argument, so an empty one is kept as an empty string, and bytes after
            // the last NUL are dropped.
            if (c == 0) {
                out.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(XdgMailBackendTest, HostileSubjectAndBodyReachXdgEmailAsOneArgumentEach) {
    // This file would appear if a shell ever interpreted the subject or the body, as both contain
    // commands that create it.
    const std::string pwned = dir.file("pwned");
    const std::string subject = "ZEL \"QMV\" ; touch " + pwned + " $(touch " + pwned + ") `id`";
    const std::string body = "line 1\r\n'quoted' && rm -rf ~ ; $(touch " + pwned + ")\r\n";
    writeFile(dir.file("zelA1B2"), "REGEDIT4\r\n");
    MapiMessage m;
    m.subject = subject;
    m.noteText = body;
    // The last two fields are the path to read from and the name to show; they differ on purpose.
    m.files.push_back({0, 0, 0xFFFFFFFFu, dir.file("zelA1B2"), "Prod.reg"});
    auto b = backend();
    EXPECT_EQ(b.sendMail(m), mapiSuccess);
    auto args = argv();
    // One flag and three pairs of option and value make 7.
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[0], "--utf8");
    EXPECT_EQ(args[1], "--subject");
    EXPECT_EQ(args[2], subject);
    EXPECT_EQ(args[3], "--body");
    EXPECT_EQ(args[4], "line 1\n'quoted' && rm -rf ~ ; $(touch " + pwned + ")\n");
    EXPECT_EQ(args[5], "--attach");
    // The attachment is a copy under the message's name, in a private folder that outlives the
    // call (the caller deletes its own temporary file at once).
    EXPECT_EQ(std::filesystem::path(args[6]).filename(), "Prod.reg");
    EXPECT_NE(args[6], dir.file("zelA1B2"));
    EXPECT_EQ(readFile(args[6]), "REGEDIT4\r\n");
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST_F(XdgMailBackendTest, BodyReachesTheMailClientWithLineFeeds) {
    // CR LF counts as one line break, not two, and a lone CR is a break as well. Bytes beyond
    // ASCII pass through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n\r\nc", "a\nb\n\nc"},
        {"a\nb", "a\nb"},
        {"a\rb\r", "a\nb\n"},
        {"\r\n", "\n"},
        {"caf\xc3\xa9\r\n", "caf\xc3\xa9\n"},
    };
    auto b = backend();
    for (const auto& [body, expected] : cases) {
        MapiMessage m;
        m.noteText = body;
        EXPECT_EQ(b.sendMail(m), mapiSuccess);
        auto args = argv();
        // The message has no subject or attachment, so the list is --utf8, --body and the text at
        // index 2.
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[2], expected);
    }
}

TEST_F(XdgMailBackendTest, AttachmentNameCannotLeaveThePrivateFolder) {
    writeFile(dir.file("src"), "x");
    MapiMessage m;
    m.files.push_back({0, 0, 0xFFFFFFFFu, dir.file("src"), "../../evil.reg"});
    auto b = backend();
    EXPECT_EQ(b.sendMail(m), mapiSuccess);
    auto args = argv();
    ASSERT_EQ(args.size(), 3u);  // no empty --subject / --body
    // The slashes became underscores and the dots stayed, so the name is a single path component
    // and cannot climb out of the folder.
    EXPECT_EQ(std::filesystem::path(args[2]).filename(), ".._.._evil.reg");
}

TEST_F(XdgMailBackendTest, ResultsFromExitCodesAndMissingFiles) {
    auto b = backend();
    MapiMessage m;
    m.subject = "s";
    m.files.push_back({0, 0, 0xFFFFFFFFu, dir.file("nothere"), "Prod.reg"});
    // The script would exit with 0 here, so this error has to come from the backend's own look at
    // the file.
    EXPECT_EQ(b.sendMail(m), mapiErrorAttachmentNotFound);
    // Without attachments, the results below depend on the exit code alone.
    m.files.clear();
    struct Case {
        int exit;
        MapiResult result;
    };
    // Exit code first, expected MAPI result second: an exit with 5 must come back as 12.
    for (auto c : {Case{0, 0}, Case{3, 1}, Case{4, 2}, Case{2, 11}, Case{5, 12}}) {
        setEmailExit(c.exit);
        EXPECT_EQ(b.sendMail(m), c.result) << c.exit;
    }
}

TEST_F(XdgMailBackendTest, ClientsDefaultAndInstalled) {
    auto b = backend();
    EXPECT_FALSE(b.mapiInstalled());  // no mailto handler yet
    // The old entry must be gone afterwards: the list is replaced, not extended.
    std::vector<std::string> list{"old"};
    EXPECT_TRUE(b.listMailClients(list));
    // The order ignores case; sorted by byte, the capital F would come first.
    EXPECT_EQ(list, (std::vector<std::string>{"another client", "Fake Mail"}));

    // The caller passes the display name, and what gets stored is the id of the desktop entry.
    EXPECT_TRUE(b.writeDefaultMailClient("Fake Mail"));
    EXPECT_EQ(readFile(dir.file("default")), "fakemail.desktop\n");
    std::string name;
    EXPECT_TRUE(b.readDefaultMailClient(name));
    EXPECT_EQ(name, "Fake Mail");
    EXPECT_TRUE(b.mapiInstalled());
    EXPECT_TRUE(b.writeDefaultMailClient("ANOTHER CLIENT"));
    // The file sub/another.desktop has the id sub-another.desktop: the folder separator turns into
    // a dash.
    EXPECT_EQ(readFile(dir.file("default")), "sub-another.desktop\n");
    // A name that belongs to no listed client is refused with an exception.
    EXPECT_THROW(b.writeDefaultMailClient("$(reboot)"), std::runtime_error);

    // When there is no profile, the result is false and the caller's string is left alone.
    std::string profile = "kept";
    EXPECT_FALSE(b.defaultMapiProfile(profile));
    EXPECT_EQ(profile, "kept");

    XdgMailOptions o;
    // The default handler set above is still in place, so the two refusals below are due to the
    // missing program.
    o.xdgEmail = dir.file("bin/no-such-program");
    o.xdgMime = dir.file("bin/xdg-mime");
    o.applicationDirs = {dir.file("apps")};
    o.environment = zeltest::privateXdgEnvironment(dir.file("xdg"));
    XdgMailBackend without(o);
    EXPECT_FALSE(without.mapiInstalled());
    EXPECT_FALSE(without.loadLibrary());
}

TEST_F(XdgMailBackendTest, EverySimpleMapiFunctionExists) {
    auto b = backend();
    MapiFunctionTable t;
    // Each call fills in one function, and all six collect in the same table.
    for (auto name : {"MAPILogon", "MAPILogoff", "MAPISendMail", "MAPIFreeBuffer", "MAPIAddress",
                      "MAPIResolveName"})
        b.lookup(name, t);
    EXPECT_TRUE(t.sendMail && t.logon && t.logoff && t.freeBuffer && t.address && t.resolveName);
}

TEST_F(XdgMailBackendTest, SendMapiMailReachesTheComposeWindowWithoutAShell) {
    // Sets the mail handler directly, without going through the backend, before the loader is
    // made.
    writeFile(dir.file("default"), "fakemail.desktop\n");
    writeFile(dir.file("zelTMP1"), "REGEDIT4\r\n\r\n");
    auto b = backend();
    zel::TMapiLoader loader(b);
    const std::string pwned = dir.file("pwned");
    const std::string subject = "ZEL QMV 3.1.0 Session (a\";b $(touch " + pwned + ").reg)";
    // The same check one layer higher: the loader gets its functions from the backend, and the
    // text must still arrive as single arguments.
    zel::sendMapiMail(loader, dir.file("zelTMP1"), "a\";b $(touch " + pwned + ").reg", subject,
                      "select \"open it\"; `touch " + pwned + "`");
    auto args = argv();
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[2], subject);
    EXPECT_EQ(args[4], "select \"open it\"; `touch " + pwned + "`");
    // Reads the copy the script took during the call, not the path it was given.
    EXPECT_EQ(readFile(dir.file("attached")), "REGEDIT4\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(pwned));
}
