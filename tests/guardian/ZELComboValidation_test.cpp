// The message shapes of combo validation with their exact texts, and one table per rule family.
#include "guardian/ZELComboValidation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zel;

namespace {

// The scope clause that many name types add to their message while the box keeps its default name
// scope. With scope(ONT_Local) the clause reads "Must be local" instead.
const std::string kNetSpecific = "May be remote, \\*, (? and * not allowed)";

// A box as the widget would hand it over: its own menu built from its type.
struct Box {
    TZELComboRules rules;
    std::vector<TZELMenuEntry> menu;

    explicit Box(TZELComboType type, std::vector<std::string> items = {}, bool zel = false) {
        rules.cType = type;
        menu = buildZELComboMenu(type, items, zel, true);
        // The menu has to be built before it goes into the rules, because the menu-matching types
        // judge a text by its captions.
        rules.menu = menu;
        // Only some types bring limits of their own, such as cctPri with -1 to 255. The others
        // keep the defaults of the rules until a test calls limits().
        const auto limits = zelComboTypeLimits(type);
        if (limits.sets) {
            rules.cULimit = limits.upper;
            rules.cLLimit = limits.lower;
        }
    }
    // The setters return the box itself, so they can be chained on a temporary, which lives until
    // the end of the full expression.
    Box& scope(tONameType s) {
        rules.cOnameType = s;
        return *this;
    }
    // What the limits measure depends on the type: the value for cctInteger, the number of
    // characters for cctString, the number of days for cctDays.
    Box& limits(int lower, int upper) {
        rules.cLLimit = lower;
        rules.cULimit = upper;
        return *this;
    }
    // Replaces the whole option set. With ccoMustEnter the empty text is no longer accepted
    // outright but has to satisfy the rule of the type.
    Box& mustEnter() {
        rules.cOptions = {ccoMustEnter, ccoForceEdit};
        return *this;
    }
    // The result carries a message even when the text is valid, so tests must read the valid flag
    // and not infer failure from a non-empty message.
    TZELValidation check(const std::string& text) const { return validateZELCombo(rules, text); }
};

struct Case {
    std::string text;
    bool valid;
};

// A failure is reported at the line inside this helper, so the type name and the bracketed text
// are what identify the failing row. The brackets also make leading and trailing blanks visible.
void checkAll(const Box& box, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(box.check(c.text).valid, c.valid)
            << kZELComboTypeNames[box.rules.cType] << " [" << c.text << "]";
    }
}

}  // namespace

TEST(ZELComboValidation, ScopeMessage) {
    // The message is put together from the expectation, the scope clause and the entry found.
    // "\SYS.$DATA" names a system, so it fails as a local name but passes under the default scope.
    const auto r = Box(cctVolume).scope(ONT_Local).check("\\SYS.$DATA");
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.message, "Expecting a Volume Name, Must be local.  Found \\SYS.$DATA");
    EXPECT_TRUE(Box(cctVolume).check("\\SYS.$DATA").valid);
}

TEST(ZELComboValidation, EmptyTextAndMustEnter) {
    // An accepted empty text leaves the expectation part blank, so the message starts directly
    // with the period.
    const auto plain = Box(cctFile).check("");
    EXPECT_TRUE(plain.valid);
    EXPECT_EQ(plain.message, ".  No entry found");

    const auto must = Box(cctFile).mustEnter().check("");
    EXPECT_FALSE(must.valid);
    EXPECT_EQ(must.message, "Expecting a File Name, " + kNetSpecific + ".  No entry found");

    // Blanks are a text: the rule runs, and the message reports no entry.
    const auto blanks = Box(cctFile).check("   ");
    EXPECT_FALSE(blanks.valid);
    EXPECT_EQ(blanks.message, "Expecting a File Name, " + kNetSpecific + ".  No entry found");

    // Every type accepts the empty text without ccoMustEnter.
    for (int t = 0; t < kZELComboTypeCount; ++t) {
        EXPECT_TRUE(Box(TZELComboType(t)).check("").valid) << kZELComboTypeNames[size_t(t)];
    }
}

