// Print Window and Copy Window of the Properties dialog: the summary printed to a PDF file and
// read back with pdftotext, cancelling, printer errors, the context menu and its shortcuts, the
// clipboard read by the explorer's Paste, and the same bytes from `zelsession summary`.
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <fstream>
#include <sstream>

#include "ConfigureFixture.h"
#include "cli/Commands.h"
#include "explorer/TZelNodeVer.h"
#include "explorer/TfrmZelExplorer.h"
#include "forms/TfrmZelProgress.h"
#include "platform/memory/MemoryStatus.h"
#include "platform/text/TextEncodings.h"
#include "properties/qt/TTabMemoryPool.h"
#include "transfer/RegFileImport.h"

using namespace zeltest;

namespace {

// pdftotext of a PDF file (with -layout, or the word boxes with -bbox); pages are separated by
// form feeds.
QString pdfToText(const std::string& file, const char* mode = "-layout") {
    // The final "-" makes pdftotext write to standard output, which is read here instead of a
    // second file.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {mode, QString::fromStdString(file), "-"});
    // A tool that cannot start, runs longer than 30 seconds or reports an error yields a marker
    // text, so the comparison fails with a visible reason and not with an empty page.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Blanks and tabs collapsed; the typographic ligatures of the printed font (fi, ff) as letters.
QString simplified(const QString& line) {
    // Printed and expected lines both pass through here, so the normalization cannot make them
    // differ on one side only.
    return line.normalized(QString::NormalizationForm_KC).simplified();
}

// The non-empty lines of a summary as the page shows them (blanks and tabs collapsed).
QStringList summaryLines(const std::string& summary) {
    // The summary is Windows-1252 text with CR LF line ends, so it is converted to UTF-8 before it
    // becomes a QString and is split at the pair. Blank lines are dropped here and in pageLines(),
    // which leaves the vertical spacing out of the comparison.
    QStringList out;
    const QString text = QString::fromStdString(zel::windows1252ToUtf8(summary));
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty()) out << simplified(line);
    return out;
}

// The counterpart of summaryLines() for extracted text, whose lines end in a plain line feed.
QStringList pageLines(const QString& page) {
    QStringList out;
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << simplified(line);
    return out;
}

// Fixed figures replace the real memory, which could change between two readings. The cast comes
// before the shift because 8 << 30 does not fit in a 32-bit int; as uint64_t it gives 8589934592
// bytes, that is 8 GiB.
zel::platform::TMemoryStatus fixedMemory() {
    zel::platform::TMemoryStatus s;
    s.memoryLoad = 57;
    s.totalPhys = uint64_t(8) << 30;
    s.availPhys = uint64_t(3) << 30;
    s.totalPageFile = uint64_t(2) << 30;
    s.availPageFile = uint64_t(1) << 30;
    return s;
}

class PrintWindowTest : public ConfigureTest {
  public:
    // The sample sessions are loaded after the base fixture is set up; the tests open them by
    // product, version and name.
    void SetUp() override {
        ConfigureTest::SetUp();
        loadSample();
    }

