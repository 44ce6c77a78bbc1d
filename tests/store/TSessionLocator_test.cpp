/*
 * Checks how a session locator is filled from command-line style arguments into fixed-width
 * fields, and how version text becomes the key it is stored under.
 */
#include "store/TSessionLocator.h"

#include <gtest/gtest.h>

using zel::TSessionLocator;

TEST(SessionLocator, ArgumentsFillFieldsTrimmedAndCut) {
    auto loc = TSessionLocator::fromArguments({"  qmv ", "3.1.0", "Prod", "ignored"});
    EXPECT_EQ(loc.internalName(), "zelQMV");
    EXPECT_EQ(loc.productKey(), "QMV");
    EXPECT_EQ(loc.productVersion(), "3.1.0.0");
    EXPECT_EQ(loc.versionKey(), "3.1.0");
    EXPECT_EQ(loc.sessionName(), "Prod");
    EXPECT_TRUE(loc.namesSession());

    auto shortVersion = TSessionLocator::fromArguments({"qmv", "3"});
    EXPECT_EQ(shortVersion.productVersion(), "3.0");
    EXPECT_EQ(shortVersion.versionKey(), "3");

    auto blankSession = TSessionLocator::fromArguments({"qmv", "3.1.0", "   "});
    EXPECT_FALSE(blankSession.namesSession());
    EXPECT_TRUE(blankSession.namesVersion());

    // The "zel" prefix takes 3 of 31 characters, so 28 of the 40 letters remain.
    auto longName = TSessionLocator::fromArguments({std::string(40, 'a')});
    EXPECT_EQ(longName.internalName().size(), 31u);
    EXPECT_EQ(longName.internalName(), "zel" + std::string(28, 'A'));
}

TEST(SessionLocator, FullFieldReadsToItsWidth) {
    TSessionLocator loc;
    // Filling all 16 characters leaves no terminator, so the accessor must stop at the field's
    // width.
    for (char& c : loc.ProductVersion) c = '9';
    EXPECT_EQ(loc.productVersion(), std::string(16, '9'));
    loc.clear();
    EXPECT_EQ(loc.productVersion(), "");
}

TEST(SessionLocator, VersionKeyOf) {
    EXPECT_EQ(zel::VersionKeyOf("3.1.0.5"), "3.1.0");
    // The last component is dropped whatever their number; without a dot nothing remains.
    EXPECT_EQ(zel::VersionKeyOf("3.1.0"), "3.1");
    EXPECT_EQ(zel::VersionKeyOf("3"), "");
}