TEST(ZELComboValidation, MenuMatchWithParenthesisedRemark) {
    // Both sides are compared without their remark and without regard to case: "low (anything)" is
    // cut to "low " and matches "LOW (less checking)", cut to "LOW ". "LOW" fails for want of the
    // blank. "Clear" and "-" are menu entries but not values.
    const Box box(cctEnum, {"LOW (less checking)", "HIGH (more checking)", "NONE"});
    checkAll(box, {{"LOW ", true},
                   {"low (anything)", true},
                   {"LOW (less checking)", true},
                   {"high ", true},
                   {"none", true},
                   {"LOW", false},
                   {"MEDIUM", false},
                   {"Clear", false},
                   {"-", false}});
    EXPECT_EQ(box.check("MEDIUM").message,
              "Invalid Entry - right click for valid entries.  Found MEDIUM");
}

TEST(ZELComboValidation, MenuMatchTypes) {
    checkAll(
        Box(cctYorN),
        {{"y", true}, {"Y", true}, {"N", true}, {"YES", false}, {"Clear", false}, {"-", false}});
    EXPECT_EQ(Box(cctYorN).check("YES").message, "Expecting Y or N.  Found YES");
    // "*" is valid with either setting of the zel flag, although without it the menu entry has no
    // action. The separator has no action either, yet "-" is refused.
    checkAll(Box(cctRO, {}, true), {{"*", true}, {"n", true}, {"X", false}});
    checkAll(Box(cctRO, {}, false), {{"*", true}, {"Y", true}, {"-", false}});
    EXPECT_EQ(Box(cctRO).check("X").message, "Expecting N or Y.  Found X");
    checkAll(Box(cctObjectScope), {{"all", true}, {"DiskFile", true}, {"USER", false}});
    checkAll(Box(cctGrantOrDeny), {{"DENY", true}, {"deny", true}, {"GRANT", false}});
    EXPECT_EQ(Box(cctGrantOrDeny).check("GRANT").message,
              "Expecting \"    \"  or DENY.  Found GRANT");
    EXPECT_TRUE(Box(cctGrantOrDeny).mustEnter().check("").valid);  // the empty value item
    // The menu of cctNoEntry holds only the separator and "Clear", and neither counts as a value,
    // so "x" and even "Clear" are refused.
    const auto noEntry = Box(cctNoEntry).check("x");
    EXPECT_FALSE(noEntry.valid);
    EXPECT_EQ(noEntry.message, "You must not enter a value for this field.  Found x");
    EXPECT_FALSE(Box(cctNoEntry).check("Clear").valid);

    // Several good texts differ from the caption in case, such as "csv" for CSV. The text "zzz"
    // matches no caption and so brings out the message of each type.
    struct {
        TZELComboType type;
        std::string good, message;
    } messages[] = {
        {cctAudit, "REMOTE", "Expecting an Audit Type"},
        {cctAuditplusU, "undefined", "Expecting an Audit Type"},
        {cctFreezeOrThaw, "FROZEN", "Expecting FREEZE or THAW"},
        {cctUserOrAlias, "ALIAS", "Expecting User or Alias"},
        {cctSet, "csv", "Expecting Heading/NoHeading,Single/Double/CSV"},
        {cctOnOff, "OFF", "Expecting ON/OFF/NONE"},
        {cctUserOrObject, "OBJECT", "Expecting User or Object"},
        {cctNorY, "n", "Expecting N or Y"},
        {cctTorF, "False", "Expecting TRUE or FALSE"},
        {cctSecurityGroup, "SYSTEM-OPERATOR", "Expecting a Security Group Name"},
        {cctObjectScope, "ALL", "Expecting an Object Type Name"},
    };
    for (const auto& m : messages) {
        EXPECT_TRUE(Box(m.type).check(m.good).valid) << m.good;
        EXPECT_EQ(Box(m.type).check("zzz").message, m.message + ".  Found zzz");
    }
}

