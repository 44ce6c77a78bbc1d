/*
 * Checks how a combo box browses for a value. zelBrowseRequest turns the box type and its current
 * text into an optional request, and the adjust value in that request tells adjustBrowseResult
 * which part of the answer to keep. zelComboGlyph separately picks the picture for the type. The
 * first test also covers the types that must give no request.
 */
#include "guardian/TZELComboBrowse.h"

#include <gtest/gtest.h>

#include <set>

using namespace zel;

namespace {

using A = TBrowseAdjust;

TEST(ZELComboBrowse, RequestOfEveryBrowsingType) {
    // The expected request is compared as a whole, so a row fails on a wrong kind, byName flag,
    // number, caption or adjust value alike. The rows use an empty text because their types do not
    // need it to decide.
    struct Case {
        TZELComboType type;
        TZELBrowseRequest request;
    } cases[] = {
        {cctNode, {btGuardianObject, false, 0, "System Name", A::BeforeFirstDot}},
        {cctVolume, {btGuardianObject, false, 1, "Volume Name", A::None}},
        {cctSubVolume, {btGuardianObject, false, 2, "SubVolume Name", A::None}},
        {cctFile, {btGuardianObject, false, 3, "File Name", A::None}},
        {cctOutFile, {btGuardianObject, false, 3, "File Name", A::None}},
        {cctScript, {btGuardianObject, false, 3, "File Name", A::None}},
        {cctProcess, {btGuardianObject, false, 6, "Process Name", A::None}},
        {cctSubProcess, {btGuardianObject, false, 7, "SubProcess Name", A::None}},
        {cctDevice, {btGuardianObject, false, 4, "Device Name", A::None}},
        {cctSubDevice, {btGuardianObject, false, 5, "SubDevice Name", A::None}},
        {cctObjectType, {btGuardianObject, false, 8, "Object Type Name", A::None}},
        {cctObject_Type, {btGuardianObject, false, 8, "Object Type Name", A::None}},
        {cctObjectScope, {btGuardianObject, false, 8, "Object Type Name", A::None}},
        {cctSecurityGroup, {btGuardianObject, false, 9, "Security Group Name", A::None}},
        {cctSwap, {btGuardianObject, false, 3, "Swap File Name", A::None}},
        {cctPoolAndFile, {btGuardianObject, false, 3, "Pool or File Name", A::None}},
        {cctPolicy, {btPolicySubvolume, false, 2, "SubVolume Name", A::None}},
        {cctAlias, {btAlias, false, 0, "", A::None}},
        {cctGroupId, {btGroup, false, 0, "", A::BeforeFirstComma}},
        {cctGroupName, {btGroup, false, 0, "", A::BeforeFirstDot}},
        {cctUserGroup, {btGroup, false, 0, "", A::None}},
        {cctMemberId, {btUser, false, 0, "", A::AfterFirstComma}},
        {cctMemberName, {btUser, false, 0, "", A::AfterFirstDot}},
        {cctUserId, {btUser, false, 0, "", A::None}},
        {cctNewUserId, {btNewUserId, false, 0, "", A::None}},
        {cctUserName, {btUser, true, 0, "", A::None}},
        {cctNewUserName, {btUser, true, 0, "", A::None}},
        {cctPool, {btAuditPool, false, 0, "", A::None}},
        {cctTerminal, {btTerminal, false, 0, "", A::None}},
    };
    // Collects the types known to browse, so that the sweep below can require the rest to give no
    // request. A type that starts to browse without a row here makes the sweep fail.
    std::set<int> browsing;
    for (const Case& c : cases) {
        const auto request = zelBrowseRequest(c.type, "");
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when it is empty. A failure here ends the test, so later rows are not reached.
        ASSERT_TRUE(request) << kZELComboTypeNames[c.type];
        EXPECT_EQ(*request, c.request) << kZELComboTypeNames[c.type];
        browsing.insert(c.type);
    }
    // These two have no row above because their request depends on the text; the next test covers
    // them.
    browsing.insert(cctUserAndAlias);
    browsing.insert(cctUserAndId);
    // Every other type opens the box's menu instead.
    for (int t = 0; t < kZELComboTypeCount; ++t) {
        if (browsing.count(t)) continue;
        EXPECT_FALSE(zelBrowseRequest(TZELComboType(t), "x")) << kZELComboTypeNames[t];
    }
}

TEST(ZELComboBrowse, TextDecidesForUserAndAliasAndUserAndId) {
    // "ALIAS1" has no dot and leads to the alias browser, while "GRP.USR" and the empty text lead
    // to the user browser.
    EXPECT_EQ(zelBrowseRequest(cctUserAndAlias, "ALIAS1")->kind, btAlias);
    EXPECT_EQ(zelBrowseRequest(cctUserAndAlias, "")->kind, btUser);
    EXPECT_TRUE(zelBrowseRequest(cctUserAndAlias, "")->byName);
    EXPECT_EQ(zelBrowseRequest(cctUserAndAlias, "GRP.USR")->kind, btUser);
    EXPECT_TRUE(zelBrowseRequest(cctUserAndId, "GRP.USR")->byName);
    EXPECT_TRUE(zelBrowseRequest(cctUserAndId, "")->byName);
    // With cctUserAndId the kind stays btUser and the text only switches byName: "8,10" turns it
    // off, a dotted name or an empty text leaves it on.
    EXPECT_FALSE(zelBrowseRequest(cctUserAndId, "8,10")->byName);
    EXPECT_EQ(zelBrowseRequest(cctUserAndId, "8,10")->kind, btUser);
}

TEST(ZELComboBrowse, AnswerIsCutAtTheFirstSeparator) {
    // The separator itself is dropped on either side of the cut, so "100,25" gives "25" or "100".
    EXPECT_EQ(adjustBrowseResult(A::AfterFirstComma, "100,25"), "25");
    EXPECT_EQ(adjustBrowseResult(A::BeforeFirstComma, "100,25"), "100");
    EXPECT_EQ(adjustBrowseResult(A::BeforeFirstDot, "\\SYS.$DATA"), "\\SYS");
    // Without the separator the answer comes back whole, for the "before" and the "after" cuts
    // alike.
    EXPECT_EQ(adjustBrowseResult(A::BeforeFirstDot, "\\SYS"), "\\SYS");
    // Only the first dot counts: "SUPER.SUPER.X" loses its first part and keeps the later dot.
    EXPECT_EQ(adjustBrowseResult(A::AfterFirstDot, "SUPER.SUPER.X"), "SUPER.X");
    EXPECT_EQ(adjustBrowseResult(A::AfterFirstComma, "25"), "25");
    EXPECT_EQ(adjustBrowseResult(A::None, "1,2.3"), "1,2.3");
}

// The glyph does not follow the request kind. cctSecurityGroup is requested as btGuardianObject
// but shows the group picture, and cctOSSFile has the file picture although it gives no browse
// request.
TEST(ZELComboBrowse, GlyphOfEveryType) {
    EXPECT_EQ(zelComboGlyph(cctNode), "IDB_16_BROWSE_NSKSYSTEM");
    for (auto t : {cctVolume, cctSubVolume, cctFile, cctOutFile, cctPool, cctSwap, cctPoolAndFile,
                   cctPolicy, cctScript, cctOSSFile})
        EXPECT_EQ(zelComboGlyph(t), "IDB_16_BROWSE_NSKFILE") << kZELComboTypeNames[t];
    for (auto t : {cctProcess, cctSubProcess, cctDevice, cctSubDevice, cctObjectType,
                   cctObject_Type, cctObjectScope, cctTerminal})
        EXPECT_EQ(zelComboGlyph(t), "IDB_16_BROWSE") << kZELComboTypeNames[t];
    EXPECT_EQ(zelComboGlyph(cctAlias), "IDB_16_BROWSE_ALIAS");
    for (auto t : {cctGroupId, cctGroupName, cctUserGroup, cctSecurityGroup})
        EXPECT_EQ(zelComboGlyph(t), "IDB_16_BROWSE_GROUP") << kZELComboTypeNames[t];
    for (auto t : {cctMemberId, cctUserId, cctNewUserId, cctMemberName, cctUserName,
                   cctNewUserName, cctUserAndAlias, cctUserAndId})
        EXPECT_EQ(zelComboGlyph(t), "IDB_16_BROWSE_USER") << kZELComboTypeNames[t];
    // An empty name means no picture. The list is a selection of such types, not the complete set.
    for (auto t : {cctNoEntry, cctNone, cctEnum, cctYorN, cctDate, cctInteger, cctRO, cctCpu})
        EXPECT_TRUE(zelComboGlyph(t).empty()) << kZELComboTypeNames[t];
}

}  // namespace
