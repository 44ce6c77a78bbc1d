// Faults and bad input at the registry's door, each run as a user runs zelsession (a program of
// its own, with its own environment): the exit status, the message, and where a command is
// refused, a registry whose bytes are what they were.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using zel::reg::Hive;
using zel::reg::RegKey;
using zeltest::ChildProcess;

namespace {

namespace fs = std::filesystem;

const std::string kVersion = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0";
const std::string kProd = kVersion + "\\Sessions\\Prod";
const char* const kSessionFile =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Imported]\r\n"
    "\"Host_IP_Addr\"=\"10.1.1.1\"\r\n";

using zeltest::fileMode;
using zeltest::readFile;

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

class RegistryFaultsTest : public ::testing::Test {
  protected:
    zeltest::TempDir dir;
    std::string registry = dir.file("registry.db");

    // A registry with one session, closed again (no -wal or -shm left).
    void makeRegistry(const std::string& file) {
        auto hive = Hive::open(file);
        RegKey::create(hive, kProd).setString("Host_IP_Addr", "10.0.0.1");
    }
    Outcome run(const std::vector<std::string>& args, ChildProcess::Options options = {}) {
        if (options.environment.empty()) options.environment = {"ZEL_REGISTRY=" + registry};
        options.errorToOutput = true;
        std::vector<std::string> argv{ZEL_ZELSESSION};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess child(ZEL_ZELSESSION, argv, options);
        Outcome outcome;
        outcome.output = child.readAll();
        outcome.status = child.wait();
        return outcome;
    }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }
};

// A registry the user may read but not write, in a folder the user may write (SQLite keeps its
// shared-memory file there) or may not (a shared or read-only place, where no -shm file can be
// made): listed and exported, never changed, and nothing is added to the folder. As root, the
// commands run as another user, for whom the rights hold.
TEST_F(RegistryFaultsTest, ReadOnlyRegistryIsListedAndExported) {
    const struct {
        const char* what;
        unsigned fileMode;
        unsigned folderMode;
    } places[] = {
        {"a read-only file in the user's folder", 0444, 0755},
        {"a read-only file in a folder the user cannot write", 0444, 0555},
        {"the user's file in a folder the user cannot write", 0644, 0555},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        const std::string folder = dir.file("home");
        fs::remove_all(folder);
        fs::create_directory(folder);
        registry = folder + "/registry.db";
        makeRegistry(registry);
        ChildProcess::Options options;
        options.environment = {"ZEL_REGISTRY=" + registry};
        if (::geteuid() == 0) {
            options.uid = options.gid = 65534;
            ::chmod(dir.path().c_str(), 0755);
            ::chown(folder.c_str(), 65534, 65534);
            ::chown(registry.c_str(), 65534, 65534);
        }
        ::chmod(registry.c_str(), place.fileMode);
        ::chmod(folder.c_str(), place.folderMode);
        const std::string before = readFile(registry);

        const struct {
            std::vector<std::string> args;
            std::string expected;
        } cases[] = {
            {{"list", "QMV", "3.1.0"}, "Prod\t10.0.0.1"},
            {{"export", "QMV", "3.1.0", "Prod"}, "\"Host_IP_Addr\"=\"10.0.0.1\""},
        };
        for (const auto& c : cases) {
            Outcome o = run(c.args, options);
            EXPECT_EQ(o.status, 0) << c.args[0] << ": " << o.output;
            EXPECT_NE(o.output.find(c.expected), std::string::npos) << o.output;
        }
        Outcome refused = run({"import", write("s.reg", kSessionFile)}, options);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.output.find("cannot be written"), std::string::npos) << refused.output;
        EXPECT_EQ(readFile(registry), before);
        if (place.folderMode == 0555) {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"registry.db"});
        }
        ::chmod(folder.c_str(), 0755);
    }
}

// A log with changes but no -shm file beside it, in a folder where none can be made: those
// changes cannot be read, so the registry is refused with a message rather than read without them.
TEST_F(RegistryFaultsTest, LogWithoutItsSharedMemoryIsRefusedWhereNoneCanBeMade) {
    const std::string folder = dir.file("copy");
    fs::create_directory(folder);
    {
        auto window = Hive::open(registry);  // keeps its changes in the log while open
        RegKey::create(window, kProd).setString("Host_IP_Addr", "10.0.0.9");
        for (const char* suffix : {"", "-wal"})
            fs::copy_file(registry + suffix, folder + "/registry.db" + suffix);
    }
    ChildProcess::Options options;
    options.environment = {"ZEL_REGISTRY=" + folder + "/registry.db"};
    if (::geteuid() == 0) {
        options.uid = options.gid = 65534;
        ::chmod(dir.path().c_str(), 0755);
        for (const char* suffix : {"", "-wal"})
            ::chown((folder + "/registry.db" + suffix).c_str(), 65534, 65534);
    }
    ::chmod(folder.c_str(), 0555);
    Outcome o = run({"list", "QMV", "3.1.0"}, options);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("cannot be read: its log"), std::string::npos) << o.output;
}