TEST(ZELComboValidation, MenuMatchSearchesSubMenus) {
    // "More" only leads to a nested menu and is not a value itself. The search must descend to
    // find "DEEP (down here)", where the remark and case rules apply as on the top level.
    const std::vector<TZELMenuEntry> menu = {
        {"More", TZELMenuAction::None, {{"DEEP (down here)", TZELMenuAction::PutCaption, {}}}}};
    EXPECT_TRUE(zelMenuMatch(menu, "deep "));
    EXPECT_FALSE(zelMenuMatch(menu, "More"));
}

TEST(ZELComboValidation, NameTypes) {
    // Each row gives one accepted and one refused text. Many refused ones have the wrong number of
    // name parts: "SUB.F" is too long for a subvolume and "F" too short for a file. For
    // cctMemberId, "$FFFF" is hexadecimal for 65535 and passes, while 65536 is one too many.
    // cctObjectType is case-sensitive and accepts ALL, which its menu does not offer, so it is not
    // judged by its menu.
    struct {
        TZELComboType type;
        std::string good, bad, message;
    } cases[] = {
        {cctNode, "\\PROD", "\\1", "Expecting a System Name"},
        {cctVolume, "$DATA", "DATA", "Expecting a Volume Name, " + kNetSpecific},
        {cctSubVolume, "SUB", "SUB.F", "Expecting a SubVolume Name, " + kNetSpecific},
        {cctPolicy, "$D.SUB", "$D", "Expecting a SubVolume Name, " + kNetSpecific},
        {cctPool, "\\S.$A.POOL", "$A", "Expecting an Audit Pool Name, " + kNetSpecific},
        {cctFile, "SUB.F", "F", "Expecting a File Name, " + kNetSpecific},
        {cctScript, "SUB.F", "F", "Expecting a File Name, " + kNetSpecific},
        {cctSwap, "$SWAP", "SUB", "Expecting a Swap Name, " + kNetSpecific},
        {cctPoolAndFile, "SUB", "$P", "Expecting a Pool or File Name, " + kNetSpecific},
        {cctOutFile, "$S.#LOC", "$S.", "Expecting an Output File Name"},
        {cctProcess, "UNNAMED", "$ZSPI12", "Expecting a Process Name, " + kNetSpecific},
        {cctSubProcess, "$ZS.#A", "$ZSPI12", "Expecting a SubProcess Name, " + kNetSpecific},
        {cctDevice, "$TAPE", "$TAPE.#A", "Expecting a Device Name, " + kNetSpecific},
        {cctSubDevice, "$TAPE.#A", "$TAPE ", "Expecting a SubDevice Name, " + kNetSpecific},
        {cctTerminal, "$TERM.#A", "TERM", "Expecting a Terminal Name"},
        {cctTerminal, "$TERM ", "$TERM.#A*", "Expecting a Terminal Name"},
        {cctObjectType, "VOLUME", "volume", "Expecting an Object Type Name"},
        {cctObjectType, "ALL", "VOL", "Expecting an Object Type Name"},
        {cctObjectType, "DISKFILE", "DISCFILE", "Expecting an Object Type Name"},
        {cctObject_Type, "USER", "User", "Expecting an Object Type Name"},
        {cctAlias, "A-B_C", "A B", "Expecting an Alias Name"},
        {cctGroupName, "SUPER", "SU,PER", "Expecting a Group Name"},
        {cctMemberName, "SUPER.SUPER", std::string(33, 'M'), "Expecting a Member Name"},
        {cctUserGroup, "OPS", "O/PS", "Expecting a User Group Name"},
        {cctGroupId, "255", "-1", "Expecting a Group Id"},
        {cctMemberId, "$FFFF", "65536", "Expecting a Member Id"},
        {cctNone, "anything", "", ""},
        {cctOSSFile, "/usr/bin", "", ""},
    };
    for (const auto& c : cases) {
        // Adds the type name to every failure in this pass of the loop, including the message
        // comparison, which prints no type of its own.
        SCOPED_TRACE(kZELComboTypeNames[c.type]);
        EXPECT_TRUE(Box(c.type).check(c.good).valid) << c.good;
        // An empty bad text marks a type for which the table has no refused example, so the checks
        // below are skipped.
        if (c.bad.empty()) continue;
        const auto r = Box(c.type).check(c.bad);
        EXPECT_FALSE(r.valid) << c.bad;
        EXPECT_EQ(r.message, c.message + ".  Found " + c.bad);
    }
    // cctNone accepts the text although its menu equals that of cctNoEntry; the message has no
    // expectation part, only the entry found.
    EXPECT_EQ(Box(cctNone).check("x").message, ".  Found x");
    EXPECT_TRUE(Box(cctNode).mustEnter().check("").valid);  // no system part is a system name
}

