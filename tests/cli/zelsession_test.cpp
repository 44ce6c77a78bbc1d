/*
 * Drives the zelsession command line through the fixture's run(), which hands back exit status,
 * standard output and standard error, and then looks at the registry file to see what was really
 * written. Status 0 means done, 1 refused or declined, and 2 a wrong command line. Several tests
 * rely on the registry file not existing until an import writes it, so the order of dry run, real
 * import and repeated import matters. The ZEL_REGISTRY variable and the stream of answers for
 * --ask are state outside the fixture object that tests replace. The last test needs no registry
 * and reads the version resources of the built programs.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/VersionInfo.h"
#include "cli/Commands.h"
#include "platform/registry/Registry.h"
#include "support/ZelsessionFixture.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;

using Outcome = zeltest::CliOutcome;

class Zelsession : public zeltest::ZelsessionFixture {};

TEST_F(Zelsession, UsageErrorsExitTwo) {
    // In turn: no command, an unknown command, a missing file, an unknown option and one file too
    // many. Each must print the usage on standard error and leave standard output empty.
    const std::vector<zel::cli::Args> wrong = {
        {}, {"frobnicate"}, {"import"}, {"import", "--bogus", "a.reg"}, {"import", "a", "b"}};
    for (const auto& args : wrong) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("zelsession import FILE"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
    Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    EXPECT_NE(help.out.find("ZEL_REGISTRY"), std::string::npos);
    EXPECT_EQ(run({"import", "--help"}).status, 0);
    Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zelsession (ZEL Session Manager) " ZEL_VERSION_TEXT "\n");
    // Neither the errors nor the help and version runs above may create the registry file.
    EXPECT_FALSE(std::filesystem::exists(registry));
}

TEST_F(Zelsession, ImportsTheDemoRegistryAndPrintsTheChanges) {
    Outcome dry = run({"import", "--dry-run", ZEL_SOURCE_DIR "/samples/demo.reg"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // A summary per product version; --verbose lists every change.
    EXPECT_NE(dry.out.find("3 sessions added, 2 other changes in QMV 3.1.0\n"), std::string::npos)
        << dry.out;
    // "added key" lines belong to --verbose alone, and the verbose run below must in turn leave
    // out the "sessions added" summary: the two forms replace each other.
    EXPECT_EQ(dry.out.find("added key"), std::string::npos) << dry.out;
    Outcome verbose = run({"import", "--dry-run", "--verbose", ZEL_SOURCE_DIR "/samples/demo.reg"});
    EXPECT_NE(verbose.out.find("added key HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV"),
              std::string::npos);
    EXPECT_EQ(verbose.out.find("sessions added"), std::string::npos) << verbose.out;
    EXPECT_NE(dry.out.find("nothing was written"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(registry)) << "a dry run creates no registry";

    Outcome r = run({"import", ZEL_SOURCE_DIR "/samples/demo.reg"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Compares all but the last line, which differs: one run says nothing was written, the other
    // where it imported from. Searching back from size - 2 skips the final line feed; for "a\nb\n"
    // the search starts at index 2, finds the line feed at 1 and keeps "a".
    EXPECT_EQ(r.out.substr(0, r.out.rfind('\n', r.out.size() - 2)),
              dry.out.substr(0, dry.out.rfind('\n', dry.out.size() - 2)))
        << "the dry run lists exactly the changes the import makes";
    EXPECT_NE(r.out.find("imported from"), std::string::npos);
    auto hive = Hive::open(registry);
    // Paths inside the hive start at \Software, without the HKEY_CURRENT_USER that the .reg file
    // and the messages carry.
    EXPECT_TRUE(
        hive->keyExists("\\Software\\Veltrane Systems Inc.\\VISTRA\\4.2.0\\Sessions\\Archive"));

    // Importing the same file twice is no error: the second run finds every value in place. rfind
    // with position 0 matches at the very start only, so this is a starts-with test.
    Outcome again = run({"import", ZEL_SOURCE_DIR "/samples/demo.reg"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out.rfind("Nothing to change", 0), 0u);
}

TEST_F(Zelsession, RefusedInputExitsOneAndWritesNothing) {
    const std::string outside =
        write("outside.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0]\r\n"
              "\"CurrentSession\"=\"Prod\"\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Outcome]\r\n"
              "\"updater\"=\"/tmp/x\"\r\n");
    Outcome r = run({"import", outside});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(outside + ", line 6: the key HKEY_CURRENT_USER\\Software\\Microsoft"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(registry)) << "refused input does not touch the registry";

    const std::string bad = write("bad.reg",
                                  "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Veltrane "
                                  "Systems Inc.]\n\"x\"=dword:zz\n");
    Outcome b = run({"import", bad, "--dry-run"});
    EXPECT_EQ(b.status, 1);
    EXPECT_NE(b.err.find(", line 3: "), std::string::npos) << b.err;

    Outcome missing = run({"import", dir.file("no-such.reg")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    // A folder given as the file is refused like an unreadable file.
    EXPECT_EQ(run({"import", dir.path().string()}).status, 1);

    // A registry file that is not a hive is reported, not overwritten.
    const std::string notHive = write("not-a-hive.db", "hello, this is not a database at all");
    // From here on run() works on this file instead of the fixture's registry, so the step stands
    // at the end of the test.
    setenv("ZEL_REGISTRY", notHive.c_str(), 1);
    Outcome h = run({"import", ZEL_SOURCE_DIR "/samples/demo.reg"});
    EXPECT_EQ(h.status, 1);
    EXPECT_NE(h.err.find(notHive), std::string::npos) << h.err;
    std::ifstream in(notHive);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "hello, this is not a database at all");
}

}  // namespace

TEST_F(Zelsession, AskShowsTheChangesAndImportsOnlyOnYes) {
    const std::string file = write("mailed.reg",
                                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems "
                                   "Inc.\\QMV\\3.1.0\\Sessions\\Prod]\r\n"
                                   "\"Server\"=\"$ZGW1\"\r\n");
    const std::string key = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Prod";
    // The empty string stands for input that ends without an answer. It counts as no, just as the
    // two spoken refusals do, and all three exit with 1.
    for (const char* answer : {"n\n", "", "  no\n"}) {
        std::istringstream in(answer);
        // Only a pointer to the stream is handed over, and the stream dies with each pass, so a
        // new one must be set before the next run that asks.
        zel::cli::setImportAnswers(&in);
        Outcome r = run({"import", "--ask", file});
        EXPECT_EQ(r.status, 1) << answer;
        EXPECT_NE(r.out.find("? [y/N]"), std::string::npos);
        EXPECT_NE(r.out.find("Nothing was imported"), std::string::npos);
        EXPECT_FALSE(Hive::open(registry)->keyExists(key)) << answer;
    }
    // The blank before the y is ignored, and --ask is accepted after the file name as well as
    // before it.
    std::istringstream yes(" y\n");
    zel::cli::setImportAnswers(&yes);
    Outcome r = run({"import", file, "--ask"});
    // Taken back before the stream goes out of scope, so no later run reads from a dead object.
    zel::cli::setImportAnswers(nullptr);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("added session Prod of QMV 3.1.0\n1 session added in QMV 3.1.0\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(RegKey::open(Hive::open(registry), key)->value("Server")->text(), "$ZGW1");
    // --ask and --dry-run exclude each other. This is a usage error, so no answer has to be
    // supplied.
    EXPECT_EQ(run({"import", file, "--ask", "--dry-run"}).status, 2);
}

TEST(ZelsessionProgram, CarriesNoVersionResourceSoStartUpNeverTakesItForAClient) {
    // zelsession lies beside zelConfig; a program there with the utility's resource would be
    // discovered as a client of product "SetupDesk".
    zel::TSessionLocator loc;
    zel::ReadVersionInfo(ZEL_BINARY_DIR "/zelsession", loc);
    EXPECT_EQ(loc.internalName(), "");
    if (std::filesystem::exists(ZEL_BINARY_DIR "/zelConfig")) {  // built with the GUI
        // The counterpart to the check above: the same call does find a name where a resource
        // exists, so the empty name of zelsession is not just a reader that finds nothing.
        zel::ReadVersionInfo(ZEL_BINARY_DIR "/zelConfig", loc);
        EXPECT_EQ(loc.internalName(), "zelSetupDesk");
    }
}
