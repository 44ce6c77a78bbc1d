/*
 * Checks how passwords of up to eight characters are turned into a 24-digit stored form and back.
 * Both directions work in place on the string they are given, so the tests keep a copy wherever
 * they need the original. Scrambling draws on a random state shared by the whole process, so fixed
 * results are checked either with a generator of known state or in a newly started process.
 */
#include "store/PasswordScrambler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

// Only upper-case hexadecimal digits count here, 24 of them for twelve bytes. The cast is needed
// because isdigit() is undefined for negative char values.
bool isStoredForm(const std::string& s) {
    if (s.size() != 24) return false;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
    }
    return true;
}

TEST(PasswordScrambler, EveryLengthFromZeroToEightRoundTrips) {
    const std::string full = "Qm7!x#Zp";
    for (size_t len = 0; len <= 8; ++len) {
        SCOPED_TRACE(len);
        const std::string password = full.substr(0, len);
        std::string first = password;
        zel::ScramblePassword(first);
        EXPECT_TRUE(isStoredForm(first)) << first;
        std::string second = password;
        zel::ScramblePassword(second);
        // Both forms come from the same password. They differ because the first call moves the
        // random state on.
        EXPECT_NE(first, second) << "the stored form must change at every write";
        for (std::string stored : {first, second}) {
            zel::UnscramblePassword(stored);
            EXPECT_EQ(stored, password);
        }
    }
}

TEST(PasswordScrambler, KnownStoredFormFromAGivenState) {
    zel::TPasswordRandom random(0x12345678);
    std::string text = "abc";
    zel::ScramblePasswordWith(random, text);
    EXPECT_EQ(text, "CEA6FF0696C4C1A1D7A38C18");
    // The block carries the state after the twelve filler draws: B12 B1 B2 B11.
    zel::TPasswordRandom replay(0x12345678);
    // Repeats the same number of draws to reach the state that went into the text above. Its bytes
    // 18, CE, A6 and 8C are found there as the last, first, second and eleventh pairs.
    for (int i = 0; i < 12; ++i) replay.below(126);
    EXPECT_EQ(replay.state(), 0x18CEA68Cu);
}

TEST(PasswordScrambler, LowerCaseDigitsAndShortTexts) {
    struct Case {
        const char* stored;
        const char* password;
    };
    // Reading never reports an error: a short or damaged text still gives some password. The exact
    // results are pinned so that existing stored values keep their meaning.
    const std::vector<Case> cases = {
        {"8C9FD5945B1D920ED4B59D28", "SECRET"},
        {"8cff46ff1cf16e988bae4da4", "SECRET"},  // lower-case digits
        {"", "\x01\t4FR*"},                      // every byte 0
        {"8C1A419253", "P=yZ"},                  // missing bytes count as 0
        {"8C1A41925319AF0A68E1947", "'6V"},      // odd length: the last pair is one digit
        {"ZZ1A41925319AF0A68E19479", "{/Wz"},    // a bad pair counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string text = c.stored;
        zel::UnscramblePassword(text);
        EXPECT_EQ(text, c.password);
    }
}

TEST(PasswordScrambler, RefusesWhatTheStoredFormCannotHold) {
    EXPECT_EQ(zel::CheckStorablePassword(""), std::nullopt);
    EXPECT_EQ(zel::CheckStorablePassword("12345678"), std::nullopt);
    EXPECT_EQ(zel::CheckStorablePassword("~ !\"\\{}"), std::nullopt);
    // The samples break two rules: more than eight characters, and bytes outside ASCII.
    // "caf\xC3\xA9" is only five bytes long, so it is refused for its last two bytes and not for
    // its length.
    for (const std::string& bad :
         std::vector<std::string>{"123456789", "caf\xC3\xA9", "\x80", std::string(64, 'x')}) {
        SCOPED_TRACE(bad);
        auto problem = zel::CheckStorablePassword(bad);
        ASSERT_TRUE(problem.has_value());
        // rfind() with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(problem->rfind("Password Error:\r\n", 0), 0u);
        std::string text = bad;
        EXPECT_THROW(zel::ScramblePassword(text), std::invalid_argument);
        EXPECT_EQ(text, bad) << "a refused password is left untouched, never cut";
    }
    EXPECT_NE(zel::CheckStorablePassword("123456789")->find("eight"), std::string::npos);
}

// The first scramble of a process starts from state 0, so it is fixed. Proven in a fresh copy of
// this test program: this process's generator has long moved on.
constexpr const char* kFreshChildVariable = "ZEL_TEST_FRESH_SCRAMBLE_OUT";

// The test runs in two roles. Without the variable it starts its own program again with the
// variable set; with it, the copy does the scrambling, writes four lines to the named file and
// returns.
TEST(PasswordScramblerFreshProcess, FirstScramblesAreFixed) {
    if (const char* out = std::getenv(kFreshChildVariable)) {
        std::string a = "SECRET";
        zel::ScramblePassword(a);
        std::string b;
        zel::ScramblePassword(b);
        std::string back = a;
        zel::UnscramblePassword(back);
        // Without the reseed, this scramble would repeat b exactly (the unscramble leaves the
        // state where scrambling a left it).
        std::string c;
        zel::ScramblePassword(c);
        std::ofstream(out) << a << '\n' << b << '\n' << back << '\n' << (c != b) << '\n';
        return;
    }
    zeltest::TempDir dir;
    const std::string outFile = dir.file("fresh.txt");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kFreshChildVariable) + "=" + outFile);
    std::vector<char*> envp;
    // The pointers are collected only once env is complete, since adding to it could move the
    // strings they point to. The list must end with a null pointer.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    // Restricts the copy to this one test; any other test that scrambled first would move the
    // state away from 0.
    std::string filter = "--gtest_filter=PasswordScramblerFreshProcess.FirstScramblesAreFixed";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards the copy's own test report so that it does not mix with this one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(outFile);
    std::stringstream got;
    got << in.rdbuf();
    // In order: "SECRET" scrambled, the empty password scrambled, the first one read back, and 1
    // because the third scramble differed from the second.
    EXPECT_EQ(got.str(),
              "8C9FD5945B1D920ED4B59D28\n"
              "30FB05EC5250C47C3BA5E026\n"
              "SECRET\n"
              "1\n");
}

}  // namespace
