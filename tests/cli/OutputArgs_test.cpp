/*
 * Checks how a command's arguments are split into names, an output file, a help flag and an error
 * message. A table runs parseOutputArgs on its own, then a second test passes a callback that is
 * asked about options the parser does not know. Bad input is reported through the error string.
 */
#include "cli/OutputArgs.h"

#include <gtest/gtest.h>

namespace {

using zel::cli::Args;
using zel::cli::parseOutputArgs;

// The command line shared by export and summary: each row is the arguments and what they give.
TEST(OutputArgs, Cases) {
    struct Case {
        Args args;
        std::vector<std::string> names;
        std::string file;
        bool help;
        std::string error;
    };
    // After "--", even "-o" is a name. "--help" ends the parse, so the "--bogus" behind it raises
    // no error.
    const Case cases[] = {
        {{"QMV", "3.1", "Prod"}, {"QMV", "3.1", "Prod"}, "", false, ""},
        {{"-o", "out.reg", "QMV"}, {"QMV"}, "out.reg", false, ""},
        {{"QMV", "--output", "out.reg"}, {"QMV"}, "out.reg", false, ""},
        {{"-o", "a", "-o", "b"}, {}, "a", false, "-o given twice"},
        {{"QMV", "-o"}, {"QMV"}, "", false, "-o needs a file"},
        {{"-o", ""}, {}, "", false, "-o needs a file"},
        {{"--bogus", "QMV"}, {}, "", false, "unknown option --bogus"},
        {{"QMV", "--help", "--bogus"}, {"QMV"}, "", true, ""},
        {{"--", "-o", "--help"}, {"-o", "--help"}, "", false, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parseOutputArgs(c.args);
        const std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, c.error) << label;
        EXPECT_EQ(parsed.help, c.help) << label;
        EXPECT_EQ(parsed.file, c.file) << label;
        EXPECT_EQ(parsed.haveFile, !c.file.empty()) << label;
        // After an error the names are not compared, so the names in a row such as {"QMV", "-o"}
        // are not checked.
        if (c.error.empty()) {
            EXPECT_EQ(parsed.names, c.names) << label;
        }
    }
}

TEST(OutputArgs, ExtraOptionsAreOfferedToTheCommand) {
    std::vector<std::string> offered;
    auto take = [&](const std::string& option) {
        offered.push_back(option);
        return option == "--acls";
    };
    auto parsed = parseOutputArgs({"--acls", "QMV", "3.1", "S"}, take);
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_EQ(parsed.names, (std::vector<std::string>{"QMV", "3.1", "S"}));
    parsed = parseOutputArgs({"--other"}, take);
    EXPECT_EQ(parsed.error, "unknown option --other");
    // Both parses share this list: plain names are never offered, and a refused option is offered
    // once before it becomes an error.
    EXPECT_EQ(offered, (std::vector<std::string>{"--acls", "--other"}));
}

}  // namespace
