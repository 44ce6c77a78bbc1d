// The rules by which an entry from the ACL entry dialog changes the template list, and the
// entries the "DefaultACLs" subkey cannot hold.
#include <gtest/gtest.h>

#include "properties/AclTemplateList.h"

using zel::ApplyAclEntry;
using zel::CheckStorableAcl;
using zel::TAclEntry;
using List = std::vector<TAclEntry>;

TEST(AclTemplateList, NewEntriesAddReplaceOrAppend) {
    List list;
    auto r = ApplyAclEntry(list, {"newgroup.newmember", "Grant", "R,W"});
    EXPECT_TRUE(r.appended);
    EXPECT_TRUE(r.changed.empty());
    EXPECT_EQ(list, (List{{"newgroup.newmember", "Grant", "R,W"}}));

    // The same user with the same grant, in other case: only the permission is replaced.
    r = ApplyAclEntry(list, {"NEWGROUP.NEWMEMBER", "grant", "R,W,E"});
    EXPECT_FALSE(r.appended);
    EXPECT_EQ(r.changed, (std::vector<size_t>{0}));
    EXPECT_EQ(list, (List{{"newgroup.newmember", "Grant", "R,W,E"}}));

    // The same user with Deny is a second entry.
    r = ApplyAclEntry(list, {"newgroup.newmember", "Deny", "P"});
    EXPECT_TRUE(r.appended);
    EXPECT_EQ(list, (List{{"newgroup.newmember", "Grant", "R,W,E"},
                          {"newgroup.newmember", "Deny", "P"}}));
}

TEST(AclTemplateList, ModifyChangesTheSelectedEntryAndKeepsItsUserId) {
    const List start = {{"8,1", "Grant", "R"}, {"255,255", "Grant", "R,W,E,P,C,O"}};
    struct Case {
        const char* what;
        size_t selected;
        TAclEntry returned;
        List expected;
        std::vector<size_t> changed;
        bool appended;
    } cases[] = {
        {"same user, new permission", 0, {"8,1", "Grant", "R,W"},
         {{"8,1", "Grant", "R,W"}, {"255,255", "Grant", "R,W,E,P,C,O"}}, {0}, false},
        {"same user, Deny", 0, {"8,1", "Deny", "E"},
         {{"8,1", "Deny", "E"}, {"255,255", "Grant", "R,W,E,P,C,O"}}, {0}, false},
        // The old entry takes the new grant and permission, and the new user id is appended.
        {"user id changed", 0, {"9,9", "Deny", "P"},
         {{"8,1", "Deny", "P"}, {"255,255", "Grant", "R,W,E,P,C,O"}, {"9,9", "Deny", "P"}}, {0},
         true},
        // A user id changed to that of another entry with the same grant updates that one too.
        {"user id of another entry", 0, {"255,255", "Grant", "C"},
         {{"8,1", "Grant", "C"}, {"255,255", "Grant", "C"}}, {0, 1}, false},
        {"selection beyond the list", 7, {"8,1", "Grant", "O"},
         {{"8,1", "Grant", "O"}, {"255,255", "Grant", "R,W,E,P,C,O"}}, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List list = start;
        auto r = ApplyAclEntry(list, c.returned, c.selected);
        EXPECT_EQ(list, c.expected);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_EQ(r.appended, c.appended);
    }
}

TEST(AclTemplateList, EntriesTheSubkeyCannotHoldAreFound) {
    struct Case {
        List list;
        std::optional<size_t> index;
        const char* message;
    } cases[] = {
        {{}, std::nullopt, ""},
        {{{"8,1", "Grant", "R"}, {"OPS.*", "Deny", "P"}, {"newgroup,*", "", "R-W"}}, std::nullopt,
         ""},
        {{{"8,1", "Grant", "R"}, {"9,1", "Grant", "R"}, {"8,1", "Deny", "W"}}, 2,
         "Duplicate ACL Entry:\r\nThe list holds more than one entry for the User ID 8,1.  Only "
         "one entry per User ID can be stored.  Please delete or change one of them."},
        // Value names compare without case.
        {{{"ops.*", "Grant", "R"}, {"OPS.*", "Deny", "W"}}, 1, nullptr},
        {{{"newgroup,a=b", "Grant", "R"}}, 0,
         "Invalid ACL Entry:\r\nThe User ID newgroup,a=b holds an equals sign, which cannot be "
         "stored.  Please delete the entry."},
        {{{"8,1", "Grant", "R"}, {"", "Grant", "R"}}, 1,
         "Invalid ACL Entry:\r\nAn entry without a User ID cannot be stored.  Please delete it."},
    };
    for (const Case& c : cases) {
        auto problem = CheckStorableAcl(c.list);
        ASSERT_EQ(problem.has_value(), c.index.has_value());
        if (!problem) continue;
        EXPECT_EQ(problem->index, *c.index);
        if (c.message) {
            EXPECT_EQ(problem->message, c.message);
        }
    }
}
