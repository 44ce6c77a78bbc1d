// The Memory Pool tab: the machine's figures in megabytes (64-bit counts, half to even), the
// estimate of the event buffer, the buffer size loaded and stored.
#include <QLabel>
#include <QSpinBox>

#include "ConfigureFixture.h"
#include "properties/MemoryPool.h"
#include "properties/qt/TTabMemoryPool.h"

using namespace zeltest;
using zel::platform::TMemoryStatus;

namespace {
// Checks the memory figures at two levels. The first tests call the rounding and estimate
// functions directly with byte and entry counts. The tests on MemoryPoolTab then write a session,
// open the dialog, read or type into the fields by object name, press OK and read QmvMemoryPool
// back. A session has to be stored before open() for its value to be loaded, and the stored text
// is compared after clickOk().
constexpr uint64_t MiB = 1024 * 1024;
constexpr uint64_t GiB = 1024 * MiB;
}  // namespace

TEST(MemoryPoolFigures, MegabytesRoundHalfToEvenOnWholeCounts) {
    struct Case {
        uint64_t bytes;
        uint64_t mb;
    } cases[] = {
        {0, 0},
        {MiB / 2 - 1, 0},
        {MiB / 2, 0},  // a half goes to the even neighbour
        {MiB / 2 + 1, 1},
        {MiB + MiB / 2, 2},
        {2 * MiB + MiB / 2, 2},
        {3 * GiB, 3072},
        {6 * GiB + 123, 6144},
        {UINT64_MAX, uint64_t(1) << 44},
    };
    // The largest count guards the arithmetic: UINT64_MAX / 2^20 lies just below 2^44 and must
    // round up to it, so adding half a megabyte before dividing would overflow 64 bits.
    for (const Case& c : cases) EXPECT_EQ(zel::RoundedMegabytes(c.bytes), c.mb) << c.bytes;
}

TEST(MemoryPoolFigures, EstimateIsThreeThousandBytesAnEntryAtLeastOneMegabyte) {
    struct Case {
        int64_t entries;
        int64_t mb;
    } cases[] = {{2500, 7}, {100000, 286}, {1048575, 3000}, {0, 1}, {-5, 1}, {100, 1},
                 {524288, 1500}};
    // The estimate is entries * 3000 bytes, rounded to megabytes: 100000 entries are 300000000
    // bytes, 286.1 MB, shown as 286. 1048575 entries come to 2999.997, so cutting off the fraction
    // would give 2999 and fail. 100 entries round to 0 and are raised to 1, as are zero and
    // negative counts.
    for (const Case& c : cases) EXPECT_EQ(zel::BufferEstimateMegabytes(c.entries), c.mb) << c.entries;
}

class MemoryPoolTab : public ConfigureTest {
  public:
    // Valid once open() has made the dialog; the cast is unchecked and relies on the MemoryPool
    // tab being a TTabMemoryPool.
    zel::TTabMemoryPool& page() {
        return *static_cast<zel::TTabMemoryPool*>(dialog->tab(zel::TSessionTab::MemoryPool));
    }
    QString shown(const char* name) { return edit(name)->text(); }
    QSpinBox* spin() { return field<QSpinBox>("spnMemory"); }
};