TEST(ZELComboValidation, SecurityStrings) {
    // Outer blanks and case are ignored and letters may repeat, so "RRRRRR" passes. The length
    // limit is six letters, which "RWEPCOR" exceeds by one.
    checkAll(
        Box(cctPermissions),
        {{"rwe", true}, {"  RWEPCO ", true}, {"RWEPCOR", false}, {"RWX", false}, {"RRRRRR", true}});
    // Zero letters still satisfy "up to 6", so the empty text passes even when an entry is
    // required.
    EXPECT_TRUE(Box(cctPermissions).mustEnter().check("").valid);
    EXPECT_EQ(Box(cctPermissions).check("RWX").message,
              "Expecting a Permission String - enter up to 6 of \"R,W,E,P,C,O\".  Found RWX");
    // Exactly four characters are needed, and unlike permissions blanks are not trimmed: " NUU"
    // has four characters but fails on the blank. Digits may be mixed with letters, as in "0A-G";
    // "7777" passes and "8888" does not.
    checkAll(Box(cctG90Security), {{"nuuu", true},
                                   {"0A-G", true},
                                   {"7777", true},
                                   {"NUU", false},
                                   {"NUUX", false},
                                   {"NUUUU", false},
                                   {" NUU", false},
                                   {"8888", false}});
    EXPECT_EQ(Box(cctG90Security).check("NUU").message,
              "Expecting a G90 Security String - enter 4 of \"-,U,C,N,O,G,A\".  Found NUU");
}

