#pragma once
// The program's printer object: the chosen printer or PDF file, the job title, the canvas font
// that outlives a job, and the document being printed.
//
// Contract
// - Printer() is the one printer object of the program; it lives until the application object
//   is destroyed. Its canvas font and colour stay set between jobs.
// - beginDoc() starts a document and opens the canvas; it raises EPrinterError with the reason
//   when the printer or the output file cannot be used. newPage(), endDoc() raise EPrinterError
//   too. abort() drops the document: a PDF file is first written beside its target under a
//   private name and takes the target's name only at endDoc, so an aborted one leaves nothing; a
//   printer is asked to drop the job (whether it can is up to its print engine).
//   abort() and endDoc() outside a document do nothing.
// - canvas() is the painter of the running document; outside a document it raises EPrinterError.
// - clipRect() is the printable area in device pixels, origin at its top left corner;
//   physicalOffset() is the distance of that corner from the paper's edge.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>

class QPainter;
class QPrinter;

namespace zel {

struct PrintDialogRequest;

// A failure of the printer; its message is the printer's error text.
class EPrinterError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The user's cancel of a print job: ends it without a message.
class EPrintAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

class TPrinter {
  public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    QPrinter& device();
    // The choice of the print dialog: a printer by name (empty: the default one) or a PDF file.
    void select(const PrintDialogRequest& choice);
    QString outputFile() const { return outputFile_; }
    void setTitle(const QString& title);
    QString title() const;

    QFont font() const { return font_; }
    QColor fontColor() const { return fontColor_; }
    void setFont(const QFont& font, const QColor& color);

    void beginDoc();
    void newPage();
    void endDoc();
    void abort();
    bool printing() const;
    int pageNumber() const { return pageNumber_; }

    QPainter& canvas();
    QRect clipRect() const;
    int pixelsPerInchX() const;
    int pixelsPerInchY() const;
    QPoint physicalOffset() const;

  private:
    struct Job;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<Job> job_;
    QString outputFile_;
    QFont font_;
    QColor fontColor_;
    int pageNumber_ = 0;
};

TPrinter& Printer();

}  // namespace zel
