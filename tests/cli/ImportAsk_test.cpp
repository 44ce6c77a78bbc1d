// `zelsession import --ask` opens mailed ".reg" attachments: such a file may carry sessions and
// nothing else, and what it does must be readable before the user says yes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Commands.h"
#include "platform/registry/Registry.h"
#include "support/ZelsessionFixture.h"
#include "transfer/RegistryExport.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;
using Outcome = zeltest::CliOutcome;

// The maker's root as .reg files and messages spell it, with the full hive name. Reading through
// RegKey uses kMakerRootKey instead.
const std::string kFileRoot = "HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.";

class ImportAsk : public zeltest::ZelsessionFixture {
  protected:
    // Fills version 3.1.0 with two sessions whose sizes the previews are checked against. Prod
    // gets 39 values and a DefaultACLs subkey with two more, which makes 2 keys and 41 values;
    // Test is 1 key with 1 value. The hive is a local and closes before the first command runs.
    void SetUp() override {
        ZelsessionFixture::SetUp();
        auto hive = Hive::open(registry);
        RegKey::create(hive, zel::kMakerRootKey).setDword("ExportLogonInfo", 0);
        RegKey::create(hive, std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0")
            .setString("CurrentSession", "Prod");
        auto prod = RegKey::create(hive, zel::sessionKeyPath("QMV", "3.1.0", "Prod"));
        for (int i = 0; i < 39; ++i) prod.setString("V" + std::to_string(i), "x");
        auto acls = prod.createSubkey("DefaultACLs");
        acls.setString("SUPER.SUPER", "G-RWEP");
        acls.setString("255,255", "D-P");
        RegKey::create(hive, zel::sessionKeyPath("QMV", "3.1.0", "Test")).setString("A", "b");
    }
    // Runs import with the answer given on standard input.
    Outcome ask(const std::string& file, const std::string& answer, bool withAsk = true) {
        std::istringstream in(answer);
        zel::cli::setImportAnswers(&in);
        Outcome r = withAsk ? run({"import", "--ask", file}) : run({"import", file});
        zel::cli::setImportAnswers(nullptr);
        return r;
    }
    // The registry's files, byte for byte (the hive is closed between commands, so the log is
    // folded into the main file).
    std::string registryBytes() {
        std::string all = readFile(registry);
        // Companion files that a SQLite database may have beside it. They count as part of the
        // state when present and are passed over when not.
        for (const char* suffix : {"-wal", "-shm"})
            if (std::filesystem::exists(registry + suffix)) all += readFile(registry + suffix);
        return all;
    }
};

TEST_F(ImportAsk, RefusesEverythingButSessionsAndChangesNothing) {
    struct Case {
        const char* what;
        std::string body;
        int line;
        std::string message;
    };
    const std::string qmv = kFileRoot + "\\QMV";
    const std::vector<Case> cases = {
        {"maker's root deleted", "[-" + kFileRoot + "]\r\n", 3,
         "the file deletes the maker's root key " + kFileRoot + " with everything below it"},
        {"product deleted", "[-" + qmv + "]\r\n", 3,
         "the file deletes the product " + qmv + " with everything below it"},
        {"version deleted", "[-" + qmv + "\\3.1.0]\r\n", 3, "the file deletes the version"},
        {"Sessions key deleted", "[-" + qmv + "\\3.1.0\\Sessions]\r\n", 3,
         "the file deletes the Sessions key"},
        {"logon export switched on",
         "[" + kFileRoot + "]\r\n\"ExportLogonInfo\"=dword:00000001\r\n", 4,
         "the file sets the value \"ExportLogonInfo\" on " + kFileRoot +
             ", which is not a session"},
        {"current session changed", "[" + qmv + "\\3.1.0]\r\n\"CurrentSession\"=\"Evil\"\r\n", 4,
         "the file sets the value \"CurrentSession\" on " + qmv +
             "\\3.1.0, which is not a session"},
        {"value deleted on the product", "[" + qmv + "]\r\n\"Flag\"=-\r\n", 4,
         "the file deletes the value \"Flag\" on " + qmv},
        {"key above a session", "[" + qmv + "\\3.1.0\\Sessions]\r\n", 3,
         "the key " + qmv + "\\3.1.0\\Sessions is not a session"},
        // A harmless session first does not let the rest through: the file is refused whole.
        {"session, then product deleted",
         "[" + qmv + "\\3.1.0\\Sessions\\New]\r\n\"A\"=\"b\"\r\n\r\n[-" + qmv + "]\r\n", 6,
         "the file deletes the product"},
    };
    const std::string before = registryBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("mailed.reg", "REGEDIT4\r\n\r\n" + c.body);
        // A yes is waiting on the input, so it is the file's content and not the answer that stops
        // the import.
        Outcome r = ask(file, "y\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "") << "nothing is shown or asked";
        // The message names the file and the line, so that the user can find the entry that was
        // refused.
        EXPECT_NE(r.err.find(file + ", line " + std::to_string(c.line) + ": " + c.message),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("a mailed session file may only add, change or delete sessions"),
                  std::string::npos);
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos);
        EXPECT_EQ(registryBytes(), before) << "the registry's bytes are unchanged";
    }
    // Plain import, used for restores, still carries out deletions.
    const std::string restore = write("restore.reg", "REGEDIT4\r\n\r\n[-" + qmv + "]\r\n");
    Outcome r = ask(restore, "", false);
    EXPECT_EQ(r.status, 0) << r.err;
    // The deleted product held Prod and Test, both in version 3.1.0. The same deletion was refused
    // above when it came with --ask.
    EXPECT_EQ(r.out.rfind("2 sessions deleted in QMV 3.1.0\n", 0), 0u) << r.out;
    EXPECT_FALSE(Hive::open(registry)->keyExists(std::string(zel::kMakerRootKey) + "\\QMV"));
}

