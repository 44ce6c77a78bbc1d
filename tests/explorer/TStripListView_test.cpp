/*
 * Drives a real, shown list widget with mouse clicks and reads the result back from its rows, its
 * header icons and the pixels it paints. The fixture fills four rows in a fixed, unsorted order,
 * and the expected orders in the tests are worked out from those rows. Sorting needs a comparison
 * from the owner, so tests that expect rows to move install one first; it asks the list for the
 * current direction and records the column it was called with. The tests cover stripes, sort
 * direction and header arrows, selection across a sort, and double clicks.
 */
#include "explorer/TStripListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "platform/qt/ImageLibrary.h"

using zel::TStripListView;
using zel::TViewStyle;

namespace {

class StripListTest : public ::testing::Test {
  protected:
    // The image library is loaded before the list is built, since the tests compare the arrow
    // pictures. The window must be exposed before the tests click on it or grab its pixels.
    void SetUp() override {
        ASSERT_TRUE(
            zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll")));
        list = std::make_unique<TStripListView>();
        list->resize(400, 200);
        list->addColumn("User ID", 150);
        list->addColumn("Grant", 80);
        list->addColumn("Permission", -1);
        list->addRow("255,255", {"Grant", "R,W"});
        list->addRow("*,*", {"Deny", "E"});
        list->addRow("newgroup,newmember", {"Grant", "R,W,E,P,C,O"});
        list->addRow("008,010", {"Deny", "C,O"});
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    // The comparison an owner gives: text of the column, reversed when descending.
    void useTextSort() {
        // The list passes the column but not the direction, so the comparison reads
        // sortAscending() itself and flips the sign. Equal texts give 0 either way, which leaves
        // their order to the list's sort.
        list->sortProc = [this](const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) {
            const int r = a.text(column).compare(b.text(column));
            calls.push_back(column);
            return list->sortAscending() ? r : -r;
        };
    }

    QStringList column(int c) const {
        QStringList out;
        for (int i = 0; i < list->rowCount(); ++i) out << list->row(i)->text(c);
        return out;
    }

    void clickHeader(int c) {
        QHeaderView* h = list->header();
        // The middle of the section is clicked, because a press near its edge would grab the
        // resize handle instead of sorting.
        const QPoint at(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    QImage headerPicture(int c) const {
        // Rendered at 16 by 16, the same size the tests use for arrowImage(), so the two images
        // can be compared directly.
        return list->headerItem()->icon(c).pixmap(16, 16).toImage();
    }

    // The colour of a row's background at the right end of the viewport (no text there).
    QColor backgroundOfRow(int position) {
        // Pending layout and sort work has to be done before the row's rectangle is read, or the
        // sample could come from an old position.
        list->show();
        QCoreApplication::processEvents();
        const QRect r = list->visualItemRect(list->row(position));
        // Neither selected nor current: the plain background.
        list->clearSelection();
        list->setCurrentItem(nullptr);
        const QImage shot = list->viewport()->grab().toImage();
        // Three pixels in from the right edge, at half the row's height. The row is given by
        // screen position, not by the order of adding.
        return shot.pixelColor(list->viewport()->width() - 3, r.center().y());
    }

    std::unique_ptr<TStripListView> list;
    // Columns handed to the text comparison, in call order. It stays empty as long as no sort has
    // compared anything.
    std::vector<int> calls;
};

TEST_F(StripListTest, StartsAsADetailsListWithoutSortColumn) {
    EXPECT_TRUE(list->stripes());
    EXPECT_EQ(list->evenRowColor(), QColor(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(list->oddRowColor(), list->palette().color(QPalette::Base));
    EXPECT_TRUE(list->sortAscending());
    EXPECT_EQ(list->sortColumn(), -1);
    EXPECT_FALSE(list->sortProc);
    EXPECT_EQ(list->viewStyle(), TViewStyle::vsReport);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list->arrowImage(0).isNull());
    EXPECT_FALSE(list->arrowImage(1).isNull());
}

TEST_F(StripListTest, RowsAreStripedGreyWindowGreyInTheDetailsStyle) {
    const QColor window = list->palette().color(QPalette::Base);
    // If the palette's base colour were this same grey, the alternation checked below could not be
    // told from a plain background.
    ASSERT_NE(window, QColor(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(backgroundOfRow(0), QColor(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(backgroundOfRow(1), window);
    EXPECT_EQ(backgroundOfRow(2), QColor(0xE5, 0xE5, 0xE5));
    EXPECT_EQ(backgroundOfRow(3), window);
}

TEST_F(StripListTest, NoStripesInTheOtherStylesOrWhenSwitchedOff) {
    const QColor window = list->palette().color(QPalette::Base);
    for (TViewStyle style : {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList}) {
        list->setViewStyle(style);
        EXPECT_TRUE(list->isHeaderHidden());
        // An invalid colour stands for "no stripe"; the pixel checks then confirm that the plain
        // window colour is what gets painted.
        EXPECT_FALSE(list->stripeColor(0).isValid());
        EXPECT_EQ(backgroundOfRow(0), window) << int(style);
        EXPECT_EQ(backgroundOfRow(2), window) << int(style);
    }
    // Returning to the details style has to bring back the header, the columns and the stripes,
    // since stripes() itself was never switched off.
    list->setViewStyle(TViewStyle::vsReport);
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_FALSE(list->isColumnHidden(2));
    EXPECT_EQ(backgroundOfRow(0), QColor(0xE5, 0xE5, 0xE5));
    list->setStripes(false);
    EXPECT_EQ(backgroundOfRow(0), window);
}

TEST_F(StripListTest, StripesFollowTheScreenOrderAfterSorting) {
    useTextSort();
    // A colour unlike the default shows that the setter reaches the painting, and that position 0
    // gets the even colour whichever row the sort puts there.
    list->setEvenRowColor(QColor(0xC0, 0xFF, 0xC0));
    clickHeader(0);
    EXPECT_EQ(backgroundOfRow(0), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(backgroundOfRow(1), list->palette().color(QPalette::Base));
}

TEST_F(StripListTest, SecondClickSortsDescendingAndTurnsTheArrow) {
    useTextSort();
    const QImage up = list->arrowImage(0).pixmap(16, 16).toImage();
    const QImage down = list->arrowImage(1).pixmap(16, 16).toImage();
    // Without two different pictures, the later checks could not tell a turned arrow from one that
    // stayed as it was.
    ASSERT_NE(up, down);

    clickHeader(0);
    EXPECT_EQ(list->sortColumn(), 0);
    EXPECT_TRUE(list->sortAscending());
    // Plain text order: "*" comes before the digits and the digits before the letters, so "*,*"
    // leads and "newgroup,newmember" ends.
    EXPECT_EQ(column(0), QStringList({"*,*", "008,010", "255,255", "newgroup,newmember"}));
    EXPECT_EQ(list->headerArrow(0), 0);
    EXPECT_EQ(headerPicture(0), up);

    clickHeader(0);
    EXPECT_FALSE(list->sortAscending());
    EXPECT_EQ(column(0), QStringList({"newgroup,newmember", "255,255", "008,010", "*,*"}));
    EXPECT_EQ(list->headerArrow(0), 1);
    EXPECT_EQ(headerPicture(0), down);
    for (int c : calls) EXPECT_EQ(c, 0);
}

TEST_F(StripListTest, AnotherColumnTakesTheArrowAndSortsAscendingStably) {
    useTextSort();
    clickHeader(0);
    clickHeader(0);  // descending on column 0
    // Before this click the order is newgroup, 255, 008, "*". Sorting by grant moves the two Deny
    // rows up as 008, "*" and leaves newgroup, 255 behind them. The direction starts again at
    // ascending although column 0 was descending.
    clickHeader(1);
    EXPECT_EQ(list->sortColumn(), 1);
    EXPECT_TRUE(list->sortAscending());
    EXPECT_EQ(list->headerArrow(0), -1);
    EXPECT_TRUE(list->headerItem()->icon(0).isNull());
    EXPECT_EQ(list->headerArrow(1), 0);
    // Equal grants keep the order they had (descending user ids).
    EXPECT_EQ(column(0), QStringList({"008,010", "*,*", "newgroup,newmember", "255,255"}));
    EXPECT_EQ(column(1), QStringList({"Deny", "Deny", "Grant", "Grant"}));
}

TEST_F(StripListTest, WithoutComparisonTheDirectionIsTrackedButNothingMoves) {
    const QStringList before = column(0);
    clickHeader(2);
    EXPECT_EQ(list->sortColumn(), 2);
    EXPECT_TRUE(list->sortAscending());
    clickHeader(2);
    EXPECT_FALSE(list->sortAscending());
    EXPECT_EQ(column(0), before);
    // The arrow is tied to an actual sort: with no comparison installed no column shows one, even
    // though sortColumn() and sortAscending() have changed.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(list->headerArrow(c), -1);
        EXPECT_TRUE(list->headerItem()->icon(c).isNull());
    }
}

TEST_F(StripListTest, ColumnWithNegativeTagIgnoresClicks) {
    useTextSort();
    // A negative tag takes the column out of sorting altogether, so the click neither records a
    // sort column nor calls the comparison.
    list->setColumnTag(1, -1);
    clickHeader(1);
    EXPECT_EQ(list->sortColumn(), -1);
    EXPECT_TRUE(calls.empty());
    clickHeader(0);
    clickHeader(1);  // leaves column 0's arrow and direction alone
    EXPECT_EQ(list->sortColumn(), 0);
    EXPECT_TRUE(list->sortAscending());
    EXPECT_EQ(list->headerArrow(0), 0);
}

TEST_F(StripListTest, SortingKeepsTheSelectedRow) {
    useTextSort();
    QTreeWidgetItem* chosen = list->row(2);  // newgroup,newmember
    list->setCurrentItem(chosen);
    ASSERT_EQ(list->selectedRow(), chosen);
    clickHeader(0);
    EXPECT_EQ(list->selectedRow(), chosen);
    EXPECT_EQ(list->currentItem(), chosen);
    // The row was added third (index 2) and sorts last of the four, so the same item object now
    // sits at index 3 and is still selected.
    EXPECT_EQ(list->indexOfTopLevelItem(chosen), 3);
    EXPECT_EQ(list->selectedItems().size(), 1);
}

TEST_F(StripListTest, RowsAreNotEditedInPlaceAndDoubleClickReportsTheRow) {
    QTreeWidgetItem* clicked = nullptr;
    QObject::connect(list.get(), &QTreeWidget::itemDoubleClicked,
                     [&](QTreeWidgetItem* item, int) { clicked = item; });
    list->show();
    QCoreApplication::processEvents();
    const QRect r = list->visualItemRect(list->row(1));
    // A double click is a press, a release and a second press, as a mouse sends it.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(clicked, list->row(1));
    EXPECT_TRUE(list->findChildren<QLineEdit*>().isEmpty());  // no editor opened
    // The missing editor could also come from the view's edit triggers, so the item's own flag is
    // checked too.
    EXPECT_FALSE(list->row(1)->flags() & Qt::ItemIsEditable);
}

}  // namespace

namespace {

// A sorted striped list for a person to look at. Runs only when ZEL_SCREENSHOT_DIR names a folder.
TEST_F(StripListTest, Screenshot) {
    const QString out = qEnvironmentVariable("ZEL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ZEL_SCREENSHOT_DIR to render screenshots";
    QDir().mkpath(out);
    useTextSort();
    // With these two there are six rows. In ascending order row 2 is "100,1", and that selected
    // row should travel to index 3 in the descending picture.
    list->addRow("100,1", {"Grant", "R"});
    list->addRow("newgroup,*", {"Grant", "R,E"});
    list->resize(420, 170);
    clickHeader(0);
    list->setCurrentItem(list->row(2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->grab().save(out + "/strip_list_sorted_ascending.png"));
    clickHeader(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->grab().save(out + "/strip_list_sorted_descending.png"));
}

}  // namespace
