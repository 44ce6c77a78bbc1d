// zelsession summary on the sample registry: the bytes, the output file, and the refusals. That
// the bytes equal what the Properties dialog prints is checked beside the dialog's tests.
#include <gtest/gtest.h>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "app/VersionInfo.h"
#include "cli/Commands.h"
#include "platform/memory/MemoryStatus.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "support/ChildProcess.h"
#include "support/ZelsessionFixture.h"
#include "transfer/RegistryExport.h"

namespace {

using Outcome = zeltest::CliOutcome;

// Round figures make the expected lines easy to work out: availPhys of 5 << 30 bytes is 5 * 1024 =
// 5120 MB, and the 18432 MB of Total Memory is totalPhys plus totalPageFile, (16 + 2) * 1024.
// Changing a figure here changes the strings expected in the memory test below.
zel::platform::TMemoryStatus fixedMemory() {
    zel::platform::TMemoryStatus s;
    s.memoryLoad = 42;
    s.totalPhys = uint64_t(16) << 30;
    s.availPhys = uint64_t(5) << 30;
    s.totalPageFile = uint64_t(2) << 30;
    s.availPageFile = uint64_t(1) << 30;
    return s;
}

class Summary : public zeltest::ZelsessionFixture {
  protected:
    // Every test starts from a freshly imported demo.reg. The import is asserted, not just
    // expected, because a fatal failure in SetUp makes gtest skip the test body, which would
    // otherwise fail on missing sessions and hide the cause.
    void SetUp() override {
        ZelsessionFixture::SetUp();
        zel::cli::setSummaryMemorySource(&fixedMemory);
        const Outcome imported = run({"import", ZEL_SOURCE_DIR "/samples/demo.reg"});
        ASSERT_EQ(imported.status, 0) << imported.err;
    }
    void TearDown() override {
        // The memory source is set through a free function and so outlives the fixture object.
        // gtest runs TearDown even after a fatal failure in SetUp, so the fixed figures do not
        // leak into later tests.
        zel::cli::setSummaryMemorySource(nullptr);
        ZelsessionFixture::TearDown();
    }
};

TEST_F(Summary, WritesTheSummaryOfAStoredSession) {
    const Outcome o = run({"summary", "BASTIONE", "2.0.0", "Security"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string& t = o.out;
    // "Session: " is 9 characters, "Security" 8 and CR LF 2, which gives the 19 compared here.
    EXPECT_EQ(t.substr(0, 19), "Session: Security\r\n");
    // Each part is searched for on its own, so the order of the lines is not checked. The tabs,
    // the padding of the ACL lines and the line end belong to the expected bytes.
    for (const char* part :
         {"\t\tApplication Name = BASTIONE\r\n", "\t\tVersion = 2.0.0\r\n",
          "\t\tComment = Safeguard administration\r\n", "\t\tPort = 3000\r\n",
          "\t\tAutomatic logoff after = 15 minutes of inactivity\r\n",
          "\t\tMultiple Object Processing - ALTER existing objects, but do not ADD new objects\r\n",
          "\t\tMultiple ACL Processing - REPLACE entire entry, deleting existing entries\r\n",
          "\t\tOWNER ID: 255,255\r\n",
          "\t\tSECURITY.ADMIN       Grant    R,W,E,P         \r\n",
          "\t\tOPS.*                Deny     P               \r\n"})
        EXPECT_NE(t.find(part), std::string::npos) << part << "\nin\n" << t;
    EXPECT_EQ(t.find("Memory Pool"), std::string::npos) << "not a tab of BASTIONE";
    // The heading has 17 characters, so the first CR is at 17 and the first LF must be at 18. A
    // bare LF ahead of the first pair would make the two positions differ.
    EXPECT_EQ(t.find('\n', 0), t.find("\r\n") + 1) << "CR LF line ends";
}

TEST_F(Summary, TakesTheMemoryFiguresOfTheMachineForProductsThatShowThem) {
    const Outcome o = run({"summary", "QMV", "3.1.0", "Production"});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* part : {"\t\tCurrent Memory = 42%\r\n", "\t\tAvailable Physical Memory = 5120 MB\r\n",
                             "\t\tTotal Memory = 18432 MB\r\n",
                             "\t\tBuffer Size (Event Entries) = 5000\r\n",
                             "\t\t\tSMTP Address = mail.example.com\r\n"})
        EXPECT_NE(o.out.find(part), std::string::npos) << part << "\nin\n" << o.out;
}

TEST_F(Summary, OutputFileHoldsTheSameBytes) {
    // The same lower-case names go to both runs, so the file and the standard output can be
    // compared whole. With -o nothing may appear on standard output.
    const std::string file = dir.file("security.txt");
    const Outcome toFile = run({"summary", "bastione", "2.0.0", "security", "-o", file});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    const Outcome toOut = run({"summary", "bastione", "2.0.0", "security"});
    EXPECT_EQ(readFile(file), toOut.out);
    // Names find their keys without case and show as the dialog opened with them shows them.
    EXPECT_EQ(toOut.out.substr(0, 19), "Session: security\r\n");
    // The product was typed as bastione, yet this field reads BASTIONE, while the heading keeps
    // the session name as it was typed.
    EXPECT_NE(toOut.out.find("\t\tApplication Name = BASTIONE\r\n"), std::string::npos);
}

TEST_F(Summary, RefusesWhatIsMissingAndCreatesNothing) {
    struct Case {
        zel::cli::Args args;
        int status;
        std::string err;
    };
    // The messages are compared whole, so just one problem is reported: the NOPE case names the
    // product and says nothing of its version or session. The last name is a\b at run time; a
    // backslash separates registry keys, so it cannot be part of a single key's name.
    const Case cases[] = {
        {{"summary", "QMV", "3.1.0", "Nope"}, 1, "zelsession summary: no session Nope\n"},
        {{"summary", "QMV", "9.9", "Production"}, 1, "zelsession summary: no version 9.9\n"},
        {{"summary", "NOPE", "1.0", "S"}, 1, "zelsession summary: no product NOPE\n"},
        {{"summary", "QMV", "3.1.0", "a\\b"}, 1, "zelsession summary: invalid name \"a\\b\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out, "");
    }
    // Looks into the registry directly, since a lookup that created the keys it failed to find
    // would still print the right refusal.
    auto hive = zel::reg::Hive::open(registry);
    EXPECT_FALSE(hive->keyExists(zel::sessionKeyPath("QMV", "3.1.0", "Nope")));
    EXPECT_FALSE(hive->keyExists(std::string(zel::kMakerRootKey) + "\\QMV\\9.9"));
}

TEST_F(Summary, WrongCommandLinesShowTheUsage) {
    // Only the first element spells out its type: the loop deduces the element type from it, as a
    // nested brace list has no type of its own.
    for (const zel::cli::Args& args :
         {zel::cli::Args{"summary"}, {"summary", "QMV", "3.1.0"},
          {"summary", "QMV", "3.1.0", "Production", "extra"},
          {"summary", "QMV", "3.1.0", "Production", "-o"},
          {"summary", "QMV", "3.1.0", "Production", "--bogus"}}) {
        const Outcome o = run(args);
        // Status 2 means a wrong command line, as opposed to 1 for a correct one that cannot be
        // carried out.
        EXPECT_EQ(o.status, 2) << args.size();
        EXPECT_NE(o.err.find("zelsession summary PRODUCT VERSION SESSION [-o FILE]"),
                  std::string::npos);
    }
    const Outcome help = run({"summary", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("zelsession summary PRODUCT"), std::string::npos);
}

TEST_F(Summary, UnwritableOutputIsRefused) {
    // The test never creates missing-folder, so the output file cannot be opened although the
    // session itself exists.
    const std::string file = dir.file("missing-folder/out.txt");
    const Outcome o = run({"summary", "QMV", "3.1.0", "Production", "-o", file});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("zelsession summary: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(file), std::string::npos) << o.err;
}

TEST_F(Summary, TheProgramReadsTheUtilitysOwnWindowSettings) {
    // The version resource that the build gives the utility (and this test program).
    zel::TSessionLocator utility;
    ASSERT_TRUE(zel::ReadVersionInfo(zel::ProgramFile(), utility));
    // An empty path would make the comparison below pass when neither side had found anything, and
    // would put the Window key at the top of the registry.
    ASSERT_FALSE(utility.versionKeyPath().empty());
    EXPECT_EQ(zel::BuiltVersionInfo().versionKeyPath(), utility.versionKeyPath());
    EXPECT_EQ(zel::BuiltVersionInfo().fileDescription(), utility.fileDescription());

    // Switched off in the Properties dialog; zelsession, a program of its own, says so.
    zel::reg::RegKey::create(zel::reg::Hive::open(registry), utility.versionKeyPath() + "\\Window")
        .setString("ConfirmAppOnExit", "0");
    zeltest::ChildProcess::Options options;
    // The child is a process of its own and learns of the test's registry through this variable.
    // The memory source set in SetUp does not reach it, so no memory figure is expected from its
    // output.
    options.environment = {"ZEL_REGISTRY=" + registry};
    zeltest::ChildProcess program(
        ZEL_ZELSESSION, {ZEL_ZELSESSION, "summary", "QMV", "3.1.0", "Production"}, options);
    // Output is read to its end before the wait, because a child blocked on a full pipe would
    // never exit.
    const std::string out = program.readAll();
    EXPECT_EQ(program.wait(), 0);
    EXPECT_NE(out.find("\t\tConfirm On Exit = \t\tFALSE\r\n"), std::string::npos) << out;
}

}  // namespace
