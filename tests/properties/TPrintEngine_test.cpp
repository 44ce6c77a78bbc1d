/*
 * Pins down how a list of ticked and unticked captions becomes plain text, either as a two-column
 * table or as a check list. Captions go in through addItem in order; takeItem hands out the next
 * one with the wanted state and blanks it, so a repeated call moves on. The layouts are compared
 * as whole strings, so a single wrong tab fails a case. Each table case needs its own engine,
 * because items pile up in it.
 */
#include "properties/TPrintEngine.h"

#include <gtest/gtest.h>

#include "support/SummaryLayout.h"

using zel::TPrintEngine;
using zeltest::col;
using zeltest::layout;

// Layouts are written as in the printed summary: ">" is a tab, "|" a line end (CR LF).

TEST(TPrintEngine, PadRightFillsUpToTheWidthAndNeverCuts) {
    EXPECT_EQ(TPrintEngine::padRight("ab", '.', 5), "ab...");
    EXPECT_EQ(TPrintEngine::padRight("abcde", '.', 5), "abcde");
    EXPECT_EQ(TPrintEngine::padRight("abcdefg", '.', 5), "abcdefg");
    EXPECT_EQ(TPrintEngine::padRight("", ' ', 3), "   ");
}

TEST(TPrintEngine, TakeItemTakesEachMatchingItemOnceInOrder) {
    TPrintEngine e;
    e.addItem("A", true);
    e.addItem("", true);  // an empty caption is never taken
    e.addItem("B", false);
    e.addItem("C", true);
    EXPECT_EQ(e.takeItem(true), "A");
    EXPECT_EQ(e.takeItem(true), "C");
    EXPECT_EQ(e.takeItem(true), "");
    EXPECT_EQ(e.takeItem(false), "B");
    EXPECT_EQ(e.takeItem(false), "");
    ASSERT_EQ(e.items().size(), 4u) << "taking empties the text, the item stays";
    EXPECT_TRUE(e.items()[0].text.empty());
}

TEST(TPrintEngine, ColumnTablePairsSelectedAndUnselectedRowByRow) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> items;
        int indent, separator;
        std::string expected;
    };
    // Even an empty list yields this row, and its two-tab gap stays when the rows below use a
    // separator of three.
    const std::string header2 = ">>" + col("SELECTED FEATURES") + ">>" + col("UNSELECTED FEATURES") + "|";
    // In the third case B is the sole selected item, so it pairs with A; C and D then follow a
    // blank cell of 50 spaces that keeps them in the right-hand column.
    const Case cases[] = {
        {"nothing", {}, 2, 2, header2},
        {"selected only, the unselected column stays empty",
         {{"A", true}, {"B", true}},
         2,
         2,
         header2 + ">>-A|>>-B|"},
        {"pairs, then the longer unselected column alone, separator of three",
         {{"A", false}, {"B", true}, {"C", false}, {"D", false}},
         2,
         3,
         header2 + ">>-" + col("B") + ">>>-A|>>" + std::string(50, ' ') + ">>>-C|>>" +
             std::string(50, ' ') + ">>>-D|"},
        {"the header keeps two tabs whatever the separator; indent one",
         {{"A", true}, {"B", false}},
         1,
         4,
         ">" + col("SELECTED FEATURES") + ">>" + col("UNSELECTED FEATURES") + "|>-" + col("A") +
             ">>>>-B|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintEngine e;
        for (auto [text, checked] : c.items) e.addItem(text, checked);
        EXPECT_EQ(e.columnTable(c.indent, c.separator), layout(c.expected));
    }
}

TEST(TPrintEngine, CheckListPutsCheckedItemsFirst) {
    TPrintEngine e;
    e.addItem("One", false);
    e.addItem("Two", true);
    e.addItem("Three", false);
    e.addItem("Four", true);
    EXPECT_EQ(e.checkList(2), layout(">>[CHECKED] Two|>>[CHECKED] Four|>>[UNCHECKED] One|"
                                     ">>[UNCHECKED] Three|"));
    // Would fail if checkList used up captions the way takeItem does, as the second call would
    // then come out shorter.
    EXPECT_EQ(e.checkList(2), e.checkList(2)) << "the list leaves the items as they are";
    EXPECT_EQ(TPrintEngine().checkList(3), "");
}
