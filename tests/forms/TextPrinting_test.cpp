/*
 * Drives print jobs through zel::PrintDocument with scripted dialog answers and reads the result
 * back from the PDF file. A page procedure asks the print dialog first, then opens the document,
 * draws, steps the progress window and closes the document. Three ways out are kept apart:
 * EPrintAbort ends quietly, a printer error becomes one message box, and a std::logic_error
 * reaches the caller. The printer is shared by the whole process, so a guard restores its
 * settings, and TearDown checks that the job closed its document and put the font back.
 */
#include "forms/TextPrinting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "forms/TPrinter.h"
#include "forms/TfrmZelProgress.h"
#include "support/ScriptedUiServices.h"
#include "support/TempDir.h"

using zel::EPrintAbort;
using zel::Printer;
using zel::TfrmZelProgress;
using zel::TPrintDialog;

namespace {

// pdftotext -layout of a PDF file; pages are separated by form feeds.
QString pdfText(const std::string& file) {
    // A failure gives a marker text, so the comparison fails with a readable reason. A program
    // that cannot be started makes waitForFinished return false, and exitCode is then not looked
    // at.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-layout", QString::fromStdString(file), "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Names come in directory order, which is unspecified, so a test that expects more than one name
// would have to sort them.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    return out;
}

// The program's one printer outlives each test: what a test sets on it (the device's margins and
// output format, the canvas font, the job title) is put back when the guard goes, so that later
// tests in the same process print on the printer they would get on their own.
class PrinterStateGuard {
  public:
    PrinterStateGuard()
        : format_(Printer().device().outputFormat()),
          layout_(Printer().device().pageLayout()),
          font_(Printer().font()),
          color_(Printer().fontColor()),
          title_(Printer().title()) {}
    ~PrinterStateGuard() {
        QPrinter& device = Printer().device();
        device.setOutputFormat(format_);  // before the layout: a new engine may bring its own
        device.setPageLayout(layout_);
        Printer().setFont(font_, color_);
        Printer().setTitle(title_);
    }
    PrinterStateGuard(const PrinterStateGuard&) = delete;
    PrinterStateGuard& operator=(const PrinterStateGuard&) = delete;

  private:
    QPrinter::OutputFormat format_;
    QPageLayout layout_;
    QFont font_;
    QColor color_;
    QString title_;
};

class TextPrintingTest : public ::testing::Test {
  protected:
    PrinterStateGuard printerState;  // first member: taken before SetUp, put back after TearDown
    void SetUp() override {
        Printer().device().setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // Unlike the 8 point sans serif print font in face and size, so TearDown notices a job
        // that leaves its own font on the canvas.
        Printer().setFont(QFont(QStringLiteral("DejaVu Serif"), 13), QColor(Qt::blue));
    }
    void TearDown() override {
        EXPECT_FALSE(Printer().printing()) << "every job ends its document";
        EXPECT_EQ(Printer().font(), QFont(QStringLiteral("DejaVu Serif"), 13))
            << "the canvas font is put back";
        EXPECT_EQ(Printer().fontColor(), QColor(Qt::blue));
    }
    // Plays the user: answerPrints supplies the result of the print dialog, a file name or nullopt
    // for cancel, and messages and printRequests record what was asked and shown.
    zeltest::ScriptedUiServices ui;
    zeltest::TempDir dir;
};

// A page procedure as the printing windows write it: one text per page.
zel::TPageProcedure printPages(const QStringList& pages, QStringList* progressTexts, int waitMs = 0,
                               bool pressCancel = false) {
    // The page list is copied into the closure, but progressTexts is only a pointer, so the
    // caller's list has to live until the job is over.
    return [=](QWidget*, TPrintDialog& dialog, TfrmZelProgress& progress) {
        // No document is open yet, so a refused dialog needs only the exception and no abort call.
        if (!dialog.Execute()) throw EPrintAbort();
        Printer().beginDoc();
        progress.show();
        progressTexts->append(progress.lblProgress->text());
        for (int i = 0; i < pages.size(); ++i) {
            // beginDoc already opens the first page, so three pages need two newPage calls.
            if (i > 0) Printer().newPage();
            progress.step();
            progressTexts->append(progress.lblProgress->text());
            QPainter& canvas = Printer().canvas();
            canvas.drawText(zel::PrintableRect(0.5, 0.5, 0.5, 0.5), Qt::AlignLeft | Qt::AlignTop,
                            pages[i]);
        }
        // The click takes effect only when WaitProcessingMessages runs the event queue, so
        // pressCancel needs a waitMs above zero.
        if (pressCancel)  // the user's click, waiting in the event queue
            QMetaObject::invokeMethod(progress.cmdCancel, "click", Qt::QueuedConnection);
        if (waitMs > 0) zel::WaitProcessingMessages(waitMs);
        // A hidden progress window is how Cancel becomes visible here. The document is aborted
        // before the throw, because the exception skips endDoc.
        if (!progress.isVisible()) {
            Printer().abort();
            throw EPrintAbort();
        }
        Printer().endDoc();
    };
}

}  // namespace

