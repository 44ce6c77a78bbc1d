/*
 * Checks INI reading and writing: forgiving lookup with a default from the caller, strict integer
 * parsing, and saving that keeps other sections. Saved values are read back through a second
 * object, so the file is tested and not the first object's memory.
 */
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

using zel::IniFile;

TEST(IniFile, ReadsSectionsAndKeysWithoutCaseAndFallsBack) {
    // The text mixes CR LF and LF line ends and puts spaces around keys and values. Its first line
    // stands before any header and so belongs to no section.
    auto f = IniFile::fromText(
        "ignored=1\r\n[ZEL Session Manager]\r\n Top = 120 \r\nleft=-5\r\nTop=999\r\n"
        "junk line\r\n; comment=3\r\n[Other]\nWidth=abc\nHeight=99999999999\n[broken\nX=1\n");
    EXPECT_EQ(f.readInteger("zel session manager", "TOP", 7), 120);  // first occurrence wins
    EXPECT_EQ(f.readInteger("ZEL Session Manager", "Left", 7), -5);
    EXPECT_EQ(f.readInteger("ZEL Session Manager", "ignored", 7), 7);
    EXPECT_EQ(f.readInteger("ZEL Session Manager", "; comment", 7), 7);
    EXPECT_EQ(f.readInteger("Other", "Width", 7), 7);   // not a number
    EXPECT_EQ(f.readInteger("Other", "Height", 7), 7);  // out of 32 bits
    EXPECT_EQ(f.readInteger("Other", "X", 7), 7);       // key under a broken header
    EXPECT_EQ(f.readInteger("Missing", "Top", 7), 7);
    EXPECT_EQ(f.readString("Other", "Width", "d"), "abc");
    // Top is 120, so a number other than 1 also reads as true.
    EXPECT_TRUE(f.readBool("ZEL Session Manager", "Top", false));
    EXPECT_FALSE(f.readBool("Other", "Width", false));
}

TEST(IniFile, IntegerParseIsStrict) {
    // The limits are those of a 32-bit int: 2147483647 is accepted and 2147483648 is refused, not
    // wrapped. Outer spaces and a plus sign are allowed, trailing text is not.
    struct Case {
        const char* text;
        std::optional<int> expect;
    } cases[] = {{"0", 0},
                 {" 42 ", 42},
                 {"-2147483648", INT_MIN},
                 {"2147483647", INT_MAX},
                 {"2147483648", std::nullopt},
                 {"12px", std::nullopt},
                 {"", std::nullopt},
                 {"-", std::nullopt},
                 {"+3", 3}};
    for (const auto& c : cases) EXPECT_EQ(IniFile::parseInteger(c.text), c.expect) << c.text;
}

TEST(IniFile, SavesAndReloadsKeepingOtherSections) {
    zeltest::TempDir dir;
    std::string path = dir.file("FORM.ctx");
    { std::ofstream(path) << "[frmOther]\nTop=3\n"; }
    IniFile f(path);
    f.writeInteger("ZEL Session Manager", "Width", 689);
    // Written as it is, the line break would end the entry and leave x on a line of its own. It is
    // stored as a space, as the reload below shows.
    f.writeString("ZEL Session Manager", "Location", "ZEL Client Applications;QMV;\nx");
    f.writeBool("ZEL Session Manager", "ViewTree", false);
    ASSERT_TRUE(f.save());
    IniFile g(path);
    EXPECT_EQ(g.readInteger("frmOther", "Top", 0), 3);
    EXPECT_EQ(g.readInteger("ZEL Session Manager", "Width", 0), 689);
    EXPECT_EQ(g.readString("ZEL Session Manager", "Location", ""),
              "ZEL Client Applications;QMV; x");
    EXPECT_FALSE(g.readBool("ZEL Session Manager", "ViewTree", true));
    // The section already in the file stays first and the new one follows it.
    EXPECT_EQ(g.sectionNames(), (std::vector<std::string>{"frmOther", "ZEL Session Manager"}));
}

TEST(IniFile, MissingOrUnwritablePlacesFailQuietly) {
    zeltest::TempDir dir;
    IniFile missing(dir.file("nope/FORM.ctx"));
    EXPECT_EQ(missing.readInteger("a", "b", 5), 5);
    missing.writeInteger("a", "b", 1);
    EXPECT_FALSE(missing.save());  // folder does not exist
    // A failed save must not create the folder on its way.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nope")));
    IniFile folder(dir.path().string());  // a folder, not a file
    EXPECT_EQ(folder.readInteger("a", "b", 6), 6);
}