// Commands refused at the registry's door: status, message, and the file as it was.
TEST_F(RegistryFaultsTest, RefusedRegistriesStayAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> args;
        std::string message;
    };
    const std::string session = write("s.reg", kSessionFile);
    const Case cases[] = {
        {"another program's database",
         [&] {
             sqlite3* db = nullptr;
             sqlite3_open(registry.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         {"import", session},
         "is not a registry hive of this program"},
        {"a text file",
         [&] { std::ofstream(registry) << "not a database, but somebody's notes\n"; },
         {"list"},
         "is not a registry hive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(registry);
        c.prepare();
        const std::string before = readFile(registry);
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1) << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
        EXPECT_EQ(readFile(registry), before);
        EXPECT_FALSE(fs::exists(registry + "-wal"));  // not switched to WAL before the refusal
    }
}

TEST_F(RegistryFaultsTest, WithoutAnyRegistryLocationTheCommandsStop) {
    const std::string work = dir.file("work");
    fs::create_directory(work);
    ChildProcess::Options options;
    options.environment = {"ZEL_REGISTRY", "XDG_CONFIG_HOME", "HOME"};  // all three unset
    options.workingFolder = work;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"export", "QMV", "3.1.0", "Prod"},
          {"import", write("s.reg", kSessionFile)}}) {
        Outcome o = run(args, options);
        EXPECT_EQ(o.status, 1) << args[0] << ": " << o.output;
        EXPECT_NE(o.output.find("none of ZEL_REGISTRY, XDG_CONFIG_HOME and HOME is set"),
                  std::string::npos)
            << o.output;
    }
    EXPECT_TRUE(fs::is_empty(work));  // no ./.config made in the working folder
}

TEST_F(RegistryFaultsTest, LinkedRegistryIsFollowedAndFilesArePrivate) {
    // A registry reached through a symbolic link: used, and the link stays a link.
    const std::string real = dir.file("real.db");
    makeRegistry(real);
    fs::create_symlink(real, registry);
    Outcome o = run({"import", write("s.reg", kSessionFile)});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(fs::is_symlink(registry));
    EXPECT_TRUE(Hive::open(real)->keyExists(kVersion + "\\Sessions\\Imported"));

    // A registry (and its -wal and -shm files) readable by everyone becomes private when opened.
    auto window = Hive::open(real);  // keeps -wal and -shm in place
    RegKey::create(window, kProd).setString("Comment_Remarks", "open in a window");
    for (const char* suffix : {"", "-wal", "-shm"}) ::chmod((real + suffix).c_str(), 0666);
    o = run({"list", "QMV", "3.1.0"});
    EXPECT_EQ(o.status, 0) << o.output;
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(fileMode(real + suffix), 0600u) << suffix;

    // An export that carries logon values is private, also when it replaces a readable file.
    RegKey::create(window, "\\Software\\Veltrane Systems Inc.").setDword("ExportLogonInfo", 1);
    const std::string exported = write("Prod.reg", "older export");
    ::chmod(exported.c_str(), 0644);
    // The partial file a killed export left beside it goes with the next export.
    const std::string partial = write(".Prod.reg.kIlLd9", "half an exp");
    o = run({"export", "QMV", "3.1.0", "Prod", "-o", exported});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(fileMode(exported), 0600u);
    EXPECT_FALSE(fs::exists(partial));
}

TEST_F(RegistryFaultsTest, ImportUsesNoTemporaryFolderUnlessADryRunNeedsOne) {
    const std::string temp = dir.file("tmp");
    fs::create_directory(temp);
    ChildProcess::Options options;
    options.environment = {"ZEL_REGISTRY=" + registry, "TMPDIR=" + temp};
    const std::string session = write("s.reg", kSessionFile);
    // A dry run without a registry works on a throw-away hive in a temporary folder, removed
    // again; the others need none.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "--dry-run", session}, {"import", session},
          {"import", "--dry-run", session}}) {
        Outcome o = run(args, options);
        EXPECT_EQ(o.status, 0) << o.output;
        EXPECT_TRUE(fs::is_empty(temp)) << args[1];
    }
}

// A dry run only reads: while another program holds the write lock (longer than the wait for a
// lock), it answers at once, and the registry holds only what that program wrote.
TEST_F(RegistryFaultsTest, DryRunNeitherWritesNorWaitsForAWriter) {
    makeRegistry(registry);
    ChildProcess writer(ZEL_HOLD_WRITE, {ZEL_HOLD_WRITE, registry, "8000", kProd, "Server", "$W"});
    std::string line;
    ASSERT_TRUE(writer.readLine(line));
    ASSERT_EQ(line, "locked");
    const auto start = std::chrono::steady_clock::now();
    Outcome o = run({"import", "--dry-run", write("s.reg", kSessionFile)});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("Dry run: 2 change(s) would be made"), std::string::npos) << o.output;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(writer.running());
    ASSERT_TRUE(writer.readLine(line));
    EXPECT_EQ(line, "committed");
    EXPECT_EQ(writer.wait(), 0);
    auto hive = Hive::open(registry);
    EXPECT_FALSE(hive->keyExists(kVersion + "\\Sessions\\Imported"));
    EXPECT_EQ(RegKey::open(hive, kProd)->value("Server")->text(), "$W");
}

// Input refused by its size (or kind) before it is read.
TEST_F(RegistryFaultsTest, InputFilesAreRefusedBeforeTheyAreRead) {
    makeRegistry(registry);
    const std::string before = readFile(registry);
    const std::string large = dir.file("large.reg");
    std::ofstream(large).close();
    fs::resize_file(large, 300u << 20);  // sparse

    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"/dev/zero", "cannot read /dev/zero: is not a regular file"},
        {large, "the file is larger than 256 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Outcome o = run({"import", c.file});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
    }
    EXPECT_EQ(readFile(registry), before);
}

}  // namespace
