// The session list as a model over the catalog's snapshot: its columns, its order, a rename, the
// current-session mark, and that items and node objects are made only for rows someone asks for.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "explorer/TZelListModel.h"
#include "explorer/TZelListView.h"
#include "explorer/TZelShellNode.h"

namespace {

using zel::SessionSummaryRow;
using zel::TSessionRows;
using zel::TZelListModel;
using zel::TZelListView;

// Each row is given as name, current-session flag, address, port, server and comment. The snapshot
// is shared, so a test that keeps its pointer can see what the list writes into it.
std::shared_ptr<TSessionRows> rows(std::initializer_list<SessionSummaryRow> r) {
    return std::make_shared<TSessionRows>(r);
}

struct ModelTest : ::testing::Test {
    std::unique_ptr<TZelListView> list = std::make_unique<TZelListView>();
    // Counts calls to the node callback given to setSessionRows, which shows how many rows have
    // had a node asked for.
    int nodesAsked = 0;
    zel::TZelShellNode node{nullptr, nullptr, nullptr};

    // Takes shared ownership of the snapshot and installs a callback that returns the same node
    // for any row, as the tests care about how often it is asked and not about which node comes
    // back.
    void show(std::shared_ptr<TSessionRows> r) {
        list->beginUpdate();
        list->clear();
        for (const char* c : {"Session", "Address", "Port", "Server", "Comment"})
            list->addColumn(QString::fromLatin1(c), 80);
        list->setSortByCaption(true);
        list->setSessionRows(std::move(r), [this](uint32_t) {
            ++nodesAsked;
            return &node;
        });
        list->endUpdate();
    }
    QAbstractItemModel* model() { return list->reportView()->model(); }
    QString cell(int row, int col, int role = Qt::DisplayRole) {
        return model()->data(model()->index(row, col), role).toString();
    }
    QStringList captions() {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->caption(i);
        return out;
    }
};

TEST_F(ModelTest, ColumnsShowTheSnapshotsTextAndThePictureMarksTheCurrentSession) {
    show(rows({{"Prod", true, "192.168.1.10", "3000", "$ZELP", "Production"},
               {"Test", false, "0.0.0.0", "1024", "", ""},
               {"Caf\xc3\xa9", false, "::1", "65535", "$X", "Kommentar \xc3\xbc"}}));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(model()->columnCount(), 5);
    EXPECT_EQ(model()->headerData(2, Qt::Horizontal).toString(), "Port");
    struct Row {
        int row;
        QStringList cells;
    };
    // Indexed by position on screen. The snapshot holds Prod, Test, Café, and sorting by caption
    // shows its last row first.
    const Row expected[] = {
        {0, {QString::fromUtf8("Caf\xc3\xa9"), "::1", "65535", "$X", QString::fromUtf8("Kommentar \xc3\xbc")}},
        {1, {"Prod", "192.168.1.10", "3000", "$ZELP", "Production"}},
        {2, {"Test", "0.0.0.0", "1024", "", ""}},
    };
    for (const Row& r : expected)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(cell(r.row, c), r.cells[c]) << r.row << "," << c;
    // Items carry the same, and picture 4 marks the current session, 3 the others.
    EXPECT_EQ(list->item(1)->subItems, (QStringList{"192.168.1.10", "3000", "$ZELP", "Production"}));
    EXPECT_EQ(list->item(1)->imageIndex, 4);
    EXPECT_EQ(list->item(0)->imageIndex, 3);
    EXPECT_EQ(list->item(2)->imageIndex, 3);
    // Renaming happens in the Session column, so that cell is editable and the address next to it
    // is not.
    EXPECT_TRUE(model()->flags(model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(ModelTest, SortsWithoutCaseThenWithCaseAsTheListAlwaysDid) {
    show(rows({{"beta", false, {}, {}, {}, {}},
               {"Alpha", false, {}, {}, {}, {}},
               {"alpha", false, {}, {}, {}, {}},
               {"ALPHA2", false, {}, {}, {}, {}},
               {"\xc3\x84rger", false, {}, {}, {}, {}},  // Ärger
               {"\xc3\xa4rger", false, {}, {}, {}, {}},  // ärger
               {"Zulu", false, {}, {}, {}, {}},
               {"", false, {}, {}, {}, {}}}));
    // The captions are sorted again with the reference comparison. If the list was already in that
    // order, the stable sort changes nothing and the two are equal.
    QStringList want = captions();
    std::stable_sort(want.begin(), want.end(), TZelListModel::lessCaption);
    EXPECT_EQ(captions(), want);
    // The empty name comes first. "Alpha" and "alpha" tie without case, and the second comparison
    // puts the capital first; "ALPHA2" is longer and follows both.
    EXPECT_EQ(captions().mid(0, 4), (QStringList{"", "Alpha", "alpha", "ALPHA2"}));
    // The fast comparison agrees with QString's for every pair.
    for (const QString& a : captions())
        for (const QString& b : captions()) {
            // compareNames works on the UTF-8 bytes and lessCaption on QStrings. Each pair is met
            // in both orders and each name also meets itself, so equal names must not compare as
            // less.
            const int fast = TZelListModel::compareNames(a.toStdString(), b.toStdString());
            const bool less = TZelListModel::lessCaption(a, b);
            EXPECT_EQ(fast < 0, less) << a.toStdString() << " / " << b.toStdString();
        }
}

TEST_F(ModelTest, RenameMovesTheRowKeepsTheSelectionAndWritesTheSnapshot) {
    // The pointer is kept so the snapshot can be checked afterwards. Beta stays at index 1 there
    // throughout, while its row on screen moves from 1 to 2.
    auto snapshot = rows({{"Alpha", false, {}, {}, {}, {}},
                          {"Beta", true, {}, {}, {}, {}},
                          {"Gamma", false, {}, {}, {}, {}}});
    show(snapshot);
    zel::TZelListItem* beta = list->findCaption("Beta");
    ASSERT_TRUE(beta);
    list->setSelected(beta);
    list->setCaption(beta, "Zeta");
    EXPECT_EQ(captions(), (QStringList{"Alpha", "Gamma", "Zeta"}));
    EXPECT_EQ(list->selected(), beta);  // the same item, now on the last row
    EXPECT_EQ(list->indexOf(beta), 2);
    EXPECT_EQ(beta->caption, "Zeta");
    EXPECT_EQ(beta->imageIndex, 4);  // the mark goes with the session
    EXPECT_EQ((*snapshot)[1].name, "Zeta");
    EXPECT_EQ(list->findCaption("Beta"), nullptr);
    // The columns after Properties are written into the snapshot as well.
    list->setSubItems(beta, {"10.0.0.9", "2001", "$NEW", "changed"});
    EXPECT_EQ((*snapshot)[1].address(), "10.0.0.9");
    EXPECT_EQ(cell(2, 4), "changed");
}

TEST_F(ModelTest, TheCurrentMarkMovesToOneSession) {
    auto snapshot = rows({{"A", true, {}, {}, {}, {}}, {"B", false, {}, {}, {}, {}}});
    show(snapshot);
    // The pictures are stored as the snapshot's isDefault flag: 3 clears it and 4 sets it.
    // Clearing all comes first, otherwise it would wipe the new mark too.
    list->setAllImageIndexes(3);
    list->setImageIndex(list->findCaption("B"), 4);
    EXPECT_FALSE((*snapshot)[0].isDefault);
    EXPECT_TRUE((*snapshot)[1].isDefault);
    EXPECT_EQ(list->item(0)->imageIndex, 3);
    EXPECT_EQ(list->item(1)->imageIndex, 4);
}

TEST_F(ModelTest, AShownListMakesItemsOnlyForTheRowsAskedFor) {
    auto many = std::make_shared<TSessionRows>();
    // Names sort as text, so "Session 9999" is last of the 20000: "Session 19999" begins with a 1
    // and comes long before it.
    for (int i = 0; i < 20000; ++i)
        many->push_back({"Session " + std::to_string(i), false, "10.0.0.1", "1", "$S", ""});
    show(many);
    list->resize(400, 300);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // repaint() paints at once instead of queueing an update, so the count below is taken after
    // the rows have really been drawn.
    list->reportView()->viewport()->repaint();
    EXPECT_EQ(nodesAsked, 0);  // painting reads the snapshot, it makes no items
    list->setSelected(list->item(0));
    EXPECT_EQ(nodesAsked, 1);
    EXPECT_EQ(list->selected()->caption, "Session 0");
    EXPECT_EQ(list->selected()->data, &node);
    // The last row by name, scrolled to.
    zel::TZelListItem* last = list->findCaption("Session 9999");
    ASSERT_TRUE(last);
    EXPECT_EQ(list->indexOf(last), list->count() - 1);
    list->makeVisible(last);
    // An upper bound rather than an exact count: lookup and scrolling may touch a few rows, but
    // nothing near the 20000 in the list.
    EXPECT_LT(nodesAsked, 5);
}

}  // namespace
