/*
 * Checks the progress window that copy, delete and print jobs share. setKind picks the caption,
 * label, counted text and animation clip; setMax, setMin, setPosition and step then move the bar
 * and the text, and a position change plays the clip once. setKind also resets the bar, so the
 * range is set after it. Clips come from one process-wide ImageLibrary, which SetUp loads again
 * for each test because one test points it at a missing file.
 */
#include "forms/TfrmZelProgress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "platform/qt/ImageLibrary.h"

using zel::TfrmZelProgress;

namespace {

class ProgressTest : public ::testing::Test {
  protected:
    // If the library cannot be loaded, the fatal assertion in SetUp keeps the test body from
    // running at all.
    void SetUp() override {
        ASSERT_TRUE(
            zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll")));
    }
};

struct KindCase {
    int kind;
    const char* caption;
    const char* label;   // nullptr: the label keeps its text
    const char* prefix;  // nullptr: no counted text
    const char* clip;
};

// No row has both a label and a prefix: a kind shows either a fixed text or a counted one. Kinds 0
// and 14 have neither and leave the label alone.
const KindCase kKinds[] = {
    {0, "", nullptr, nullptr, nullptr},
    {1, "Find", "Finding Folder", nullptr, "AVI_FIND_FOLDER"},
    {2, "Find", "Finding File", nullptr, "AVI_FIND_FILE"},
    {3, "Find", "Finding Computer", nullptr, "AVI_FIND_COMPUTER"},
    {4, "Copy", nullptr, "Copying file ", "AVI_COPY_FILES"},
    {5, "Copy", nullptr, "Copying file ", "AVI_COPY_FILE"},
    {6, "Recycle", "Recycling File(s)", nullptr, "AVI_RECYCLE_FILE"},
    {7, "Empty", "Emptying Recycle Bin", nullptr, "AVI_EMPTY_RECYCLE"},
    {8, "Delete", nullptr, "Deleting file ", "AVI_DELETE_FILE"},
    {9, "Print", nullptr, "Printing page ", "AVI_PRINT_PROGRESS"},
    {10, "Copying...", nullptr, "Copying file ", "AVI_COPY_TO_NSK"},
    {11, "Copying...", nullptr, "Copying file ", "AVI_COPY_FROM_NSK"},
    {12, "Copying...", nullptr, "Copying page ", "AVI_COPY_FROM_NSK"},
    {13, "Retrieving...", nullptr, "Retrieving page ", "AVI_COPY_FROM_NSK"},
    {14, "Retrieving IDs...", nullptr, nullptr, "AVI_COPY_FROM_NSK"},
    {15, "Retrieving...", nullptr, "Retrieving Threat Board information ", "AVI_COPY_FROM_NSK"},
};

}  // namespace

TEST_F(ProgressTest, EveryKindSetsCaptionLabelCountedTextAndClip) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.kind);
        TfrmZelProgress dlg;
        // Leaves traces of earlier use, a text, a maximum of 7 and a position of 5, so that what
        // setKind resets and what it keeps can be told apart.
        dlg.lblProgress->setText("before");
        dlg.setMax(7);
        dlg.setPosition(5);
        dlg.setKind(k.kind);
        EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(k.caption));
        // Qt shows a bar whose minimum and maximum are both 0 as a busy indicator, until setMax
        // gives it a range.
        EXPECT_EQ(dlg.pgbProgress->minimum(), 0);
        EXPECT_EQ(dlg.pgbProgress->maximum(), 0);
        EXPECT_EQ(dlg.lblProgress->text(), k.label ? QString::fromLatin1(k.label) : "before");
        // The dialog is not shown here, so isVisible would be false for every child; isVisibleTo
        // tells whether the bar would appear with it.
        EXPECT_EQ(dlg.pgbProgress->isVisibleTo(&dlg), k.kind != 14);
        EXPECT_EQ(TfrmZelProgress::clipName(k.kind), k.clip ? QString::fromLatin1(k.clip) : "");
        if (k.clip) {
            ASSERT_NE(dlg.animation(), nullptr) << "the library holds " << k.clip;
            EXPECT_GT(dlg.animation()->frameCount(), 8);
        } else {
            EXPECT_EQ(dlg.animation(), nullptr);
        }
        EXPECT_FALSE(dlg.animationPlaying()) << "a clip plays only at a position change";

        // Kind 4 now reads "Copying file 3 of 10", while kind 1 keeps "Finding Folder" although
        // its bar moves to 3 as well.
        dlg.setMax(10);
        dlg.setPosition(3);
        const QString counted = QString::fromLatin1(k.prefix ? k.prefix : "") + "3 of 10";
        EXPECT_EQ(dlg.lblProgress->text(),
                  k.prefix ? counted : (k.label ? QString::fromLatin1(k.label) : "before"));
        EXPECT_EQ(dlg.pgbProgress->value(), 3);
    }
}

TEST_F(ProgressTest, OtherKindValuesOnlyResetTheBar) {
    TfrmZelProgress dlg;
    dlg.setKind(9);
    dlg.setMax(4);
    dlg.setPosition(2);
    // The text reads "Printing page 2 of 4" at this point. An unknown kind keeps caption and text
    // but stops the counting, so position 1 leaves the 2 standing.
    for (int kind : {-1, 16, 99}) {
        dlg.setKind(kind);
        EXPECT_EQ(dlg.windowTitle(), "Print");
        EXPECT_EQ(dlg.pgbProgress->maximum(), 0);
        dlg.setMax(4);
        dlg.setPosition(1);
        EXPECT_EQ(dlg.lblProgress->text(), "Printing page 2 of 4") << "counted text is off";
    }
}

