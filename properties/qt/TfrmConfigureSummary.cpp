// Print Window and Copy Window of the Properties dialog. The printed text comes from the same
// builder as `zelsession summary`, fed with the record the tabs hold now; the page shows as many
// whole lines as fit between the half-inch margins, because a line cut in half would still be
// in the document's text and a second page is never started.
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "forms/StandardErrorReport.h"
#include "forms/TPrinter.h"
#include "forms/TextPrinting.h"
#include "forms/TfrmZelProgress.h"
#include "platform/memory/MemoryStatus.h"
#include "platform/text/TextEncodings.h"
#include "properties/ProductTabs.h"
#include "properties/SessionSummary.h"
#include "properties/qt/TTabMemoryPool.h"
#include "properties/qt/TZelSpinEdit.h"
#include "properties/qt/TfrmConfigure.h"
#include "store/MakerRootKey.h"
#include "transfer/qt/TZelSessionMimeData.h"

namespace zel {

namespace {

// Tab stops every eight average character widths, as the platform's text drawing expands them.
constexpr int kTabStopCharacters = 8;
constexpr double kMarginInches = 0.5;

// Draws the text into the rectangle as the platform's text drawing does with tab expansion and no
// other option: lines at the font's line spacing, tab stops every eight average character widths
// from the left edge, no wrapping. Only whole lines are drawn, down to the bottom edge: a line cut
// in half would still be in the document's text. The tabs are laid out here, in the printer's
// own units, because the toolkit's tab stops are counted in screen units.
void drawExpandedText(QPainter& canvas, const QRect& rect, const QString& text) {
    const QFontMetricsF metrics(canvas.font(), canvas.device());
    const double tabStop = kTabStopCharacters * metrics.averageCharWidth();
    const double lineHeight = metrics.lineSpacing();
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line end
    canvas.save();
    canvas.setClipRect(rect);
    double top = rect.top();
    for (const QString& line : lines) {
        if (top + metrics.height() > rect.bottom() + 1) break;
        const double baseline = top + metrics.ascent();
        double x = 0;
        const QStringList parts = line.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) x = (std::floor(x / tabStop) + 1) * tabStop;
            if (!parts[i].isEmpty()) {
                canvas.drawText(QPointF(rect.left() + x, baseline), parts[i]);
                x += metrics.horizontalAdvance(parts[i]);
            }
        }
        top += lineHeight;
    }
    canvas.restore();
}

}  // namespace

TMemoryFigures TfrmConfigure::memoryFigures() const {
    // The snapshot that the Memory Pool tab took when the dialog opened, as the tab shows it.
    const TProductTabs* row = FindProductTabs(productId_);
    if (!row || !row->refreshMemory) return {};
    if (const auto* pool = static_cast<const TTabMemoryPool*>(tab(TSessionTab::MemoryPool)))
        return MemoryFigures(pool->memoryStatus());
    return MemoryFigures(platform::ReadMemoryStatus());
}

std::string TfrmConfigure::buildSummary() const {
    const TSessionRecord record = recordFromControls();
    TSummarySource source;
    source.sessionName = locator_.sessionName();
    source.applicationName = locator_.productKey();
    source.applicationVersion = locator_.versionKey();
    source.product = FindProductTabs(productId_);
    if (record.TimeZone) source.timeZone = TimeZoneDisplayName(*record.TimeZone);
    source.memory = memoryFigures();
    return zel::buildSummary(record, source);
}

void TfrmConfigure::ZelCtxFormFormPrint() {
    // The page shows the numbers as the fields will hold them once they are left.
    InterpretTypedNumbers(this);
    PrintDocument(
        1, QStringLiteral("Session Configuration"),
        [this](QWidget*, TPrintDialog& dialog, TfrmZelProgress& progress) {
            printSummary(dialog, progress);
        },
        this);
}

void TfrmConfigure::printSummary(TPrintDialog& dialog, TfrmZelProgress& progress) {
    if (!dialog.Execute()) throw EPrintAbort();
    TPrinter& printer = Printer();
    try {
        printer.beginDoc();
        progress.show();
        progress.step();

        // The page shows the text as the user reads it; the CR LF line ends become line breaks.
        QString text = QString::fromStdString(windows1252ToUtf8(buildSummary()));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

        const QRect rect = PrintableRect(kMarginInches, kMarginInches, kMarginInches, kMarginInches);
        drawExpandedText(printer.canvas(), rect, text);

        WaitProcessingMessages(1500);
        if (!progress.isVisible()) {  // its Cancel was pressed during the wait
            printer.abort();
            throw EPrintAbort();
        }
        printer.endDoc();
    } catch (const EPrintAbort&) {
        throw;
    } catch (const EPrinterError&) {
        // The job's frame aborts the document and shows "Printer Error" with the printer's text.
        throw;
    } catch (const std::exception& error) {
        printer.abort();
        ShowStandardErrorReport(error);
    }
}

void TfrmConfigure::ZelCtxFormFormCopy() {
    // The stored session: the data object reads the registry when a consumer asks for the data,
    // so edits not yet saved with OK are not in it.
    const std::string keyPath = std::string(kMakerRootKey) + "\\" + locator_.productKey() + "\\" +
                                locator_.versionKey() + "\\Sessions\\" + locator_.sessionName();
    copySessionToClipboard(keyPath, locator_.internalName());
}

}  // namespace zel
