/*
 * Tests the rules behind an access entry: which authority letters do not apply to an object kind,
 * how authorities are read from and written as text, and which group,member ids are accepted.
 * Authorities are compared through authorityLetters, so a failure shows letters and not flags.
 * isValidAclUserId checks an id, aclEntryUserId builds its stored form, and withoutRemotePrefix
 * takes the remote prefix \*. off again.
 */
#include "guardian/AclEntryRules.h"

#include <gtest/gtest.h>

using namespace zel;

namespace {

TEST(AclEntryRules, AuthoritiesThatDoNotApplyByObjectKind) {
    // In this table kinds outside 4 to 10 lose nothing, and O is not lost by any kind. Kind 8
    // loses R, W, E and P and so keeps C and O.
    struct Case {
        int kind;
        const char* notApplying;  // letters
    } cases[] = {
        {6, "E"},     {8, "R,W,E,P"}, {9, "R,W,P,C"}, {10, "R,W,P,C"}, {4, "E,P,C"},
        {5, "E,P,C"}, {7, "E,P,C"},   {0, ""},        {1, ""},         {2, ""},
        {3, ""},      {11, ""},       {-1, ""},       {32767, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(authorityLetters(notApplicableAuthorities(c.kind)), c.notApplying) << c.kind;
}

TEST(AclEntryRules, LettersInFixedOrderFromAnyText) {
    EXPECT_EQ(authorityLetters({true, true, true, true, true, true}), "R,W,E,P,C,O");
    EXPECT_EQ(authorityLetters({}), "");
    EXPECT_EQ(authorityLetters({false, false, false, false, false, true}), "O");
    EXPECT_EQ(authorityLetters(authoritiesFromText("o,c,p,e,w,r")), "R,W,E,P,C,O");
    // Separators and letters that name no authority are skipped, so the X drops out.
    EXPECT_EQ(authorityLetters(authoritiesFromText("R W;X-E,,")), "R,W,E");
    EXPECT_EQ(authorityLetters(authoritiesFromText("")), "");
}

struct IdCase {
    const char* owner;
    bool remote;
    bool templateMode;
    bool valid;
};

TEST(AclEntryRules, UserIdCheckOfOkAndApply) {
    // Group and member each run from 0 to 255: 255,255 passes, while 256,1 and 1,256 fail. In the
    // last row the first nine characters of the member are all zeros and would pass as 0; the
    // whole number is 999 and fails.
    const IdCase cases[] = {
        // Template mode: the placeholders and any "newgroup," id.
        {"newgroup,newmember", false, true, true},
        {"newgroup,*", false, true, true},
        {"newgroup,255", false, true, true},
        {"newgroup,xyz", false, true, true},
        {"newgroup,xyz", true, true, true},  // checked as \*.newgroup
        {"\\*.newgroup,1", false, true, true},
        {"newgroup", false, true, false},  // no comma
        {"NEWGROUP,1", false, true, false},
        {"256,1", false, true, false},
        {"abc,1", false, true, false},
        {"1,256", false, true, false},
        {"*,*", false, true, true},
        {"255,255", false, true, true},
        {"0,0", false, true, true},
        {"-1,0", false, true, false},
        // Not template mode: numbers only.
        {"newgroup,newmember", false, false, false},
        {"newgroup,*", false, false, false},
        {"newgroup,1", false, false, false},
        {"8,10", false, false, true},
        {"8,10", true, false, true},
        {"*,*", true, false, true},
        {"8,", false, false, false},
        {",8", false, false, false},
        {"8,10,1", false, false, false},
        {"", false, false, false},
        {" 8,10 ", false, false, true},  // checked as the entry takes it: trimmed
        {" newgroup,x ", false, true, true},
        {"8 ,10", false, false, false},
        // The whole member part is read, never its first nine characters.
        {"8,000000010", false, false, true},
        {"8,000000000999", false, false, false},
    };
    for (const IdCase& c : cases)
        EXPECT_EQ(isValidAclUserId(c.owner, c.remote, c.templateMode), c.valid)
            << c.owner << " remote " << c.remote << " template " << c.templateMode;
}

TEST(AclEntryRules, EntryUserIdTrimmedAndRemoteInNormalForm) {
    EXPECT_EQ(aclEntryUserId("8,10", false), "8,10");
    EXPECT_EQ(aclEntryUserId("  8,10 ", false), "8,10");
    // Only the remote form pads each number to three digits, 8 to 008 and 10 to 010; a star or
    // newgroup is kept as it is.
    EXPECT_EQ(aclEntryUserId("8,10", true), "\\*.008,010");
    EXPECT_EQ(aclEntryUserId(" 255,1 ", true), "\\*.255,001");
    EXPECT_EQ(aclEntryUserId("newgroup,*", true), "\\*.newgroup,*");
    EXPECT_EQ(aclEntryUserId("*,*", true), "\\*.*,*");
    EXPECT_EQ(aclEntryUserId("newgroup,newmember", false), "newgroup,newmember");
    // A typed prefix is not doubled.
    EXPECT_EQ(aclEntryUserId("\\*.newgroup,1", true), "\\*.newgroup,1");
}

TEST(AclEntryRules, RemotePrefixIsRecognisedAndRemoved) {
    bool remote = false;
    EXPECT_EQ(withoutRemotePrefix("\\*.008,010", remote), "008,010");
    EXPECT_TRUE(remote);
    // remote is still true from the call before, so the check below shows that the function also
    // clears it.
    EXPECT_EQ(withoutRemotePrefix("008,010", remote), "008,010");
    EXPECT_FALSE(remote);
    // Only \*. counts as the remote prefix; a named system stays in the text.
    EXPECT_EQ(withoutRemotePrefix("\\SYS.8,10", remote), "\\SYS.8,10");
    EXPECT_FALSE(remote);
}

}  // namespace