TEST_F(TextPrintingTest, PrintsEveryPageToTheChosenPdfFile) {
    const std::string pdf = dir.file("out.pdf");
    ui.answerPrints({pdf});
    QStringList shown;
    zel::PrintDocument(3, "Three Pages",
                       printPages({"First page", "Second page", "Third page"}, &shown), nullptr);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.printRequests.size(), 1u);
    const zel::PrintDialogRequest& r = ui.printRequests[0];
    EXPECT_EQ(r.title, "Three Pages");
    EXPECT_EQ(r.minPage, 1);
    EXPECT_EQ(r.maxPage, 3);
    EXPECT_EQ(r.fromPage, 1);
    EXPECT_EQ(r.toPage, 3);
    // Four texts for three pages: the first is taken after show and before any step, the others
    // after each step.
    EXPECT_EQ(shown, QStringList({"Printing page 0 of 3", "Printing page 1 of 3",
                                  "Printing page 2 of 3", "Printing page 3 of 3"}));
    // pdftotext ends each page with a form feed, so three pages split into four parts, the last
    // one empty. SkipEmptyParts drops that one, and would drop a page without any text as well.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << pdfText(pdf).toStdString();
    EXPECT_TRUE(pages[0].contains("First page"));
    EXPECT_TRUE(pages[1].contains("Second page"));
    EXPECT_TRUE(pages[2].contains("Third page"));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"out.pdf"}) << "no private file left";
}

TEST_F(TextPrintingTest, JobUsesThePrintFontAndTitle) {
    ui.answerPrints({dir.file("font.pdf")});
    QFont used;
    QString title;
    zel::PrintDocument(
        1, "Session Configuration",
        [&](QWidget*, TPrintDialog& dialog, TfrmZelProgress& progress) {
            EXPECT_EQ(progress.lblProgress->text(), "Printing page 0 of 1");
            EXPECT_EQ(progress.windowTitle(), "Print");
            EXPECT_FALSE(progress.animationPlaying());
            EXPECT_TRUE(progress.cmdCancel->isVisibleTo(&progress));
            ASSERT_TRUE(dialog.Execute());
            Printer().beginDoc();
            // The canvas font has to be read while the document is open, because the fixture's
            // font is back by the time TearDown looks.
            used = Printer().canvas().font();
            title = Printer().title();
            Printer().endDoc();
        },
        nullptr);
    EXPECT_EQ(used, zel::CreatePrintFont());
    EXPECT_EQ(title, "Session Configuration");
}

TEST_F(TextPrintingTest, CancelPrintsNothingAndSaysNothing) {
    struct Case {
        const char* how;
        bool printDialogAnswered;
        bool pressCancel;
    };
    // The first case stops at Execute, before a document is opened; the second opens one, draws
    // the page and is stopped during the 50 ms wait.
    for (const Case& c :
         {Case{"print dialog", false, false}, Case{"progress dialog", true, true}}) {
        SCOPED_TRACE(c.how);
        // An earlier file lies at the chosen path, so a job that wrote straight into it would be
        // caught even though it was cancelled.
        const std::string pdf = dir.file("kept.pdf");
        { std::ofstream(pdf) << "an earlier file"; }
        if (c.printDialogAnswered)
            ui.answerPrints({pdf});
        else
            ui.answerPrints({std::nullopt});
        QStringList shown;
        zel::PrintDocument(1, "Cancelled", printPages({"Never printed"}, &shown, 50, c.pressCancel),
                           nullptr);
        EXPECT_TRUE(ui.messages.empty());
        std::ifstream in(pdf);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content, "an earlier file") << "the file already there stays as it was";
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"kept.pdf"});
    }
}