TEST(ZELComboValidation, NumbersAndLimits) {
    // No call to limits() is needed here, because the Box constructor takes -1 and 255 from
    // zelComboTypeLimits.
    Box pri(cctPri);
    EXPECT_EQ(pri.rules.cLLimit, -1);
    EXPECT_EQ(pri.rules.cULimit, 255);
    // Zero is refused by value, not by spelling, so "0", "00" and "$0" all fail although they lie
    // between the limits. "$FF" is 255 and just reaches the upper one.
    checkAll(pri, {{"0", false},
                   {"00", false},
                   {"$0", false},
                   {"-1", true},
                   {"255", true},
                   {"256", false},
                   {"$FF", true},
                   {"1x", false}});
    EXPECT_EQ(pri.check("256").message, "Expecting a non-zero number from -1 to 255.  Found 256");

    Box cpu(cctCpu);
    // Unlike cctPri, cctCpu takes 0. The refused numbers lie one step outside the range of -1 to
    // 15.
    checkAll(cpu, {{"0", true}, {"15", true}, {"16", false}, {"-2", false}});
    EXPECT_EQ(cpu.check("16").message, "Expecting a non-zero number from -1 to 15.  Found 16");

    // Both limits are inclusive. A leading blank is tolerated when the number is read, a trailing
    // one is not.
    checkAll(Box(cctInteger).limits(1, 10),
             {{"1", true}, {"10", true}, {"11", false}, {"0", false}, {" 5", true}, {"5 ", false}});

    // The length is counted in characters, not bytes. Counted in bytes, the last row would have
    // length six and exceed the limit of 4.
    Box text(cctString);
    text.limits(2, 4);
    checkAll(text, {{"ab", true},
                    {"abcd", true},
                    {"a", false},
                    {"abcde", false},
                    {"\xC3\xA4\xC3\xB6\xC3\xBC", true}});  // three characters, six bytes
    EXPECT_EQ(text.check("abcde").message, "Expecting Text - From 2 to 4 long.  Found abcde");
    // Here the required empty text fails, since its length of 0 is below the lower limit of 2.
    EXPECT_EQ(Box(cctString).limits(2, 4).mustEnter().check("").message,
              "Expecting Text - From 2 to 4 long.  No entry found");

    checkAll(Box(cctDays).limits(0, 365),
             {{"0", true}, {"365", true}, {"366", false}, {"-1", false}, {"ten", false}});
    EXPECT_EQ(Box(cctDays).limits(0, 365).check("ten").message,
              "Expecting a valid number of days.  Found ten");
}

TEST(ZELComboValidation, Dates) {
    Box date(cctDate);
    // Format and year are set explicitly, so the verdicts depend neither on regional settings nor
    // on the current date.
    date.rules.shortDateFormat = "dd.MM.yyyy";
    date.rules.currentYear = 2025;
    // The word NONE is accepted in either case in place of a date. "30" is a single number without
    // a month and therefore no date.
    checkAll(date, {{"NONE", true},
                    {"none", true},
                    {"31.12.2024", true},
                    {"31.02.2024", false},
                    {"1.2", true},
                    {"x", false},
                    {"30", false}});
    EXPECT_EQ(date.check("x").message, "Expecting a valid date.  Found x");

    Box both(cctDateAndDays);
    both.rules.shortDateFormat = "dd.MM.yyyy";
    both.rules.currentYear = 2025;
    // The limits apply to the day count only. "30" is no date but lies within 0 to 90,
    // "31.12.2024" passes as a date, and "91" is neither a date nor an allowed count.
    both.limits(0, 90);
    checkAll(both, {{"30", true}, {"31.12.2024", true}, {"None", true}, {"91", false}});
    EXPECT_EQ(both.check("91").message, "Expecting a valid date or number of days.  Found 91");

    EXPECT_TRUE(Box(cctDate).check("12/31/2024").valid);  // default format month/day/year
}

