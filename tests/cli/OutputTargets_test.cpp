// Where zelsession's output goes, run as a user runs it (a program of its own): an -o FILE that is
// a pipe or a device is written into and stays what it was, and a standard output that refuses
// the bytes (a full device, a pipe whose reader has gone) ends with a message and status 1. The
// device nodes are made in the test's own folder, never a system device named as a target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/ZelsessionFixture.h"

namespace {

using zeltest::ChildProcess;

struct Outcome {
    int status = -1;
    std::string output;  // standard output, or standard error where output goes elsewhere
};

class OutputTargets : public zeltest::ZelsessionFixture {
  protected:
    void SetUp() override {
        ZelsessionFixture::SetUp();
        const zeltest::CliOutcome imported = run({"import", ZEL_SOURCE_DIR "/samples/demo.reg"});
        ASSERT_EQ(imported.status, 0) << imported.err;
    }
    Outcome runProgram(const zel::cli::Args& args, ChildProcess::Options options = {}) {
        options.environment = {"ZEL_REGISTRY=" + registry};
        std::vector<std::string> argv{ZEL_ZELSESSION};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess child(ZEL_ZELSESSION, argv, options);
        Outcome o;
        o.output = child.readAll();
        o.status = child.wait();
        return o;
    }
    // A character device node of the given numbers in the test's folder, or "" when this user
    // may not make one (or the folder's file system does not open devices).
    std::string deviceNode(const std::string& name, unsigned major, unsigned minor) {
        const std::string path = dir.file(name);
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return "";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return "";
        ::close(fd);
        return path;
    }
};

// What is at path: "fifo", "char 1,3", "file", "missing" or "other".
std::string nodeKind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISCHR(st.st_mode))
        return "char " + std::to_string(major(st.st_rdev)) + "," +
               std::to_string(minor(st.st_rdev));
    return "other";
}

const std::vector<zel::cli::Args> kFileCommands = {
    {"export", "QMV", "3.1.0", "Production"},
    {"export", "QMV", "3.1.0", "Production", "--acls"},
    {"export", "QMV"},
    {"export", "BELLWARD", "2.5.1"},
    {"summary", "BASTIONE", "2.0.0", "Security"},  // no memory figures, which change as it runs
};

std::string joined(const zel::cli::Args& args) {
    std::string text;
    for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

TEST_F(OutputTargets, APipeNamedAsFileIsWrittenIntoAndStaysAPipe) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    for (const auto& command : kFileCommands) {
        SCOPED_TRACE(joined(command));
        // A backup needs -o; to a regular file it holds the bytes that go into the pipe.
        zel::cli::Args toFile = command;
        toFile.insert(toFile.end(), {"-o", dir.file("regular.out")});
        ASSERT_EQ(runProgram(toFile).status, 0);
        const std::string expected = readFile(dir.file("regular.out"));
        ASSERT_FALSE(expected.empty());

        // The reader is there first, so the program's open does not wait; everything fits into
        // the pipe's buffer, read once the program has ended.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        zel::cli::Args toPipe = command;
        toPipe.insert(toPipe.end(), {"-o", fifo});
        ChildProcess::Options options;
        options.errorToOutput = true;
        const Outcome o = runProgram(toPipe, options);
        std::string received;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<size_t>(n));
        ::close(reader);
        EXPECT_EQ(o.status, 0) << o.output;
        EXPECT_EQ(o.output, "");
        EXPECT_EQ(received, expected);
        EXPECT_EQ(nodeKind(fifo), "fifo");
    }
}

TEST_F(OutputTargets, DevicesNamedAsFileAreWrittenIntoAndNeverReplaced) {
    const std::string null = deviceNode("null", 1, 3);
    const std::string full = deviceNode("full", 1, 7);
    if (null.empty() || full.empty()) GTEST_SKIP() << "device nodes cannot be made here";
    struct Target {
        std::string path;
        std::string kind;
        int status;
    };
    for (const Target& target : {Target{null, "char 1,3", 0}, Target{full, "char 1,7", 1}}) {
        for (const auto& command : kFileCommands) {
            SCOPED_TRACE(joined(command) + " -o " + target.kind);
            zel::cli::Args args = command;
            args.insert(args.end(), {"-o", target.path});
            ChildProcess::Options options;
            options.errorToOutput = true;
            const Outcome o = runProgram(args, options);
            EXPECT_EQ(o.status, target.status) << o.output;
            if (target.status == 0) {
                EXPECT_EQ(o.output, "");
            } else {
                EXPECT_EQ(o.output,
                          "zelsession " + command[0] + ": Cannot write file " + target.path + "\n");
            }
            EXPECT_EQ(nodeKind(target.path), target.kind);
        }
    }
    // No temporary file of a replacement is left beside the nodes.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

const std::vector<zel::cli::Args> kStdoutCommands = {
    {"list"},
    {"list", "QMV"},
    {"list", "QMV", "3.1.0"},
    {"list", "--find", "Test"},
    {"export", "QMV", "3.1.0", "Production"},
    {"summary", "QMV", "3.1.0", "Production"},
    {"import", "--dry-run", ZEL_SOURCE_DIR "/samples/demo.reg"},
    {"list", "--help"},
    {"--help"},
};

TEST_F(OutputTargets, StandardOutputThatRefusesTheBytesEndsWithAMessage) {
    struct Target {
        const char* what;
        ChildProcess::Options options;
    };
    std::vector<Target> targets;
    ChildProcess::Options closedPipe;
    closedPipe.closedOutput = true;
    targets.push_back({"a pipe whose reader has gone", closedPipe});
    // Standard output may be a system device: only the program's own output goes there.
    if (::access("/dev/full", W_OK) == 0) {
        ChildProcess::Options fullDevice;
        fullDevice.output = "/dev/full";
        targets.push_back({"a full device", fullDevice});
    }
    for (Target& target : targets) {
        target.options.errorToOutput = true;
        for (const auto& command : kStdoutCommands) {
            SCOPED_TRACE(joined(command) + " > " + target.what);
            const Outcome o = runProgram(command, target.options);
            EXPECT_EQ(o.status, 1) << o.output;
            const std::string who =
                command[0] == "--help" ? "zelsession" : "zelsession " + command[0];
            EXPECT_EQ(o.output,
                      who + ": cannot write to standard output: the output is incomplete\n");
        }
    }
}

TEST_F(OutputTargets, AMailedFileWhoseChangesCannotBeShownIsNotImported) {
    const std::string mailed =
        write("mailed.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0"
              "\\Sessions\\Unseen]\r\n\"Host_IP_Addr\"=\"10.9.9.9\"\r\n");
    ChildProcess::Options options;
    options.closedOutput = true;
    options.errorToOutput = true;
    options.input = write("yes.txt", "y\n");
    const Outcome o = runProgram({"import", "--ask", mailed}, options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output,
              "zelsession: the changes could not be shown; nothing was imported.\n"
              "zelsession import: cannot write to standard output: the output is incomplete\n");
    EXPECT_FALSE(zel::reg::Hive::open(registry)->keyExists(
        "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Unseen"));
}

}  // namespace