TEST_F(TextPrintingTest, PrinterErrorShowsTheErrorTextUnderPrinterError) {
    const std::string pdf = dir.file("no such folder/out.pdf");
    ui.answerPrints({pdf});
    QStringList shown;
    zel::PrintDocument(1, "Failing", printPages({"x"}, &shown), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Printer Error");
    EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
    EXPECT_EQ(ui.messages[0].buttons, zel::MsgButtons::ok);
    const std::string prefix =
        "Cannot successfully print document.  Error: Cannot write the file " + pdf + ": ";
    EXPECT_EQ(ui.messages[0].text.substr(0, prefix.size()), prefix) << ui.messages[0].text;
    EXPECT_GT(ui.messages[0].text.size(), prefix.size()) << "with the system's reason";
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The exception leaves the page procedure with the document open and endDoc not called, so the
// document has to be ended on the way out; TearDown checks that.
TEST_F(TextPrintingTest, OtherFailuresReachTheCallerWithTheDocumentAborted) {
    ui.answerPrints({dir.file("thrown.pdf")});
    EXPECT_THROW(zel::PrintDocument(
                     1, "Throws",
                     [](QWidget*, TPrintDialog& dialog, TfrmZelProgress&) {
                         ASSERT_TRUE(dialog.Execute());
                         Printer().beginDoc();
                         throw std::logic_error("not a printer problem");
                     },
                     nullptr),
                 std::logic_error);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(TextPrintingTest, PrintableRectTakesMarginsLessThePhysicalOffsets) {
    QPrinter& device = Printer().device();
    device.setOutputFormat(QPrinter::PdfFormat);
    // With 5 mm and, say, 1200 pixels per inch, the offset is about 236 pixels, so a left margin
    // of 0.25 inch (300 pixels) insets the rectangle by about 64. With 20 mm the offset is about
    // 945 pixels against a margin of 600, and the inset is 0.
    struct Case {
        double marginMm;  // the printer's unprintable edge
        double right, bottom, left, top;
    };
    for (const Case& c :
         {Case{0, 0.5, 0.5, 0.5, 0.5}, Case{5, 0.5, 1, 0.25, 2}, Case{20, 0.5, 0.5, 0.5, 0.5}}) {
        SCOPED_TRACE(c.marginMm);
        device.setPageMargins(QMarginsF(c.marginMm, c.marginMm, c.marginMm, c.marginMm),
                              QPageLayout::Millimeter);
        const int x = Printer().pixelsPerInchX(), y = Printer().pixelsPerInchY();
        const QPoint off = Printer().physicalOffset();
        // Margins are kept in whole points, so the offset is the margin to half a point.
        EXPECT_NEAR(off.x(), c.marginMm / 25.4 * x, x / 144.0 + 1);
        const QRect clip = Printer().clipRect();
        // Rounds to whole pixels and stops at zero, so a margin smaller than the offset cannot
        // push the rectangle outside the clip. lround returns long, hence 0L.
        auto amount = [](double v) { return std::max(0L, std::lround(v)); };
        const QRect r = zel::PrintableRect(c.right, c.bottom, c.left, c.top);
        EXPECT_EQ(r.top(), clip.top() + amount(c.top * y - off.y()));
        EXPECT_EQ(r.left(), clip.left() + amount(c.left * x - off.x()));
        EXPECT_EQ(r.bottom(), clip.bottom() - amount(c.bottom * y - off.y()));
        EXPECT_EQ(r.right(), clip.right() - amount(c.right * x - off.x()));
        if (c.marginMm == 20) {
            EXPECT_EQ(r, clip) << "an offset beyond the margin keeps the edge";
        }
    }
}

TEST(TextPrinting, PrintFontIsEightPointSansSerif) {
    const QFont f = zel::CreatePrintFont();
    EXPECT_EQ(f.pointSize(), 8);
    EXPECT_FALSE(f.bold());
    EXPECT_FALSE(f.italic());
    EXPECT_FALSE(f.underline());
    // Without that family the expected name is the one Qt resolves for a sans serif request, so
    // the test does not depend on the fonts of one machine.
    if (QFontDatabase::hasFamily("MS Sans Serif")) {
        EXPECT_EQ(f.family(), "MS Sans Serif");
    } else {
        QFont sans;
        sans.setStyleHint(QFont::SansSerif);
        sans.setFamily("Sans Serif");
        EXPECT_EQ(f.family(), QFontInfo(sans).family());
        EXPECT_EQ(QFontInfo(f).family(), f.family()) << "an installed face";
    }
    EXPECT_EQ(zel::PrintFontColor(), QApplication::palette().color(QPalette::WindowText));
}

TEST(TextPrinting, WaitProcessesEventsForTheWholeWait) {
    bool ran = false;
    // A queued call cannot run before events are processed, so ran turning true shows that the
    // wait serves the event queue.
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    QElapsedTimer t;
    t.start();
    zel::WaitProcessingMessages(100);  // about 86 ms
    EXPECT_TRUE(ran);
    EXPECT_GE(t.elapsed(), 86);
}
