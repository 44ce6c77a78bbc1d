// The Qt side of the UI-services seam, looked at without running its modal dialogs.
#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>

#include "platform/qt/QtUiServices.h"

namespace {

TEST(QtUiServices, ThePrintDialogKeepsThePlatformsTitleAndTakesTheRequest) {
    zel::PrintDialogRequest request;
    request.title = "Session Configuration";  // the print job's name
    request.copies = 2;
    request.maxPage = 3;
    request.toPage = 3;
    QPrinter printer;
    const std::unique_ptr<QPrintDialog> dialog = zel::NewPrintDialog(printer, request);
    EXPECT_EQ(dialog->windowTitle(), QPrintDialog(&printer).windowTitle());
    EXPECT_EQ(dialog->windowTitle(), "Print");
    EXPECT_EQ(printer.copyCount(), 2);
    EXPECT_EQ(dialog->minPage(), 1);
    EXPECT_EQ(dialog->maxPage(), 3);
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
}

}  // namespace