TEST_F(ProgressTest, StepShowsTheCurrentPositionThenMovesOn) {
    TfrmZelProgress dlg;
    dlg.setKind(9);
    dlg.setMax(4);
    dlg.setMin(1);
    // The text shows the 0 as given although the minimum is 1; the first step then shows page 1.
    dlg.setPosition(0);
    EXPECT_EQ(dlg.lblProgress->text(), "Printing page 0 of 4");
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        dlg.step();
        shown << dlg.lblProgress->text();
    }
    EXPECT_EQ(shown, QStringList({"Printing page 1 of 4", "Printing page 2 of 4",
                                  "Printing page 3 of 4", "Printing page 4 of 4"}));
    EXPECT_EQ(dlg.pgbProgress->value(), 4);
}

TEST_F(ProgressTest, ClipPlaysOncePerPositionChange) {
    TfrmZelProgress dlg;
    dlg.setKind(9);
    dlg.setMax(3);
    // The pointer is used across later setPosition calls, so the test relies on the dialog keeping
    // one movie while the kind is unchanged. The frames are advanced by hand to avoid waiting for
    // the clip, and a failed jump ends the test instead of looping forever.
    QMovie* movie = dlg.animation();
    ASSERT_NE(movie, nullptr);
    dlg.setPosition(1);
    EXPECT_TRUE(dlg.animationPlaying());
    // Run to the last frame: the pass ends there instead of looping.
    while (movie->currentFrameNumber() < movie->frameCount() - 1)
        ASSERT_TRUE(movie->jumpToNextFrame());
    EXPECT_FALSE(dlg.animationPlaying());
    EXPECT_EQ(movie->currentFrameNumber(), movie->frameCount() - 1);
    dlg.setPosition(2);
    EXPECT_TRUE(dlg.animationPlaying()) << "a finished clip starts again";
    EXPECT_LT(movie->currentFrameNumber(), movie->frameCount() - 1);
    dlg.stopAnimation();
    EXPECT_FALSE(dlg.animationPlaying());
}

TEST_F(ProgressTest, MissingLibraryLeavesTheStripEmpty) {
    zel::ImageLibrary::instance().load(QStringLiteral("/nonexistent/zelimg.dll"));
    TfrmZelProgress dlg;
    dlg.setKind(9);
    dlg.setMax(2);
    dlg.setPosition(1);
    EXPECT_EQ(dlg.animation(), nullptr);
    EXPECT_EQ(dlg.lblProgress->text(), "Printing page 1 of 2");
}

TEST_F(ProgressTest, OnlyCancelClosesTheDialog) {
    struct Case {
        const char* how;
        std::function<void(TfrmZelProgress&)> act;
        bool closes;
    };
    const Case cases[] = {
        {"window manager close", [](TfrmZelProgress& d) { d.close(); }, false},
        {"Enter", [](TfrmZelProgress& d) { QTest::keyClick(&d, Qt::Key_Return); }, false},
        {"Escape", [](TfrmZelProgress& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
        {"Cancel", [](TfrmZelProgress& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case needs a new dialog, because a cancel stays in effect: the last check shows
        // that the window accepts close even after it is shown again.
        TfrmZelProgress dlg;
        dlg.setKind(9);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        c.act(dlg);
        EXPECT_EQ(dlg.isVisible(), !c.closes);
        EXPECT_EQ(dlg.cancelled(), c.closes);
        if (c.closes) {
            dlg.show();
            EXPECT_TRUE(dlg.close()) << "after Cancel the window may close";
        }
    }
}

TEST_F(ProgressTest, WindowHasNoBorderIconsAndTheFormSize) {
    TfrmZelProgress dlg;
    const Qt::WindowFlags f = dlg.windowFlags();
    EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dlg.size(), QSize(322, 136));
    EXPECT_EQ(dlg.ani->height(), 60);
    EXPECT_EQ(dlg.cmdCancel->text(), "Cancel");
    EXPECT_TRUE(dlg.lblDetail->text().isEmpty());
    // findChild searches by object name, so this check depends on each widget's objectName and not
    // on the name of the member.
    for (const char* name : {"ani", "lblDetail", "pgbProgress", "lblProgress", "cmdCancel"})
        EXPECT_NE(dlg.findChild<QWidget*>(name), nullptr) << name;
}

// A picture of the dialog while printing page 2 of 3, for a person to look at.
TEST_F(ProgressTest, Screenshot) {
    TfrmZelProgress dlg;
    dlg.setKind(9);
    dlg.setMax(3);
    dlg.setMin(1);
    dlg.setPosition(0);
    dlg.step();
    dlg.step();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QMovie* movie = dlg.animation();
    ASSERT_NE(movie, nullptr);
    movie->jumpToFrame(movie->frameCount() / 2);
    // Checks only that the picture could be saved; nothing compares its contents.
    EXPECT_TRUE(dlg.grab().save(QStringLiteral(ZEL_BINARY_DIR "/progress_printing.png")));
}