    // Print Window as the user starts it: the shortcut of the dialog's context menu.
    void pressPrintWindow() {
        // Qt delivers a window's shortcut only while that window is active, so the key is sent
        // after the activation has been confirmed.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTest::keyClick(dialog.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    }
    void pressCopyWindow() {
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTest::keyClick(dialog.get(), Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier);
    }
};

}  // namespace

TEST_F(PrintWindowTest, ContextMenuOffersPrintAndCopyWindow) {
    open("BASTIONE", "2.0.0", "Security");
    QStringList texts;
    for (QAction* a : dialog->systemMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The separator has to be the last entry, and the checks below rely on Print and Copy being at
    // positions 0 and 1.
    EXPECT_EQ(texts, (QStringList{"&Print Window", "&Copy Window", "-"}));
    EXPECT_EQ(dialog->systemMenu()->actions()[0]->shortcut(), QKeySequence("Ctrl+Alt+P"));
    EXPECT_EQ(dialog->systemMenu()->actions()[1]->shortcut(), QKeySequence("Ctrl+Alt+Ins"));

    // nullopt answers the print dialog with Cancel, so the request can be examined without
    // producing a file.
    ui.answerPrints({std::nullopt});
    dialog->systemMenu()->actions()[0]->trigger();
    ASSERT_EQ(ui.printRequests.size(), 1u);
    EXPECT_EQ(ui.printRequests[0].title, "Session Configuration");
    EXPECT_EQ(ui.printRequests[0].maxPage, 1);
    EXPECT_EQ(ui.printRequests[0].toPage, 1);
}

TEST_F(PrintWindowTest, PrintsTheSummaryWithUnsavedEditsOnOnePage) {
    open("BASTIONE", "2.0.0", "Security");
    setText("txtComments", QStringLiteral("Printed before OK"));
    // Built after the edit and before printing, so it describes the same control values that the
    // page must show.
    const std::string summary = dialog->buildSummary();
    ASSERT_NE(summary.find("Comment = Printed before OK\r\n"), std::string::npos);

    const std::string pdf = dir.file("security.pdf");
    ui.answerPrints({pdf});
    // When the variable is set, a screenshot and the PDF are also kept in that folder; the checks
    // are the same without it.
    const QString evidence = qEnvironmentVariable("ZEL_SUMMARY_EVIDENCE_DIR");
    bool progressSeen = false;
    // The progress dialog cannot be checked while the print dialog is still being answered, so the
    // check is queued. It refers to locals of this test and so must run before the test ends.
    ui.whilePrintDialog = [&](zel::PrintDialogRequest&) {
        // Runs at the first event round of the wait that follows the drawing of the page.
        QMetaObject::invokeMethod(
            dialog.get(),
            [&] {
                auto* progress = dialog->findChild<zel::TfrmZelProgress*>();
                // A failed ASSERT leaves only the lambda; progressSeen then stays false and the
                // check after printing fails as well.
                ASSERT_TRUE(progress);
                progressSeen = progress->isVisible();
                EXPECT_EQ(progress->lblProgress->text(), "Printing page 1 of 1");
                if (!evidence.isEmpty()) {
                    QDir().mkpath(evidence);
                    progress->grab().save(evidence + "/progress_while_printing.png");
                }
            },
            Qt::QueuedConnection);
    };
    pressPrintWindow();
    // The hook holds references to locals, so it is removed as soon as printing is over.
    ui.whilePrintDialog = nullptr;
    EXPECT_TRUE(progressSeen) << "the progress dialog shows while the page waits";
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.printRequests.size(), 1u);

    // pdftotext ends a page with a form feed, so splitting leaves an empty piece after the last
    // one. Empty and blank pieces are dropped before the pages are counted.
    const QStringList pages =
        pdfToText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts).filter(QRegularExpression("\\S"));
    ASSERT_EQ(pages.size(), 1) << pdfToText(pdf).toStdString();
    const QStringList printed = pageLines(pages[0]);
    const QStringList expected = summaryLines(summary);
    EXPECT_EQ(printed, expected) << "every line, in order:\n"
                                 << printed.join('\n').toStdString();
    // The stored comment is still the sample's, although the page showed the edited one.
    EXPECT_EQ(text("Comment_Remarks", "BASTIONE", "2.0.0", "Security"), "Safeguard administration")
        << "printing stores nothing";

    if (!evidence.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the copy from an earlier run has to
        // go first.
        QFile::remove(evidence + "/summary_BASTIONE_Security.pdf");
        QFile::copy(QString::fromStdString(pdf), evidence + "/summary_BASTIONE_Security.pdf");
    }
}

