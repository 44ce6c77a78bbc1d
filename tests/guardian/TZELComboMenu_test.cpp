/*
 * Pins down the right-click menus that buildZELComboMenu produces for each box type, including
 * captions, order and actions. The helper menuOf reduces a built menu to comparable entries, and
 * the tests vary the type, the zel flag, editability and the item list. The numbering of the types
 * and the removal of a trailing remark from a caption are checked as well.
 */
#include "guardian/TZELComboMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zel;
using A = TZELMenuAction;

namespace {

// Keeps only caption and action of a menu entry; nested entries are not compared. The defaulted
// operator== lets EXPECT_EQ compare whole vectors, so order and length count too.
struct Entry {
    std::string caption;
    A action;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> menuOf(TZELComboType type, bool zel = false, bool editable = true,
                          std::vector<std::string> items = {}) {
    std::vector<Entry> out;
    for (const auto& e : buildZELComboMenu(type, items, zel, editable)) {
        out.push_back({e.caption, e.action});
    }
    return out;
}

// The separator is an ordinary entry with the caption "-" and no action. In the editable boxes
// below it comes directly before "Clear".
const Entry kSep{"-", A::None};
const Entry kClear{"Clear", A::Clear};

// Builds a value entry, one whose own caption becomes the text of the box.
Entry V(std::string caption) {
    return {std::move(caption), A::PutCaption};
}

}  // namespace

// The numbers matter because kZELComboTypeNames is indexed by them and the tests cast loop
// counters to TZELComboType. Inserting a type in the middle would shift the ones after it.
TEST(ZELComboMenu, TypesNumberedInOrder) {
    EXPECT_EQ(int(cctNoEntry), 0);
    EXPECT_EQ(int(cctObject_Type), 13);
    EXPECT_EQ(int(cctYorN), 33);
    EXPECT_EQ(int(cctRO), 52);
    EXPECT_EQ(int(cctOSSFile), 55);
    EXPECT_EQ(kZELComboTypeNames[cctObject_Type], "cctObject_Type");
    EXPECT_EQ(kZELComboTypeNames[cctRO], "cctRO");
    EXPECT_EQ(kZELComboTypeNames[cctOSSFile], "cctOSSFile");
}

TEST(ZELComboMenu, EntriesByType) {
    // Shared by three types: cctObjectType uses the list as it is, cctObject_Type adds USER at the
    // end and cctObjectScope puts ALL in front.
    const std::vector<Entry> objectTypes = {V("DEVICE"),     V("SUBDEVICE"), V("VOLUME"),
                                            V("SUBVOLUME"),  V("DISKFILE"),  V("PROCESS"),
                                            V("SUBPROCESS"), V("OBJECTTYPE")};
    // Takes the first list by value, so the shared list stays unchanged between rows.
    auto plus = [](std::vector<Entry> a, const std::vector<Entry>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The audit, object type and security group rows have no separator or "Clear" even though the
    // box is editable. In cctRO the zel flag moves "*": with it "*" is first and puts its caption,
    // without it "*" follows Y and has no action.
    struct {
        TZELComboType type;
        bool zel;
        std::vector<Entry> menu;
    } cases[] = {
        {cctYorN, false, {V("Y"), V("N"), kSep, kClear}},
        {cctNorY, false, {V("N"), V("Y"), kSep, kClear}},
        {cctAudit, false, {V("ALL"), V("LOCAL"), V("REMOTE"), V("NONE")}},
        {cctAuditplusU, false, {V("Undefined"), V("ALL"), V("LOCAL"), V("REMOTE"), V("NONE")}},
        {cctObjectType, false, objectTypes},
        {cctObject_Type, false, plus(objectTypes, {V("USER")})},
        {cctObjectScope, false, plus({V("ALL")}, objectTypes)},
        {cctGroupName, false, {{"Browse Group...", A::BrowseGroup}, kSep, kClear}},
        {cctFreezeOrThaw, false, {V("FROZEN"), V("THAWED"), kSep, kClear}},
        {cctUserOrAlias, false, {V("USER"), V("ALIAS"), kSep, kClear}},
        {cctSet,
         false,
         {V("Heading"), V("NoHeading"), V("Single"), V("Double"), V("CSV"), kSep, kClear}},
        {cctOnOff, false, {V("ON"), V("OFF"), V("NONE"), kSep, kClear}},
        {cctUserOrObject, false, {V("USER"), V("OBJECT"), kSep, kClear}},
        {cctTorF, false, {V("TRUE"), V("FALSE"), kSep, kClear}},
        {cctGrantOrDeny, false, {V(""), V("DENY"), kSep, kClear}},
        {cctUserAndAlias,
         false,
         {{"Browse User...", A::BrowseUser}, {"Browse Alias...", A::BrowseAlias}, kSep, kClear}},
        {cctUserAndId,
         false,
         {{"Browse User...", A::BrowseUser},
          {"Browse User Id ...", A::BrowseUserId},
          kSep,
          kClear}},
        {cctSecurityGroup, false, {V("SECURITY-ADMINISTRATOR"), V("SYSTEM-OPERATOR")}},
        {cctRO, true, {V("*"), V("N"), V("Y"), kSep, kClear}},
        {cctRO, false, {V("N"), V("Y"), {"*", A::None}, kSep, kClear}},
        {cctNone, false, {kSep, kClear}},
        {cctNoEntry, false, {kSep, kClear}},
        {cctFile, true, {kSep, kClear}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menuOf(c.type, c.zel), c.menu) << kZELComboTypeNames[c.type];
    }
}

TEST(ZELComboMenu, EnumTakesTheItemListAndClearKeepsIt) {
    // Item captions stay complete in the menu, remark included. The last entry carries ClearText
    // where other types carry Clear.
    EXPECT_EQ(
        menuOf(cctEnum, false, true, {"LOW (less checking)", "HIGH"}),
        (std::vector<Entry>{V("LOW (less checking)"), V("HIGH"), kSep, {"Clear", A::ClearText}}));
}

TEST(ZELComboMenu, OnlyAnEditableBoxGetsClear) {
    // A box that is not editable loses the separator together with "Clear", which leaves cctNone
    // with an empty menu.
    EXPECT_EQ(menuOf(cctYorN, false, false), (std::vector<Entry>{V("Y"), V("N")}));
    EXPECT_TRUE(menuOf(cctNone, false, false).empty());
    // Every type builds a menu; the ones without entries of their own offer only "Clear".
    for (int t = 0; t < kZELComboTypeCount; ++t) {
        const auto menu = menuOf(TZELComboType(t), false, true, {});
        EXPECT_FALSE(menu.empty()) << kZELComboTypeNames[size_t(t)];
    }
}

TEST(ZELComboMenu, CaptionWithoutRemark) {
    // Only the last parenthesised part is removed, and the blank before it stays. Validation
    // depends on that blank: "LOW " matches the caption, "LOW" does not.
    EXPECT_EQ(withoutParenthesisedRemark("LOW (less checking)"), "LOW ");
    EXPECT_EQ(withoutParenthesisedRemark("A (b) (c)"), "A (b) ");
    EXPECT_EQ(withoutParenthesisedRemark("HIGH"), "HIGH");
    EXPECT_EQ(withoutParenthesisedRemark("(x)"), "");
}