TEST_F(MemoryPoolTab, OpeningShowsThisMachinesFiguresOnceAndTheLoadHiddenButFilled) {
    addSession();
    open();
    // The expected texts are worked out from the page's own status, because available memory can
    // change between two readings of the machine.
    const TMemoryStatus status = page().memoryStatus();
    EXPECT_GT(status.totalPhys, 0u);
    const zel::TMemoryFigures expected = zel::MemoryFigures(status);
    EXPECT_EQ(shown("txtTotalPhys").toStdString(), expected.totalPhys);
    EXPECT_EQ(shown("txtAvailPhys").toStdString(), expected.availPhys);
    EXPECT_EQ(shown("txtTotalTotal").toStdString(), expected.totalTotal);
    EXPECT_EQ(shown("txtMemoryLoad").toStdString(), expected.memoryLoad);
    // isVisibleTo() asks whether the field would show if the page did, so the answer holds even
    // while another tab is in front.
    EXPECT_FALSE(field<QWidget>("txtMemoryLoad")->isVisibleTo(&page()));
    EXPECT_FALSE(field<QWidget>("lblMemoryLoad")->isVisibleTo(&page()));
    for (const char* name : {"txtAvailPhys", "txtAvailPageFile", "txtAvailTotal", "txtTotalPhys",
                             "txtTotalPageFile", "txtTotalTotal", "txtMemAlloc"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(edit(name)->isEnabled());
        EXPECT_TRUE(edit(name)->isReadOnly());
        EXPECT_EQ(edit(name)->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(spin()->toolTip() + "|" + spin()->statusTip(),
              "Maximum Buffered Events|Maximum number of realtime events stored in memory, before "
              "memory is re-used");
}

TEST_F(MemoryPoolTab, AMachineWithMoreThanFourGigabytesIsShownInFull) {
    addSession();
    open();
    // The totals are sums of memory and page file: 3072 + 5120 = 8192 MB available, and 16384 +
    // 8192.5 = 24576.5 MB in all, which goes to the even 24576.
    page().showMemoryStatus(TMemoryStatus{57, 16 * GiB, 3 * GiB, 8 * GiB + MiB / 2, 5 * GiB});
    EXPECT_EQ(shown("txtMemoryLoad"), "57%");
    EXPECT_EQ(shown("txtAvailPhys"), "3072 MB");
    EXPECT_EQ(shown("txtAvailPageFile"), "5120 MB");
    EXPECT_EQ(shown("txtAvailTotal"), "8192 MB");
    EXPECT_EQ(shown("txtTotalPhys"), "16384 MB");
    EXPECT_EQ(shown("txtTotalPageFile"), "8192 MB");  // 8192.5 goes to the even 8192
    EXPECT_EQ(shown("txtTotalTotal"), "24576 MB");
}

TEST_F(MemoryPoolTab, TheEstimateFollowsTheTypedTextAndTheFieldIsHeldInRange) {
    addSession().setString("QmvMemoryPool", "100000");
    open();
    EXPECT_EQ(spin()->value(), 100000);
    EXPECT_EQ(shown("txtMemAlloc"), "286 MB");
    struct Case {
        const char* typed;
        const char* estimate;
    } cases[] = {{"2500", "7 MB"}, {"1048575", "3000 MB"}, {"100", "1 MB"}, {"", "7 MB"}};
    dialog->showTab(zel::TSessionTab::MemoryPool);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        spin()->setFocus();
        spin()->selectAll();
        // Typing an empty string sends no keys, so it is this Delete that empties the field for
        // the last case. Empty text is estimated like 2500 entries, at 7 MB.
        QTest::keyClick(spin(), Qt::Key_Delete);
        QTest::keyClicks(spin(), c.typed);
        // The text stays as typed even when it is out of range, as 100 is; the correction waits
        // until the field loses the focus.
        EXPECT_EQ(spin()->text(), c.typed);
        EXPECT_EQ(shown("txtMemAlloc"), c.estimate);
    }
    // 100 is below the range: leaving the field brings it to the lower bound.
    spin()->selectAll();
    QTest::keyClicks(spin(), "100");
    edit("txtComments")->setFocus();
    dialog->showTab(zel::TSessionTab::General);
    // Focus is requested again after the page change, and the pending events are run, so that the
    // spin box has handled losing it before its value is read.
    edit("txtComments")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(spin()->value(), 2500);
    clickOk();
    EXPECT_EQ(text("QmvMemoryPool"), "2500");
}

TEST_F(MemoryPoolTab, OkStoresTheBufferSizeOnlyForProductsThatShowTheTab) {
    struct Case {
        const char* product;
        std::optional<std::string> stored;
    } cases[] = {{"QMV", "525000"}, {"BELLWARD", "525000"}, {"SETUPDESK", "525000"},
                 {"REELSCAN", "4000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        addSession(c.product, "1.0.0", "Prod").setString("QmvMemoryPool", "4000");
        open(c.product, "1.0.0", "Prod");
        // The stored size is loaded for REELSCAN too, although OK leaves its 4000 untouched there;
        // the difference between the products lies in the storing.
        EXPECT_EQ(spin()->value(), 4000);
        spin()->setValue(525000);
        clickOk();
        EXPECT_EQ(text("QmvMemoryPool", c.product, "1.0.0", "Prod"), c.stored);
    }
}