TEST_F(ImportAsk, PreviewCountsWhatADeletionRemoves) {
    const std::string file =
        write("mailed.reg", "REGEDIT4\r\n\r\n[-" + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Prod]\r\n");
    const std::string before = registryBytes();
    Outcome no = ask(file, "n\n");
    // Declining ends with status 1, so a caller can tell it from an import that was carried out.
    EXPECT_EQ(no.status, 1);
    // The counts include what lies below the session: its own key and DefaultACLs make 2 keys, 39
    // values and 2 templates make 41. They come from the registry, as the file names nothing but
    // the key.
    EXPECT_EQ(no.out.rfind("deleted session Prod of QMV 3.1.0: 2 keys, 41 values (" + kFileRoot +
                               "\\QMV\\3.1.0\\Sessions\\Prod)\n",
                           0),
              0u)
        << no.out;
    EXPECT_NE(no.out.find("Nothing was imported"), std::string::npos);
    EXPECT_EQ(registryBytes(), before);

    // The same file again with the other answer: the deletion shown before is now carried out.
    Outcome yes = ask(file, "y\n");
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_FALSE(Hive::open(registry)->keyExists(zel::sessionKeyPath("QMV", "3.1.0", "Prod")));
}

TEST_F(ImportAsk, PreviewShowsControlCharactersOfNames) {
    // A value name that would rewind the terminal line and print a harmless text over the
    // deletion shown before it.
    const std::string file =
        write("mailed.reg", "Windows Registry Editor Version 5.00\r\n\r\n[-" + kFileRoot +
                                "\\QMV\\3.1.0\\Sessions\\Test]\r\n\r\n[" + kFileRoot +
                                "\\QMV\\3.1.0\\Sessions\\Ne\x1b[0mw\xE2\x80\xAE]\r\n"
                                "\"x\x1b[1A\x1b[2K\\rnothing to see\\n\"=\"v\"\r\n");
    Outcome r = ask(file, "n\n");
    EXPECT_EQ(r.status, 1);
    // Neither the escape character, nor a carriage return, nor the right-to-left override (U+202E,
    // the three bytes below) may reach the terminal raw, for each could change how the lines
    // already shown are read.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos) << r.out;
    // The deletion comes first in the file and has to stay readable whatever names follow it.
    EXPECT_NE(r.out.find("deleted session Test of QMV 3.1.0: 1 key, 1 value"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("added session Ne\\e[0mw\\u202e of QMV 3.1.0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 session added, 1 deleted in QMV 3.1.0\n"), std::string::npos) << r.out;

    // With --verbose every change is shown, value names made visible the same way.
    std::istringstream in("n\n");
    // ask() has no way to pass --verbose, so the answers are set by hand here. They must be set
    // back to null before the stream goes out of scope.
    zel::cli::setImportAnswers(&in);
    Outcome verbose = run({"import", "--ask", "--verbose", file});
    zel::cli::setImportAnswers(nullptr);
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.out.find('\x1b'), std::string::npos) << verbose.out;
    // Key paths go through the same conversion as session names, and so do the value names checked
    // next.
    EXPECT_NE(verbose.out.find("added key " + kFileRoot + "\\QMV\\3.1.0\\Sessions\\Ne\\e[0mw\\u202e\n"),
              std::string::npos)
        << verbose.out;
    EXPECT_NE(verbose.out.find("added value \"x\\e[1A\\e[2K\\rnothing to see\\n\" (REG_SZ)"),
              std::string::npos)
        << verbose.out;
}

TEST_F(ImportAsk, SessionNamedOnlyThroughAKeyBelowItIsAnAddedSession) {
    // The file has a section only for DefaultACLs below this key and none for the session itself.
    // Importing it creates the session key on the way, and the preview must say so.
    const std::string session = kFileRoot + "\\QMV\\3.1.0\\Sessions\\BrandNew";
    const std::string file =
        write("mailed.reg",
              "REGEDIT4\r\n\r\n[" + session + "\\DefaultACLs]\r\n\"SUPER.SUPER\"=\"G-RWEP\"\r\n");
    Outcome brief = ask(file, "n\n");
    EXPECT_EQ(brief.status, 1);
    // The user reads of a new session, not merely of a key below one; the summary counts it as one
    // added.
    EXPECT_EQ(brief.out.rfind("added session BrandNew of QMV 3.1.0\n"
                              "1 session added in QMV 3.1.0\n",
                              0),
              0u)
        << brief.out;

    std::istringstream in("y\n");
    zel::cli::setImportAnswers(&in);
    Outcome verbose = run({"import", "--ask", "--verbose", file});
    zel::cli::setImportAnswers(nullptr);
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    // The session key is listed first although the file never names it alone, then its subkey,
    // then the value: parents come before what they hold.
    EXPECT_EQ(verbose.out.rfind("added key " + session + "\n" + "added key " + session +
                                    "\\DefaultACLs\n" + "added value \"SUPER.SUPER\" (REG_SZ)",
                                0),
              0u)
        << verbose.out;
    // After the yes the registry really has the session that the preview announced.
    EXPECT_TRUE(Hive::open(registry)->keyExists(zel::sessionKeyPath("QMV", "3.1.0", "BrandNew")));
}

}  // namespace
