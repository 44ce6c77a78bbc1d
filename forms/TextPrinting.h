#pragma once
// The frame of every print job: the print font, the print dialog and the progress dialog, the
// printer's errors, margins in inches as a printable rectangle, and a wait that keeps the windows
// responsive.
//
// Contract
// - CreatePrintFont: "MS Sans Serif" at 8 points where that face is installed, otherwise the
//   platform's sans-serif face at 8 points; no style. PrintFontColor is the window-text colour.
// - PrintDocument(pages, title, procedure, context) runs one job on Printer(): it sets the print
//   font and the title, prepares a TPrintDialog (pages 1..pages) and a TfrmZelProgress (kind 9,
//   range 1..pages, position 0, Cancel visible, animation stopped) and calls the procedure. An
//   EPrinterError from the procedure aborts the document and shows "Printer Error"; an
//   EPrintAbort aborts it silently; any other exception reaches the caller. The canvas font is
//   put back on every path, and both dialogs live for the call only.
// - The page procedure runs the dialog (TPrintDialog::Execute, false: raise EPrintAbort), begins
//   the document, shows the progress dialog and steps it once per page; an invisible progress
//   dialog is the user's cancel (abort, raise EPrintAbort). It ends the document when done.
// - PrintableRect(right, bottom, left, top): Printer()'s clipRect reduced by the margins in
//   inches less the physical offsets, each amount rounded and never negative.
// - WaitProcessingMessages(n) processes window events for about 0.864 * n milliseconds.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace zel {

class TfrmZelProgress;
class TPrinter;

// The print dialog of one job, asked through the UI services; the choice goes to Printer().
class TPrintDialog {
  public:
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 1;
    int toPage = 1;
    int copies = 1;
    // true when the user chose to print; Printer() then prints where the user chose.
    bool Execute();
};

using TPageProcedure =
    std::function<void(QWidget* context, TPrintDialog& dialog, TfrmZelProgress& progress)>;

QFont CreatePrintFont();
QColor PrintFontColor();

void PrintDocument(int pages, const QString& title, const TPageProcedure& procedure,
                   QWidget* context);

QRect PrintableRect(double right, double bottom, double left, double top);
QRect PrintableRect(const TPrinter& printer, double right, double bottom, double left, double top);

void WaitProcessingMessages(int n);

}  // namespace zel
