// The progress dialog belongs to the job: a dialog window over the window that prints, freed
// at the end of PrintDocument whatever the page procedure did with it.
#include "forms/TextPrinting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "forms/TPrinter.h"
#include "forms/TfrmZelProgress.h"
#include "platform/UiServices.h"

namespace zel {

bool TPrintDialog::Execute() {
    PrintDialogRequest request;
    request.title = Printer().title().toStdString();
    request.copies = copies;
    request.minPage = minPage;
    request.maxPage = maxPage;
    request.fromPage = fromPage;
    request.toPage = toPage;
    // A cancel leaves both the copies and the printer's choice untouched. This has to run before
    // beginDoc(), because select() raises EPrinterError while a document is open.
    if (!uiServices().printDialog(request)) return false;
    copies = request.copies;
    Printer().select(request);
    return true;
}

QFont CreatePrintFont() {
    const QString wanted = QStringLiteral("MS Sans Serif");
    QFont font;
    if (QFontDatabase::hasFamily(wanted)) {
        font.setFamily(wanted);
    } else {
        QFont sans;
        sans.setStyleHint(QFont::SansSerif);
        sans.setFamily(QStringLiteral("Sans Serif"));
        // QFontInfo gives the family the platform really resolves to, so the returned font names
        // an existing face instead of the generic request.
        font.setFamily(QFontInfo(sans).family());
    }
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

QColor PrintFontColor() {
    return QApplication::palette().color(QPalette::WindowText);
}

void PrintDocument(int pages, const QString& title, const TPageProcedure& procedure,
                   QWidget* context) {
    TPrinter& printer = Printer();
    const QFont oldFont = printer.font();
    const QColor oldColor = printer.fontColor();
    printer.setFont(CreatePrintFont(), PrintFontColor());
    // The destructor puts the font back on normal return and on exceptions, including one thrown
    // while the dialogs are being set up.
    struct Restore {
        TPrinter& printer;
        QFont font;
        QColor color;
        ~Restore() { printer.setFont(font, color); }
    } restore{printer, oldFont, oldColor};

    TPrintDialog dialog;
    dialog.minPage = 1;
    dialog.maxPage = pages;
    dialog.fromPage = 1;
    dialog.toPage = pages;
    TfrmZelProgress progress(context);  // centred on the window that prints
    printer.setTitle(title);
    // setKind resets the range to 0..0, so it must come before the limits. For 5 pages the range
    // becomes 1..5, and the first step() shows "Printing page 1 of 5".
    progress.setKind(9);
    progress.setMax(dialog.toPage - dialog.fromPage + 1);
    progress.setMin(1);
    progress.setPosition(0);
    progress.cmdCancel->setVisible(true);
    // setPosition starts the clip, so stopping it has to come after.
    progress.stopAnimation();

    try {
        procedure(context, dialog, progress);
    } catch (const EPrinterError& e) {
        // The document is dropped before the message box opens, so no job stays open while the
        // user reads it. abort() does nothing if the procedure failed before beginDoc() or has
        // already aborted.
        printer.abort();
        uiServices().messageBox(
            "Printer Error", std::string("Cannot successfully print document.  Error: ") + e.what(),
            MsgIcon::error, MsgButtons::ok);
    } catch (const EPrintAbort&) {
        printer.abort();
    } catch (...) {
        printer.abort();  // a document left open would block the next job
        throw;
    }
}

// Note the argument order: right, bottom, left, top. At 600 pixels per inch with an offset of 100,
// a margin of 0.5 inch takes 300 - 100 = 200 pixels off the edge. A margin of 0.1 inch gives 60 -
// 100 = -40, which counts as 0, so the result never grows beyond clipRect().
QRect PrintableRect(const TPrinter& printer, double right, double bottom, double left, double top) {
    const double x = printer.pixelsPerInchX(), y = printer.pixelsPerInchY();
    const QPoint offset = printer.physicalOffset();
    auto amount = [](double v) {
        const long r = std::lround(v);
        return r < 0 ? 0 : static_cast<int>(r);
    };
    QRect r = printer.clipRect();
    r.setTop(r.top() + amount(top * y - offset.y()));
    r.setLeft(r.left() + amount(left * x - offset.x()));
    r.setBottom(r.bottom() - amount(bottom * y - offset.y()));
    r.setRight(r.right() - amount(right * x - offset.x()));
    return r;
}

QRect PrintableRect(double right, double bottom, double left, double top) {
    return PrintableRect(Printer(), right, bottom, left, top);
}

void WaitProcessingMessages(int n) {
    // n * 10^-8 days; a day is 86,400,000 ms.
    const double limitMs = n * 1e-8 * 86400000.0;
    QElapsedTimer timer;
    timer.start();
    // Short sleeps between the rounds keep the wait from spinning the processor.
    for (;;) {
        // Handlers run inside this call, so they can re-enter the caller's code, and a slow one
        // lengthens the wait. Events are processed at least once, even for n of zero or less.
        QApplication::processEvents(QEventLoop::AllEvents);
        const double left = limitMs - static_cast<double>(timer.elapsed());
        if (left < 0) break;
        // The added 1 keeps the cut to whole milliseconds from giving a sleep of 0: with 0.4 ms
        // left it sleeps 1 ms. The cap of 10 ms bounds how long events wait between rounds.
        QThread::msleep(static_cast<unsigned long>(std::min(10.0, left + 1)));
    }
}

}  // namespace zel