TEST_F(PrintWindowTest, SummaryLongerThanThePageIsCutAtTheBottomMargin) {
    // The 200 entries are stored before open(), so the dialog reads them. Their numbers run from
    // 1000 to 1199, all four digits long, so they sort alike as text and as numbers.
    auto acls = zel::reg::RegKey::create(
        hive, sessionPath("BASTIONE", "2.0.0", "Security") + "\\DefaultACLs");
    for (int i = 0; i < 200; ++i) acls.setString("USER." + std::to_string(1000 + i), "Grant-R");
    open("BASTIONE", "2.0.0", "Security");
    const QStringList expected = summaryLines(dialog->buildSummary());

    const std::string pdf = dir.file("long.pdf");
    ui.answerPrints({pdf});
    pressPrintWindow();
    EXPECT_TRUE(ui.messages.empty());

    const QStringList pages =
        pdfToText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts).filter(QRegularExpression("\\S"));
    ASSERT_EQ(pages.size(), 1) << "nothing goes to a second page";
    const QStringList printed = pageLines(pages[0]);
    // The lower bound keeps a nearly empty page from passing the prefix comparison below; the
    // upper bound proves that something was really cut.
    ASSERT_GT(printed.size(), 40);
    ASSERT_LT(printed.size(), expected.size());
    EXPECT_EQ(printed, expected.mid(0, printed.size())) << "the lines that fit, in order";

    // Every word lies above the bottom margin of half an inch.
    const QString boxes = pdfToText(pdf, "-bbox");
    const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const auto page = pageRe.match(boxes);
    ASSERT_TRUE(page.hasMatch()) << boxes.left(400).toStdString();
    // The box output measures in points, 72 to the inch, with y growing downwards from the top
    // edge. Half an inch is 36 points, so a page 792 points high has its bottom margin at 756.
    const double bottom = page.captured(2).toDouble() - 36.0;
    double lowest = 0;
    const QRegularExpression wordRe(QStringLiteral("yMax=\"([0-9.]+)\""));
    for (auto it = wordRe.globalMatch(boxes); it.hasNext();)
        lowest = std::max(lowest, it.next().captured(1).toDouble());
    // With the margin at 756, the lowest word may end at 756.5 at most, which allows for rounding,
    // and must end below 732, which leaves room for a line that no longer fitted.
    EXPECT_LE(lowest, bottom + 0.5);
    EXPECT_GT(lowest, bottom - 24.0) << "the page is filled down to the margin";
}

TEST_F(PrintWindowTest, CancelPrintsNothingAndShowsNothing) {
    struct Case {
        const char* how;
        bool printDialogConfirmed;
    };
    // The first case cancels in the print dialog; the second confirms it with a file name and
    // cancels while the progress dialog waits.
    for (const Case& c : {Case{"print dialog", false}, Case{"progress dialog", true}}) {
        SCOPED_TRACE(c.how);
        open("QMV", "3.1.0", "Production");
        const std::string pdf = dir.file(std::string("cancel-") + (c.printDialogConfirmed ? "1" : "0") + ".pdf");
        ui.answerPrints({c.printDialogConfirmed ? std::optional<std::string>(pdf) : std::nullopt});
        bool progressShown = false;
        ui.whilePrintDialog = [&](zel::PrintDialogRequest&) {
            // The user presses Cancel while the page waits to be sent.
            auto* progress = dialog->findChild<zel::TfrmZelProgress*>();
            // This runs in both cases, so the progress dialog has to exist, though still hidden,
            // by the time the print dialog is answered.
            ASSERT_TRUE(progress);
            // click() emits pressed before clicked, so visibility is recorded before the
            // cancelling itself can hide the dialog.
            QObject::connect(progress->cmdCancel, &QPushButton::pressed,
                             [&progressShown, progress] { progressShown = progress->isVisible(); });
            // Queued, so that the click arrives when events are next processed and not in the
            // middle of the print dialog.
            QMetaObject::invokeMethod(progress->cmdCancel, "click", Qt::QueuedConnection);
        };
        pressPrintWindow();
        ui.whilePrintDialog = nullptr;
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_EQ(progressShown, c.printDialogConfirmed);
        // The whole folder is searched, because a partly written file could have another name.
        // Using find also catches a longer extension such as ".pdf~".
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().extension().string().find(".pdf"), std::string::npos)
                << e.path() << " left behind";
    }
}

