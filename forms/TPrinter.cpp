// Qt's print engines cannot take back a document once painting has started (aborting a PDF or a
// CUPS job still writes or sends it when the painter ends). So a PDF goes to a private file beside
// its target that is renamed at the end and removed on abort. For a printer, abort asks the print
// engine to drop the job; an engine that cannot (Qt's CUPS engine) may still print what was drawn.
#include "forms/TPrinter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryFile>
#include <cstdio>

#include "platform/UiServices.h"

namespace zel {

struct TPrinter::Job {
    std::unique_ptr<QTemporaryFile> pdf;  // the private PDF file until endDoc
    QPainter painter;
};

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TPrinter::~TPrinter() {
    abort();
}

QPrinter& TPrinter::device() {
    return *printer_;
}

void TPrinter::select(const PrintDialogRequest& choice) {
    if (printing()) throw EPrinterError("Printing in progress");
    outputFile_ = QString::fromStdString(choice.outputFile);
    if (outputFile_.isEmpty()) {
        printer_->setOutputFileName(QString());
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(QString::fromStdString(choice.printerName));
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
    }
    printer_->setCopyCount(choice.copies < 1 ? 1 : choice.copies);
}

void TPrinter::setTitle(const QString& title) {
    printer_->setDocName(title);
}

QString TPrinter::title() const {
    return printer_->docName();
}

void TPrinter::setFont(const QFont& font, const QColor& color) {
    font_ = font;
    fontColor_ = color;
    if (job_) {
        job_->painter.setFont(font_);
        job_->painter.setPen(fontColor_);
    }
}

void TPrinter::beginDoc() {
    if (printing()) throw EPrinterError("Printing in progress");
    auto job = std::make_unique<Job>();
    if (!outputFile_.isEmpty()) {
        const QFileInfo target(outputFile_);
        job->pdf = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") +
                                                    target.fileName() + QStringLiteral(".XXXXXX"));
        if (!job->pdf->open())
            throw EPrinterError("Cannot write the file " + outputFile_.toStdString() + ": " +
                                job->pdf->errorString().toStdString());
        job->pdf->close();
        printer_->setOutputFileName(job->pdf->fileName());
    } else if (!printer_->isValid()) {
        const QString name = printer_->printerName();
        throw EPrinterError(name.isEmpty()
                                ? std::string("There is no default printer")
                                : "The printer " + name.toStdString() + " is not available");
    }
    if (!job->painter.begin(printer_.get())) {
        printer_->setOutputFileName(QString());
        throw EPrinterError(outputFile_.isEmpty()
                                ? "The printer " + printer_->printerName().toStdString() +
                                      " cannot start the document"
                                : "Cannot write the file " + outputFile_.toStdString());
    }
    job->painter.setFont(font_);
    job->painter.setPen(fontColor_);
    job_ = std::move(job);
    pageNumber_ = 1;
}

void TPrinter::newPage() {
    if (!job_) throw EPrinterError("Printer is not currently printing");
    if (!printer_->newPage()) throw EPrinterError("The printer cannot start a new page");
    ++pageNumber_;
}

void TPrinter::endDoc() {
    if (!job_) return;
    std::unique_ptr<Job> job = std::move(job_);
    const bool ended = job->painter.end();
    if (job->pdf) {
        printer_->setOutputFileName(QString());
        const QString written = job->pdf->fileName();
        if (!ended) throw EPrinterError("Cannot write the file " + outputFile_.toStdString());
        // rename replaces the target in one step.
        if (std::rename(QFile::encodeName(written).constData(),
                        QFile::encodeName(outputFile_).constData()) != 0)
            throw EPrinterError("Cannot write the file " + outputFile_.toStdString());
        job->pdf->setAutoRemove(false);
    } else if (!ended || printer_->printerState() == QPrinter::Error) {
        throw EPrinterError("The printer " + printer_->printerName().toStdString() +
                            " failed to print the document");
    }
}

void TPrinter::abort() {
    if (!job_) return;
    std::unique_ptr<Job> job = std::move(job_);
    printer_->abort();
    job->painter.end();  // a PDF goes to the private file, which the job then removes
    if (job->pdf) printer_->setOutputFileName(QString());
}

bool TPrinter::printing() const {
    return job_ != nullptr;
}

QPainter& TPrinter::canvas() {
    if (!job_) throw EPrinterError("Printer is not currently printing");
    return job_->painter;
}

QRect TPrinter::clipRect() const {
    return QRect(0, 0, printer_->width(), printer_->height());
}

int TPrinter::pixelsPerInchX() const {
    return printer_->logicalDpiX();
}

int TPrinter::pixelsPerInchY() const {
    return printer_->logicalDpiY();
}

QPoint TPrinter::physicalOffset() const {
    return printer_->pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
           printer_->paperRect(QPrinter::DevicePixel).topLeft().toPoint();
}

namespace {

// Owned by the application object, so that it goes before the print plugins do.
class PrinterHolder : public QObject {
  public:
    using QObject::QObject;
    TPrinter printer;
};

}  // namespace

TPrinter& Printer() {
    static QPointer<PrinterHolder> holder;
    if (!holder) holder = new PrinterHolder(QCoreApplication::instance());
    return holder->printer;
}

}  // namespace zel
