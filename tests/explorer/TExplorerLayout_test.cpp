// The explorer's stored layout as plain data: what is read, what is kept, what is written.
#include "explorer/TExplorerLayout.h"

#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"

using zel::IniFile;
using zel::TExplorerLayout;

namespace {

const char* const kSection = "ZEL Session Manager";

TEST(TExplorerLayout, WritesEveryKeyAndReadsItBack) {
    TExplorerLayout stored;
    stored.split = 240;
    stored.showToolbar = false;
    stored.showText = false;
    stored.showSolid = true;
    stored.viewTree = false;
    stored.viewStyle = 2;
    stored.location = {"ZEL Client Applications", "QMV", "Version 3.1.0"};
    IniFile ini;
    stored.write(ini, kSection);
    // The whole text is compared, so the order of the keys, the 0/1 form of the flags, the CRLF
    // line ends and the blank line after the section are all fixed here.
    EXPECT_EQ(ini.text(),
              "[ZEL Session Manager]\r\nSplit=240\r\nShowToolbar=0\r\nShowText=0\r\n"
              "ShowSolid=1\r\nViewTree=0\r\nViewStyle=2\r\n"
              "Location=ZEL Client Applications;QMV;Version 3.1.0;\r\n\r\n");
    TExplorerLayout read;
    read.read(IniFile::fromText(ini.text()), kSection);
    EXPECT_EQ(read, stored);
}

TEST(TExplorerLayout, MissingOrUnusableValuesKeepTheCurrentOnes) {
    TExplorerLayout current;
    current.split = 200;
    current.viewStyle = 1;
    current.showSolid = true;
    current.location = {"Root"};
    // Each case begins with a copy of current, so expected shows exactly which keys took effect.
    // Split=-1, 5000 and 12x, ViewStyle=4 and -1, and ShowSolid=yes all leave the old value, while
    // " 3 " is accepted despite its blanks.
    const struct {
        const char* text;
        TExplorerLayout expected;
    } cases[] = {
        {"", current},
        {"[Other]\r\nSplit=300\r\n", current},
        {"[ZEL Session Manager]\r\nSplit=-1\r\nViewStyle=4\r\nShowSolid=yes\r\n", current},
        {"[ZEL Session Manager]\r\nSplit=5000\r\nViewStyle=-1\r\n", current},
        {"[ZEL Session Manager]\r\nSplit=12x\r\nViewStyle= 3 \r\n",
         [&] {
             TExplorerLayout l = current;
             l.viewStyle = 3;
             return l;
         }()},
        {"[zel session manager]\r\nsplit=0\r\nshowtoolbar=7\r\nViewTree=0\r\nLocation=\r\n",
         [&] {
             // Section and key names match in a different case. Split=0 is a usable value, and a
             // Location that is present but empty clears the path, whereas a missing one keeps it.
             TExplorerLayout l = current;
             l.split = 0;
             l.viewTree = false;
             l.location.clear();
             return l;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TExplorerLayout l = current;
        l.read(IniFile::fromText(c.text), kSection);
        EXPECT_EQ(l, c.expected);
    }
}

TEST(TExplorerLayout, LocationNamesEndWithASemicolonAndKeepTheirCase) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"Root;", {"Root"}},
        {"Root;QMV;Version 3.1.0;", {"Root", "QMV", "Version 3.1.0"}},
        {"Root;qmv;Version 3.1.0", {"Root", "qmv"}},  // the last name lacks its ";"
        {"Root;;x;", {"Root", "", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TExplorerLayout::parseLocation(c.text), c.names);
        const std::string text = c.text;
        // Text without a final ";" cannot make the round trip: "Root;qmv;Version 3.1.0" parses to
        // two names, which would be written back as "Root;qmv;".
        if (text.empty() || text.back() == ';') {
            EXPECT_EQ(TExplorerLayout::locationText(c.names), text);
        }
    }
}

}  // namespace