TEST_F(PrintWindowTest, PrinterErrorIsReported) {
    open("QMV", "3.1.0", "Production");
    // The folder does not exist, so the file cannot be created even though the print dialog was
    // confirmed.
    const std::string pdf = dir.file("no-such-folder/summary.pdf");
    ui.answerPrints({pdf});
    pressPrintWindow();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Printer Error");
    EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
    // Only the text up to and including the path is compared; the message may go on with further
    // detail.
    const std::string prefix = "Cannot successfully print document.  Error: Cannot write the file " + pdf;
    EXPECT_EQ(ui.messages[0].text.substr(0, prefix.size()), prefix) << ui.messages[0].text;
    ui.messages.clear();
}

TEST_F(PrintWindowTest, CopyWindowCopiesTheStoredSessionForTheExplorersPaste) {
    open("QMV", "3.1.0", "Production");
    setText("txtComments", QStringLiteral("Not saved yet"));
    // An emptied clipboard ensures that the text examined below comes from this Copy Window.
    QApplication::clipboard()->clear();
    pressCopyWindow();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The clipboard holds registry file text, in which a backslash is doubled. The four in this
    // literal are two in the text and stand for the single one in the stored comment.
    EXPECT_TRUE(data->text().contains(QStringLiteral("\"Comment_Remarks\"=\"Main NonStop system, node \\\\PROD1\"")))
        << data->text().toStdString();
    EXPECT_FALSE(data->text().contains(QStringLiteral("Not saved yet")));
    // The dialog is gone before the paste, so the clipboard content must not depend on it.
    dialog.reset();

    // The explorer's Paste makes a new session from it, with the stored comment.
    zel::TSessionLocator at = zel::TSessionLocator::fromArguments({"QMV", "3.1.0"});
    zel::TfrmZelExplorer explorer(at, zel::TZelNodeVer::Class());
    explorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&explorer));
    explorer.mnuEditShiftIns->trigger();
    EXPECT_TRUE(ui.messages.empty());
    // The paste goes under a new name, and a second value is checked to show that more than the
    // comment came across.
    EXPECT_EQ(text("Comment_Remarks", "QMV", "3.1.0", "New Session #1"),
              "Main NonStop system, node \\PROD1");
    EXPECT_EQ(text("SmtpAddr", "QMV", "3.1.0", "New Session #1"), "mail.example.com");
}

TEST_F(PrintWindowTest, CommandLineSummaryEqualsWhatTheDialogPrints) {
    const QByteArray previous = qgetenv("ZEL_REGISTRY");
    // The command finds its hive through this variable, so it is pointed at the database file the
    // dialog uses; the previous value is put back at the end.
    setenv("ZEL_REGISTRY", dir.file("registry.db").c_str(), 1);
    struct Case {
        const char* product;
        const char* version;
        const char* session;
    };
    // The machine's memory as both take it when they open the session.
    zel::cli::setSummaryMemorySource(&fixedMemory);
    for (const Case& c : {Case{"QMV", "3.1.0", "Production"}, Case{"BASTIONE", "2.0.0", "Security"},
                          Case{"BELLWARD", "2.5.1", "Audit"}, Case{"SetupDesk", "3.1.0", "Default"},
                          Case{"BASTIONE", "1.8.3", "Security"}, Case{"VISTRA", "4.2.0", "Archive"}}) {
        SCOPED_TRACE(std::string(c.product) + " " + c.session);
        open(c.product, c.version, c.session);
        // The dialog may have shown real memory figures on opening. They are replaced with the
        // ones the command gets from its memory source, or the two summaries could differ by
        // chance.
        if (auto* pool = dialog->findChild<zel::TTabMemoryPool*>())
            pool->showMemoryStatus(fixedMemory());
        const std::string printed = dialog->buildSummary();
        std::ostringstream out, err;
        const int status =
            zel::cli::zelsessionMain({"summary", c.product, c.version, c.session}, out, err);
        ASSERT_EQ(status, 0) << err.str();
        // The strings are compared as they are, without simplified(), so blanks, line ends and
        // encoding have to agree too.
        EXPECT_EQ(out.str(), printed);
    }
    // The memory source stays set beyond this call, so it is reset to keep the fixed figures out
    // of later tests.
    zel::cli::setSummaryMemorySource(nullptr);
    qputenv("ZEL_REGISTRY", previous);
}
