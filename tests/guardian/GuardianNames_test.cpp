// One table per name rule: the documented examples and the boundaries they imply.
#include "guardian/GuardianNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guardian/CharClass.h"
#include "guardian/GuardianNameTables.h"

using namespace zel;

namespace {

// One row of a name table. The scope decides whether a system name, \* and wildcards may appear,
// so the same text can change its answer: SUB.F?LE fails under ONT_NetworkSpecific and passes
// under ONT_Network.
struct NameCase {
    int kind;
    tONameType scope;
    std::string text;
    bool valid;
};

// Goes through isValidGuardianName, so the rows also show that each kind number reaches its own
// rule. EXPECT lets the loop go on after a failure, and the brackets in the message make blanks
// visible.
void checkAll(const std::vector<NameCase>& cases) {
    for (const NameCase& c : cases) {
        EXPECT_EQ(isValidGuardianName(c.kind, c.text, c.scope), c.valid)
            << "kind " << c.kind << " scope " << int(c.scope) << " text [" << c.text << "]";
    }
}

}  // namespace

// '\xC3' is negative where char is signed and must still be classed as Other. The NUL character is
// Other too, and not the End class that the state tables use.
TEST(GuardianNames, CharacterClassesAreAsciiOnly) {
    struct {
        char c;
        TCharClass cls;
    } cases[] = {
        {'A', TCharClass::Letter},   {'z', TCharClass::Letter},     {'0', TCharClass::Digit},
        {'9', TCharClass::Digit},    {'\\', TCharClass::Backslash}, {'$', TCharClass::Dollar},
        {'.', TCharClass::Period},   {'#', TCharClass::Hash},       {'*', TCharClass::Asterisk},
        {'?', TCharClass::Question}, {' ', TCharClass::Blank},      {'\t', TCharClass::Other},
        {'-', TCharClass::Other},    {'\xC3', TCharClass::Other},   {'\0', TCharClass::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(charClassOf(c.c), c.cls) << int(c.c);
}

TEST(GuardianNames, NameScopesGrantTheirPermissions) {
    // A named system needs "remote" and "named system", \* needs "remote" and "all systems".
    struct {
        tONameType scope;
        bool namedSystem, allSystems, wildcards;
        std::string description;
    } cases[] = {
        {ONT_Local, false, false, true, "Must be local"},
        {ONT_SpecificLocal, false, false, false, "Must be local, (?, and * not allowed)"},
        {ONT_Network, true, false, true, "May be remote, \\* not allowed"},
        {ONT_NetworkSpecific, true, false, false, "May be remote, \\*, (? and * not allowed)"},
        {ONT_AllNetwork, false, true, true, "May have \\*"},
        {ONT_AllNetworkSpecific, false, true, false, "May have \\*, (?, and * not allowed)"},
        {ONT_AnyNetwork, true, true, true, "May be remote"},
        {ONT_AnyNetworkSpecific, true, true, false, "May be remote, (? and * not allowed)"},
    };
    // Each permission is probed with texts that need just that one, and through more than one
    // checker, because file, process, device and subvolume names have to read a scope alike. The
    // three flags are thus expected answers, not settings passed in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(nameScopeDescription(c.scope), c.description);
        EXPECT_EQ(isValidFileName("\\SYS.SUB.FILE", c.scope), c.namedSystem);
        EXPECT_EQ(isValidFileName("\\*.SUB.FILE", c.scope), c.allSystems);
        EXPECT_EQ(isValidFileName("SUB.F?LE", c.scope), c.wildcards);
        EXPECT_EQ(isValidFileName("*.*", c.scope), c.wildcards);
        // The last two arguments turn the keywords NAMED and UNNAMED off and set the length limit
        // to 6, dollar sign included.
        EXPECT_EQ(isValidProcessName("\\SYS.$ZS", c.scope, false, 6), c.namedSystem);
        EXPECT_EQ(isValidDeviceName("\\*.$TERM.#A", c.scope, 8), c.allSystems);
        EXPECT_EQ(isValidSubvolumeName("SU*", c.scope), c.wildcards);
        EXPECT_TRUE(isValidFileName("SUB.FILE", c.scope));  // a local name needs nothing
    }
    // 8 is none of the scopes above: it has an empty description and does not allow a wildcard.
    EXPECT_EQ(nameScopeDescription(tONameType(8)), "");
    EXPECT_FALSE(isValidFileName("SUB.F?LE", tONameType(8)));
}

// A type may be shortened as long as the text still fits one type only, in either case. S and SUB
// fit several and give 0, which is also the answer for unknown text, while SUBV settles on 2 and
// SE on 9. ALL has to be written out, so A and AL give 12. Text longer than the name, such as
// VOLUMES, gives 0.
TEST(GuardianNames, ObjectTypeFromName) {
    struct {
        std::string text;
        int index;
    } cases[] = {
        {"discfile", 3},
        {"DISCFILE", 3},
        {"all", -1},
        {"ALL", -1},
        {"S", 0},
        {"OBJ", 8},
        {"U", 11},
        {"SUB", 0},
        {"SUBV", 2},
        {"dev", 4},
        {"DEVICE", 4},
        {"SUBDEVICE", 5},
        {"SUBP", 7},
        {"PROC", 6},
        {"SE", 9},
        {"SY", 10},
        {"G", 13},
        {"A", 12},
        {"ALIAS", 12},
        {"UNKNOWN", 0},
        {"UN", 0},
        {"", 0},
        {"VOLUMES", 0},
        {"AL", 12},
        {"X", 0},
        {"SECURITYADMIN", 9},
        {"SECURITYADMINS", 0},
        {std::string(40, 'A'), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(objectTypeFromName(c.text), c.index) << c.text;
}

// -1 and 13 are the ends of the range; one step beyond either gives an empty text.
TEST(GuardianNames, ObjectTypeName) {
    struct {
        int index;
        std::string name;
    } cases[] = {{-1, "ALL"},       {0, "UNKNOWN"}, {1, "VOLUME"}, {3, "DISKFILE"},
                 {8, "OBJECTTYPE"}, {13, "GROUP"},  {14, ""},      {-2, ""}};
    for (const auto& c : cases) EXPECT_EQ(objectTypeName(c.index), c.name) << c.index;
}

// The system is optional here, so empty text, blanks and a lone backslash pass, though a backslash
// followed by a blank does not. Seven characters may follow the backslash: \ABCDEFG passes and
// \ABCDEFGH fails.
TEST(GuardianNames, SystemName) {
    struct {
        std::string text;
        // stars says whether \* is accepted; it does not allow a star inside a longer name, as \*X
        // shows.
        bool stars, valid;
    } cases[] = {
        {"", false, true},          {"   ", false, true},      {"\\", false, true},
        {"\\*", true, true},        {"\\*", false, false},     {"\\* ", true, true},
        {"\\*X", true, false},      {"\\1SYS", false, false},  {"\\ABCDEFGH", false, false},
        {"\\ABCDEFG", false, true}, {"\\PROD1", false, true},  {"  \\PROD  ", false, true},
        {"\\PROD X", false, false}, {"PROD", false, false},    {"\\PR-OD", false, false},
        {"\\ ", false, false},      {"\\PROD.", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidSystemName(c.text, c.stars), c.valid) << "[" << c.text << "]";
    }
}

TEST(GuardianNames, DiskFileKind3) {
    // The leading $ or backslash counts towards the eight: $ABCDEFG has eight characters and
    // passes, $ABCDEFGH has nine and fails. System and volume may be left out, but a system does
    // not replace the subvolume, so \PROD.* fails even where wildcards are allowed.
    checkAll({
        {3, ONT_NetworkSpecific, "\\PROD.$DATA.SUB.FILE", true},
        {3, ONT_NetworkSpecific, "$DATA.SUB.FILE", true},
        {3, ONT_NetworkSpecific, "SUB.FILE", true},
        {3, ONT_NetworkSpecific, "FILE", false},
        {3, ONT_NetworkSpecific, "$DATA.SUB", false},
        {3, ONT_NetworkSpecific, "\\*.SUB.FILE", false},
        {3, ONT_NetworkSpecific, "SUB.F?LE", false},
        {3, ONT_Network, "SUB.F?LE", true},
        {3, ONT_AllNetwork, "\\*.SUB.FILE", true},
        {3, ONT_AllNetwork, "\\PROD.SUB.FILE", false},
        {3, ONT_Local, "\\PROD.$DATA.SUB.FILE", false},
        // Each part at most 8 characters; the count restarts after every period.
        {3, ONT_NetworkSpecific, "SUBVOLUM.FILE", true},
        {3, ONT_NetworkSpecific, "SUBVOLUM9.FILE", false},
        {3, ONT_NetworkSpecific, "SUB.ABCDEFGH", true},
        {3, ONT_NetworkSpecific, "SUB.ABCDEFGHI", false},
        {3, ONT_NetworkSpecific, "$ABCDEFG.S.F", true},
        {3, ONT_NetworkSpecific, "$ABCDEFGH.S.F", false},
        {3, ONT_NetworkSpecific, "\\ABCDEFG.SUB.FILE", true},
        {3, ONT_NetworkSpecific, "\\ABCDEFGH.SUB.FILE", false},
        // Blanks: before the name, and after it; a trailing blank also ends a bare subvolume.
        {3, ONT_NetworkSpecific, "SUB ", true},
        {3, ONT_NetworkSpecific, "SUB", false},
        {3, ONT_NetworkSpecific, "  SUB.FILE   ", true},
        {3, ONT_NetworkSpecific, "SUB.FILE X", false},
        {3, ONT_NetworkSpecific, "SUB.FI LE", false},
        {3, ONT_NetworkSpecific, "", false},
        {3, ONT_NetworkSpecific, "   ", false},
        // Letters first, digits after; no empty parts.
        {3, ONT_NetworkSpecific, "SUB.FILE1", true},
        {3, ONT_NetworkSpecific, "1SUB.FILE", false},
        {3, ONT_NetworkSpecific, "SUB.1FILE", false},
        {3, ONT_NetworkSpecific, "$1DATA.SUB.F", false},
        {3, ONT_NetworkSpecific, "SUB..FILE", false},
        {3, ONT_NetworkSpecific, "SUB.FILE.", false},
        {3, ONT_NetworkSpecific, "SUB.FILE.X", false},
        {3, ONT_AnyNetwork, "\\*.$DATA.*.*", true},
        {3, ONT_AnyNetwork, "\\PROD.*", false},
    });
}

TEST(GuardianNames, SubvolumeKind2) {
    // The name has to end in a subvolume, so $DATA and $DATA. fail. A bare SUB passes here, while
    // kind 3 takes it only with a trailing blank.
    checkAll({
        {2, ONT_NetworkSpecific, "SUB", true},
        {2, ONT_NetworkSpecific, "$DATA.SUB", true},
        {2, ONT_NetworkSpecific, "\\PROD.$DATA.SUB", true},
        {2, ONT_NetworkSpecific, "\\PROD.SUB", true},
        {2, ONT_Local, "\\PROD.SUB", false},
        {2, ONT_NetworkSpecific, "SUB.FILE", false},
        {2, ONT_NetworkSpecific, "SUBVOLUM", true},
        {2, ONT_NetworkSpecific, "SUBVOLUM9", false},
        {2, ONT_NetworkSpecific, "$DATA", false},
        {2, ONT_NetworkSpecific, "$DATA.", false},
        {2, ONT_NetworkSpecific, "  SUB  ", true},
        {2, ONT_NetworkSpecific, "SUB X", false},
        {2, ONT_NetworkSpecific, "SU*", false},
        {2, ONT_Network, "SU*", true},
        {2, ONT_NetworkSpecific, "", false},
    });
}

TEST(GuardianNames, ProcessVolumeAndDeviceKinds1_4_6) {
    // The limit leaves out the system in front: in \SYS.$ABCDE the process name has six characters
    // and passes, in \SYS.$ABCDEF it has seven and fails. Keywords match in either case and after
    // leading blanks, but a trailing blank spoils them, whereas $ZS may have blanks after it.
    checkAll({
        // Process: limit 6, keywords NAMED and UNNAMED.
        {6, ONT_NetworkSpecific, "$ZSPI", true},
        {6, ONT_NetworkSpecific, "\\SYS.$ZS", true},
        {6, ONT_NetworkSpecific, "$ZSPI1", true},
        {6, ONT_NetworkSpecific, "$ZSPI12", false},
        {6, ONT_NetworkSpecific, "\\SYS.$ABCDE", true},
        {6, ONT_NetworkSpecific, "\\SYS.$ABCDEF", false},
        {6, ONT_NetworkSpecific, "named", true},
        {6, ONT_NetworkSpecific, "\\SYS.UNNAMED", true},
        {6, ONT_NetworkSpecific, "  UnNamed", true},
        {6, ONT_NetworkSpecific, "NAMED ", false},
        {6, ONT_NetworkSpecific, "NAME", false},
        {6, ONT_NetworkSpecific, "UNNAMEDX", false},
        {6, ONT_Local, "\\SYS.NAMED", false},
        {6, ONT_NetworkSpecific, "$", false},
        {6, ONT_NetworkSpecific, " $ZS  ", true},
        {6, ONT_NetworkSpecific, "$ZS X", false},
        {6, ONT_NetworkSpecific, "$Z*", false},
        {6, ONT_Network, "$Z*", true},
        {6, ONT_NetworkSpecific, "\\*.$ZS", false},
        {6, ONT_AllNetwork, "\\*.$ZS", true},
        {6, ONT_NetworkSpecific, "$1AB", false},
        {6, ONT_NetworkSpecific, "$A1", true},
        {6, ONT_NetworkSpecific, "", false},
        // Volume and device: limit 8, no keywords.
        {1, ONT_NetworkSpecific, "$SYSTEM", true},
        {1, ONT_NetworkSpecific, "$ABCDEFG", true},
        {1, ONT_NetworkSpecific, "$ABCDEFGH", false},
        {1, ONT_NetworkSpecific, "NAMED", false},
        {1, ONT_Local, "\\SYS.$DATA", false},
        {1, ONT_NetworkSpecific, "\\SYS.$DATA", true},
        {4, ONT_NetworkSpecific, "$TERM1", true},
        {4, ONT_NetworkSpecific, "$ABCDEFGH", false},
        {4, ONT_NetworkSpecific, "$TERM.#A", false},
    });
    // The spooler collector check: local, no keywords, limit 8.
    EXPECT_TRUE(isValidProcessName("$S", ONT_Local, false, 8));
    EXPECT_FALSE(isValidProcessName("\\SYS.$S", ONT_Local, false, 8));
}

TEST(GuardianNames, SubdeviceAndSubprocessKinds5_7) {
    // $TERM, $TERM. and $TERM.# all pass, so a valid answer does not prove that a subdevice is
    // present. Trailing blanks are accepted after #A1 but not after a bare $TERM. Kinds 5 and 7
    // differ in the limit of the first part, 8 against 6: $ABCDEFG.#A passes as kind 5, and
    // $ZSPI12.#A fails as kind 7.
    checkAll({
        {5, ONT_NetworkSpecific, "$TERM.#A1", true},
        {5, ONT_NetworkSpecific, "$TERM", true},
        {5, ONT_NetworkSpecific, "$TERM.", true},
        {5, ONT_NetworkSpecific, "$TERM.#", true},
        {5, ONT_NetworkSpecific, "$TERM ", false},
        {5, ONT_NetworkSpecific, "$TERM.#A1  ", true},
        {5, ONT_NetworkSpecific, "$TERM.#ABCDEFG", true},
        {5, ONT_NetworkSpecific, "$TERM.#ABCDEFGH", false},
        {5, ONT_NetworkSpecific, "$TERM.A1", false},
        {5, ONT_NetworkSpecific, "$TERM.#1", false},
        {5, ONT_NetworkSpecific, "$ABCDEFG.#A", true},
        {5, ONT_NetworkSpecific, "$ABCDEFGH.#A", false},
        {5, ONT_NetworkSpecific, "\\SYS.$TERM.#A", true},
        {5, ONT_Local, "\\SYS.$TERM.#A", false},
        {5, ONT_NetworkSpecific, "$TERM.#A?", false},
        {5, ONT_Network, "$TERM.#A?", true},
        {5, ONT_NetworkSpecific, "", false},
        {7, ONT_NetworkSpecific, "$ZSPI1.#A", true},
        {7, ONT_NetworkSpecific, "$ZSPI12.#A", false},
        {7, ONT_NetworkSpecific, "\\SYS.$ABCDE.#A", true},
    });
}

TEST(GuardianNames, KindsWithoutANameRule) {
    // $DATA has the form of a volume name and the scope grants every permission, so the refusal
    // comes from the kind alone.
    for (int kind : {-1, 0, 8, 9, 10, 11, 12, 13, 14}) {
        EXPECT_FALSE(isValidGuardianName(kind, "$DATA", ONT_AnyNetwork)) << kind;
    }
}

// No scope is passed: a named system is accepted, while \* and wildcards are refused. A name that
// starts with $ may stop there, go on to a # part and one more, or go on to subvolume and file. A
// trailing blank is accepted after SUB but not after $S. The limit of eight includes the hash:
// #LOCATIO passes and #LOCATION fails.
TEST(GuardianNames, OutputFile) {
    struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"$S.#LOC", true},
        {"$S.#LOC.REPORT", true},
        {"$S", true},
        {"$S.", false},
        {"$S.#", false},
        {"SUB", true},
        {"SUB.FILE", true},
        {"SUB.FILE.X", false},
        {"$VOL.SUB.FILE", true},
        {"\\SYS.$VOL.SUB.FILE", true},
        {"\\SYS.SUB", true},
        {"\\*.SUB", false},
        {"SUB ", true},
        {"SUB.FILE  ", true},
        {"$S ", false},
        {"*", false},
        {"SUB.F?", false},
        {"", false},
        {"$VOL.SUBVOLUM", true},
        {"$VOL.SUBVOLUM9", false},
        {"$ABCDEFG", true},
        {"$ABCDEFGH", false},
        {"$S.#LOCATIO", true},
        {"$S.#LOCATION", false},
        // The hash returns to the first state, so whatever may start a name may follow it.
        {"$S.# LOC", true},
        {"$S.#\\SYS.X", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidOutputFileName(c.text), c.valid) << "[" << c.text << "]";
    }
}

// Outer blanks do not count towards the limit of 32: 32 letters with two blanks on each side, 36
// characters in all, pass. The last literal is split because a hex escape takes in every hex digit
// that follows, so the B would otherwise become part of \x84.
TEST(GuardianNames, UserName) {
    struct {
        std::string text;
        bool valid;
    } cases[] = {
        {std::string(32, 'A'), true},
        {std::string(33, 'A'), false},
        {"  " + std::string(32, 'A') + "  ", true},
        {"SUPER.SUPER", true},
        {"A-B_C", true},
        {"A*?", true},
        {"  SUPER.SUPER ", true},
        {"", false},
        {"   ", false},
        {"SUPER SUPER", false},
        {"A,B", false},
        {"\xC3\x84"
         "B",
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUserName(c.text), c.valid) << "[" << c.text << "]";
}

// Takes decimal digits or, after $, hexadecimal ones, from 0 to 65535: $FFFF is 65535 and passes,
// $10000 is 65536 and fails. A leading blank is accepted, a trailing one is not.
TEST(GuardianNames, IdNumber) {
    struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"255", true}, {"65535", true}, {"0", true},      {"$FF", true},  {"$FFFF", true},
        {" 12", true}, {"-1", false},   {"65536", false}, {"12a", false}, {"$10000", false},
        {"", false},   {"12 ", false},  {"$", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidIdNumber(c.text), c.valid) << "[" << c.text << "]";
}

TEST(GuardianNames, NoStateTableAcceptsTheEmptyText) {
    using namespace zel::nametables;
    const auto end = size_t(TCharClass::End);
    // Row 0 is the state before the first character, and the End column is where a text stops.
    // Defining this entry in one of the tables would let the empty text through. System names are
    // not in the list, since isValidSystemName accepts empty text.
    EXPECT_FALSE(kDiskFile[0][end].defined);
    EXPECT_FALSE(kSubvolume[0][end].defined);
    EXPECT_FALSE(kProcess[0][end].defined);
    EXPECT_FALSE(kDevice[0][end].defined);
    EXPECT_FALSE(kOutputFile[0][end].defined);
}
