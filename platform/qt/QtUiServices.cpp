// Message texts keep their CR LF line breaks in the core; Qt wants plain LF.
#include "platform/qt/QtUiServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#include <utility>

namespace zel {

namespace {

// For texts shown as captions, messages and prompts. Paths and the editable text of askText are
// converted without this replacement.
QString qt(const std::string& s) {
    QString t = QString::fromStdString(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// Qt asks before overwriting unless told not to, so the option is set only when the request does
// not want the question.
QFileDialog::Options options(const FileDialogRequest& r) {
    QFileDialog::Options o;
    if (!r.overwritePrompt) o |= QFileDialog::DontConfirmOverwrite;
    return o;
}

// filterIndex counts from 1: with two filters, 2 picks filters[1]. An index outside the list
// leaves *chosen as it was, which is empty in both callers, so no filter is preselected.
QStringList selectedFilter(const FileDialogRequest& r, QString* chosen) {
    const QStringList filters =
        QString::fromStdString(QtFileFilter(r.filter)).split(QStringLiteral(";;"));
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) *chosen = filters[r.filterIndex - 1];
    return filters;
}

// Joins folder and name into the one path Qt takes for both: "/home/a" and "x.txt" give
// "/home/a/x.txt". With only one of them given, that one is used alone.
QString initialPath(const FileDialogRequest& r) {
    QString dir = QString::fromStdString(r.initialDir);
    QString file = QString::fromStdString(r.fileName);
    if (dir.isEmpty()) return file;
    return file.isEmpty() ? dir : dir + QLatin1Char('/') + file;
}

// Qt reports a cancelled dialog as an empty name, which becomes nullopt. The default extension is
// added only to a name without a suffix: with "txt", "report" becomes "report.txt", but
// "report.v2" stays.
std::optional<std::string> finish(const FileDialogRequest& r, QString name) {
    if (name.isEmpty()) return std::nullopt;
    if (!r.defaultExt.empty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + QString::fromStdString(r.defaultExt);
    return name.toStdString();
}

// Each answer and its button, both ways.
constexpr std::pair<MsgResult, QMessageBox::StandardButton> kAnswerButtons[] = {
    {MsgResult::ok, QMessageBox::Ok},         {MsgResult::cancel, QMessageBox::Cancel},
    {MsgResult::yes, QMessageBox::Yes},       {MsgResult::no, QMessageBox::No},
    {MsgResult::retry, QMessageBox::Retry},   {MsgResult::abort, QMessageBox::Abort},
    {MsgResult::ignore, QMessageBox::Ignore},
};

// NoButton stands for an answer that has no row in the table.
QMessageBox::StandardButton standardButton(MsgResult result) {
    for (const auto& [answer, button] : kAnswerButtons)
        if (answer == result) return button;
    return QMessageBox::NoButton;
}

}  // namespace

// Turns "name|patterns" pairs into Qt's list. "Text (*.txt)|*.txt;*.log|All|*.*" becomes "Text
// (*.txt *.log);;All (*.*)". Qt reads the patterns from the parentheses, so any already in the
// name are cut off and replaced by the real pattern list.
std::string QtFileFilter(const std::string& windowsFilter) {
    const QStringList parts = QString::fromStdString(windowsFilter).split(QLatin1Char('|'));
    QStringList out;
    // Steps through whole pairs; a last part without a partner, such as the empty one after a
    // closing "|", is skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (parts[i].contains(QLatin1Char('('))
                    ? parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed() + " (" +
                          patterns + ")"
                    : parts[i] + " (" + patterns + ")");
    }
    return out.join(QStringLiteral(";;")).toStdString();
}

// Blocks until the user answers. kAnswerButtons translates in both directions: the default answer
// into a button, and the pressed button back into an answer. A button added to the switch below
// therefore needs a row there too, or pressing it would count as the refusing answer.
MsgResult QtUiServices::messageBox(const std::string& caption, const std::string& text,
                                   MsgIcon icon, MsgButtons buttons,
                                   std::optional<MsgResult> defaultButton) {
    // activeWindow is null when no window of the program has the focus; the box then stands alone,
    // without a parent.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(qt(caption));
    box.setText(qt(text));
    switch (icon) {
        case MsgIcon::none:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    using B = QMessageBox::StandardButton;
    QMessageBox::StandardButtons set;
    switch (buttons) {
        case MsgButtons::ok:
            set = B::Ok;
            break;
        case MsgButtons::okCancel:
            set = B::Ok | B::Cancel;
            break;
        case MsgButtons::yesNo:
            set = B::Yes | B::No;
            break;
        case MsgButtons::yesNoCancel:
            set = B::Yes | B::No | B::Cancel;
            break;
        case MsgButtons::retryCancel:
            set = B::Retry | B::Cancel;
            break;
        case MsgButtons::abortRetryIgnore:
            set = B::Abort | B::Retry | B::Ignore;
            break;
    }
    box.setStandardButtons(set);
    if (defaultButton) {
        const B chosen = standardButton(*defaultButton);
        // A default that is not among the shown buttons, for example "retry" in a yes/no box, is
        // ignored, and Qt picks its own default.
        if (set.testFlag(chosen)) box.setDefaultButton(chosen);
    }
    const int pressed = box.exec();
    for (const auto& [answer, button] : kAnswerButtons)
        if (button == pressed) return answer;
    // Closed without a button (Escape, the window's close box): the refusing answer.
    return refusingAnswer(buttons);
}

// chosen goes in as the preselected filter and must be filled before the call. Qt writes the
// user's last filter back to it, but the request does not receive that.
std::optional<std::string> QtUiServices::saveFileName(const FileDialogRequest& r) {
    QString chosen;
    const QStringList filters = selectedFilter(r, &chosen);
    return finish(r, QFileDialog::getSaveFileName(
                         QApplication::activeWindow(), QString::fromStdString(r.title),
                         initialPath(r), filters.join(QStringLiteral(";;")), &chosen, options(r)));
}

// Takes the same steps as saveFileName, but Qt's open dialog accepts only a file that exists.
std::optional<std::string> QtUiServices::openFileName(const FileDialogRequest& r) {
    QString chosen;
    const QStringList filters = selectedFilter(r, &chosen);
    return finish(r, QFileDialog::getOpenFileName(
                         QApplication::activeWindow(), QString::fromStdString(r.title),
                         initialPath(r), filters.join(QStringLiteral(";;")), &chosen, options(r)));
}

// The dialog keeps a pointer to the printer and writes the user's choices into it, so the printer
// must outlive the dialog. The caller reads the results from the printer.
std::unique_ptr<QPrintDialog> NewPrintDialog(QPrinter& printer, const PrintDialogRequest& r,
                                             QWidget* parent) {
    printer.setCopyCount(r.copies);
    printer.setFromTo(r.fromPage, r.toPage);
    // The window keeps the platform's own title ("Print"): the request's title names the print
    // job, which the printer's queue shows.
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setMinMax(r.minPage, r.maxPage);
    // No choice of pages or selection; printing to a PDF file stays on offer, also when no printer
    // is installed.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                       QAbstractPrintDialog::PrintCollateCopies);
    return dialog;
}

// Changes the request only when the user accepts; a cancelled dialog leaves it untouched. The page
// range is not read back, since the dialog offers no choice of pages.
bool QtUiServices::printDialog(PrintDialogRequest& r) {
    // Declared before the dialog so that it is destroyed after it.
    QPrinter printer;
    const std::unique_ptr<QPrintDialog> dialog =
        NewPrintDialog(printer, r, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted) return false;
    r.copies = printer.copyCount();
    // Printing to a file is recognised by the PDF output format. The printer name is then cleared,
    // so the request does not name a printer along with the file.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        r.outputFile = printer.outputFileName().toStdString();
        r.printerName.clear();
    } else {
        r.printerName = printer.printerName().toStdString();
    }
    return true;
}

// Cancel gives nullopt, while accepting an empty field gives an empty string. A maxLength of 0 or
// less sets no limit. The limit counts UTF-16 units, not bytes: "ä" counts once but takes two
// bytes in the returned UTF-8, so the result can hold more than maxLength bytes.
std::optional<std::string> QtUiServices::askText(const TextRequest& r) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(qt(r.caption));
    dialog.setLabelText(qt(r.prompt));
    dialog.setTextValue(QString::fromStdString(r.text));
    // The field is made when the dialog is set up; its length limit is not offered otherwise.
    if (r.maxLength > 0)
        for (auto* field : dialog.findChildren<QLineEdit*>()) field->setMaxLength(r.maxLength);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

void QtUiServices::beep() {
    QApplication::beep();
}

}  // namespace zel
