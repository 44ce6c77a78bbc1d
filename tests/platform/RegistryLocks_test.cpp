// The registry's locks survive other opens and closes of its files in the same process. A file
// dialog showing the registry's folder opens registry.db, -wal and -shm, reads their first bytes
// and closes them; with process-wide POSIX locks that close would drop every lock SQLite holds on
// them, and another program could then check-point and delete the log this process writes to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using zel::reg::Hive;
using zel::reg::RegKey;

namespace {

const std::string kKey = "\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\Sessions\\Prod";

// Opens, reads the first bytes of and closes the file, as a file dialog filling its type column.
void peek(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    char head[512];
    EXPECT_GE(::read(fd, head, sizeof head), 0);
    ::close(fd);
}

std::string text(const std::shared_ptr<Hive>& hive, const std::string& name) {
    auto key = RegKey::open(hive, kKey);
    auto value = key ? key->value(name) : std::nullopt;
    return value ? value->text() : "(missing)";
}

// Another program writes one value and ends (its close is where it would check-point the log).
void writeFromAnotherProgram(const std::string& file, const std::string& name,
                             const std::string& value) {
    zeltest::ChildProcess writer(ZEL_HOLD_WRITE, {ZEL_HOLD_WRITE, file, "0", kKey, name, value});
    EXPECT_EQ(writer.readAll(), "locked\ncommitted\n");
    EXPECT_EQ(writer.wait(), 0);
}

TEST(RegistryLocks, OtherOpensAndClosesOfTheFilesLoseNothing) {
    zeltest::TempDir dir;
    const std::string file = dir.file("registry.db");
    {
        auto window = Hive::open(file);
        RegKey::create(window, kKey).setString("Window", "before");
        ASSERT_EQ(::access((file + "-wal").c_str(), F_OK), 0);  // the window's log is in use

        for (const char* suffix : {"", "-wal", "-shm"}) peek(file + suffix);
        writeFromAnotherProgram(file, "Command", "imported");

        // The window still writes to the log every other program reads.
        EXPECT_EQ(text(window, "Command"), "imported");
        RegKey::create(window, kKey).setString("Window", "after");
        for (const char* suffix : {"", "-wal", "-shm"}) peek(file + suffix);
        writeFromAnotherProgram(file, "Command2", "imported too");
        EXPECT_EQ(text(window, "Command2"), "imported too");
    }
    // Nothing of either program is lost once both have closed the file.
    auto reopened = Hive::open(file);
    EXPECT_EQ(text(reopened, "Window"), "after");
    EXPECT_EQ(text(reopened, "Command"), "imported");
    EXPECT_EQ(text(reopened, "Command2"), "imported too");
}

}  // namespace