TEST(ZELComboValidation, UserLookups) {
    // Records the user type handed to each handler call. The lambdas capture it by reference, so
    // it has to outlive the boxes that hold them.
    std::vector<tUserType> types;
    // The handlers ignore the text and return a fixed result: 0 means no error, while the 3 used
    // here makes the check fail.
    auto failing = [&](const std::string&, tUserType t) {
        types.push_back(t);
        return tUserError{3};
    };
    auto passing = [&](const std::string&, tUserType t) {
        types.push_back(t);
        return tUserError{0};
    };

    // Missing handlers report no error and find nothing: every text passes.
    for (auto type :
         {cctUserId, cctNewUserId, cctUserName, cctNewUserName, cctUserAndAlias, cctUserAndId}) {
        EXPECT_TRUE(Box(type).check("any text at all").valid) << kZELComboTypeNames[type];
    }

    Box userId(cctUserId);
    // scope() returns the same box, so the handler is stored in userId itself and stays there for
    // the loop below.
    userId.scope(ONT_Local).rules.OnValidID = failing;
    auto r = userId.check("1,2");
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.message, "Expecting a User Id, Must be local.  Found 1,2");

    // The user type follows the name scope.
    types.clear();
    for (int s = 0; s < kNameScopeCount; ++s) userId.scope(tONameType(s)).check("1,2");
    // Position is the scope number: scope 0 asks with type 5 and scope 7 with type 7. Scopes 2 and
    // 4 share type 2, scopes 3 and 6 share type 0, so the mapping cannot be reversed.
    EXPECT_EQ(types, (std::vector<tUserType>{5, 6, 2, 0, 2, 1, 0, 7}));

    // A new id must pass two checks: OnValidID reports no error, and OnFindNm finds no name for
    // it. An empty name means the id is still free, as for "8,1", while "255,255" is already
    // taken.
    Box newId(cctNewUserId);
    newId.rules.OnValidID = passing;
    newId.rules.OnFindNm = [](const std::string& id) {
        return TFoundUser{id == "255,255" ? "SUPER.SUPER" : "", 0};
    };
    EXPECT_TRUE(newId.check("8,1").valid);
    r = newId.check("255,255");
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.message, "Expecting a new User Id.  This one exists.  Found 255,255");
    // A malformed id gives the general message with the scope clause, not the one about an
    // existing id.
    newId.rules.OnValidID = failing;
    EXPECT_EQ(newId.check("x").message, "Expecting a new User Id, " + kNetSpecific + ".  Found x");

    // The mirror case: a new name is looked up through OnFindID. OnValidNm is still unset and
    // reports no error, so at first only the lookup decides.
    Box newName(cctNewUserName);
    newName.rules.OnFindID = [](const std::string& name) {
        return TFoundUser{name == "SUPER.SUPER" ? "255,255" : "", 0};
    };
    EXPECT_TRUE(newName.check("NEW.USER").valid);
    EXPECT_EQ(newName.check("SUPER.SUPER").message,
              "Expecting a new User Name.  This one already exists in cache.  Found SUPER.SUPER");
    newName.rules.OnValidNm = failing;
    EXPECT_EQ(newName.check("x").message,
              "Expecting a new User Name, " + kNetSpecific + ".  Found x");

    Box userName(cctUserName);
    userName.rules.OnValidNm = failing;
    EXPECT_EQ(userName.check("x").message, "Expecting a User Name, " + kNetSpecific + ".  Found x");

    // The name handler fails for every text here, so "MY-ALIAS" can pass only as an alias. "bad
    // name!" is refused as an alias too, since blanks are not allowed in one.
    Box userOrAlias(cctUserAndAlias);
    userOrAlias.rules.OnValidNm = failing;
    EXPECT_TRUE(userOrAlias.check("MY-ALIAS").valid);
    EXPECT_EQ(userOrAlias.check("bad name!").message,
              "Expecting a User or Alias Name, " + kNetSpecific + ".  Found bad name!");

    // One passing check is enough: OnValidNm fails throughout, yet "8,1" is accepted as long as
    // OnValidID passes, and refused once both fail.
    Box nameOrId(cctUserAndId);
    nameOrId.rules.OnValidNm = failing;
    nameOrId.rules.OnValidID = passing;
    EXPECT_TRUE(nameOrId.check("8,1").valid);
    nameOrId.rules.OnValidID = failing;
    EXPECT_EQ(nameOrId.check("8,1").message,
              "Expecting a User Name or Id, " + kNetSpecific + ".  Found 8,1");
}

TEST(ZELComboValidation, RuleRowsFollowTheTypes) {
    // The rule table is read by type number, so its rows must stand in the order of the enum. A
    // new type needs its row at the same position.
    for (int t = 0; t < kZELComboTypeCount; ++t) {
        EXPECT_EQ(kZELComboRules[size_t(t)].type, TZELComboType(t));
    }
    // A scope number beyond the known ones yields user type 0, the same answer that scopes 3 and 6
    // give.
    EXPECT_EQ(userTypeOf(tONameType(9)), 0);
}
