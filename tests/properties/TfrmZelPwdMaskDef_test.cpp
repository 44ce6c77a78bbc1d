/*
 * Exercises a dialog of eight drop-down lists that together spell a password mask. The tests put
 * it into a state with loadMask() or with choose(), which imitates a user's pick, then read all
 * eight lists back as one string through shown(). Each list is enabled only while the list before
 * it holds a letter, so both helpers look at the letter and the enabled state together. The last
 * test goes through EditPasswordMask(), with RunnerGuard supplying the code that presses the
 * buttons in place of a modal loop.
 */
#include "properties/qt/TfrmZelPwdMaskDef.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "properties/qt/ModalRunner.h"
#include "support/ScriptedUiServices.h"

using zel::TfrmZelPwdMaskDef;

namespace {

// "C,V,-" style: each list's shown caption letter ("-" for None) and "x" for a disabled list.
QString shown(const TfrmZelPwdMaskDef& d) {
    // For the mask "CVCVCN" the result is "C,V,C,V,C,N,-,-x": list 7 is None but open for a
    // choice, and list 8 is shut because list 7 is None.
    QString out;
    for (int p = 1; p <= 8; ++p) {
        QComboBox* c = d.list(p);
        QString letter = c->currentData().toString();
        out += letter.isEmpty() ? QStringLiteral("-") : letter;
        if (!c->isEnabled()) out += QLatin1Char('x');
        if (p < 8) out += QLatin1Char(',');
    }
    return out;
}

// A missing caption fails the assertion and returns from this helper only; the calling test runs
// on.
void choose(TfrmZelPwdMaskDef& d, int position, const QString& caption) {
    QComboBox* c = d.list(position);
    const int index = c->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    c->setCurrentIndex(index);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is raised by
    // hand here.
    emit c->activated(index);
}

// Installs a modal runner for one scope. The destructor takes it out even when an assertion leaves
// the scope early, so no later test meets a runner holding references to dead locals.
struct RunnerGuard {
    explicit RunnerGuard(zel::TModalRunner r) { zel::SetModalRunner(std::move(r)); }
    ~RunnerGuard() { zel::SetModalRunner(nullptr); }
};

}  // namespace

TEST(PwdMaskDef, CreationFillsEveryListWithTheEightChoicesAndAnyRandomCharacter) {
    TfrmZelPwdMaskDef d;
    EXPECT_EQ(d.windowTitle(), "Automatic Password Generation Mask");
    EXPECT_EQ(d.objectName(), "frmZelPwdMaskDef");
    EXPECT_EQ(d.ctxLabel, "frmZelPwdMaskDef");
    EXPECT_FALSE(d.isResizable());
    const QStringList captions{"None",   "Any Random Character", "Consonant - Lowercase",
                               "Consonant - Uppercase", "Number", "Vowel - Lowercase",
                               "Vowel - Uppercase", "Special"};
    for (int p = 1; p <= 8; ++p) {
        QComboBox* c = d.list(p);
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->isEditable());
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        EXPECT_EQ(items, captions);
    }
    EXPECT_EQ(shown(d), "A,A,A,A,A,A,A,A");
    for (const char* name : {"cbo1st", "cbo8th", "cmdOk", "cmdCancel", "grpPwdMask", "lblDesc"})
        EXPECT_TRUE(d.findChild<QWidget*>(name)) << name;
    EXPECT_EQ(d.findChild<QGroupBox*>("grpPwdMask")->title(), " Password Mask ");
}

TEST(PwdMaskDef, LoadingAMaskSelectsItsLettersAndNoneAfterIt) {
    // In the "AXA" row X matches no choice, so list 2 shows None and shuts list 3. List 3 still
    // keeps its A, which in turn leaves list 4 open. Letters past the eighth are dropped, and
    // outer blanks are trimmed.
    struct Case {
        const char* mask;
        const char* shown;
        const char* composed;
    } cases[] = {
        {"CVCVCN", "C,V,C,V,C,N,-,-x", "CVCVCN"},
        {"", "A,A,A,A,A,A,A,A", "AAAAAAAA"},
        {"   ", "A,A,A,A,A,A,A,A", "AAAAAAAA"},
        {"ACNVScvAAA", "A,C,N,V,S,c,v,A", "ACNVScvA"},
        {"cvN", "c,v,N,-,-x,-x,-x,-x", "cvN"},
        {"AXA", "A,-,Ax,-,-x,-x,-x,-x", "AA"},
        {" SN ", "S,N,-,-x,-x,-x,-x,-x", "SN"},
    };
    for (const Case& c : cases) {
        TfrmZelPwdMaskDef d;
        d.loadMask(QString::fromLatin1(c.mask));
        EXPECT_EQ(shown(d), c.shown) << c.mask;
        // A disabled list still counts: the mask is every shown letter, "None" skipped.
        EXPECT_EQ(d.composedMask(), c.composed) << c.mask;
    }
}

TEST(PwdMaskDef, NoneForcesEveryLaterListToNoneAndALetterEnablesOnlyTheNext) {
    TfrmZelPwdMaskDef d;
    d.loadMask("AAAAAAAA");
    choose(d, 3, "None");
    EXPECT_EQ(shown(d), "A,A,-,-x,-x,-x,-x,-x");
    // Setting a letter again does not bring back the A's that None wiped out: list 4 opens, but
    // still shows None.
    choose(d, 3, "Number");
    EXPECT_EQ(shown(d), "A,A,N,-,-x,-x,-x,-x");
    choose(d, 4, "Special");
    EXPECT_EQ(shown(d), "A,A,N,S,-,-x,-x,-x");
    EXPECT_EQ(d.composedMask(), "AANS");
}

TEST(PwdMaskDef, OkWithNoneFirstIsRefusedAndKeepsTheDialogOpen) {
    zeltest::ScriptedUiServices ui;
    TfrmZelPwdMaskDef d;
    d.show();
    choose(d, 1, "None");
    QTest::mouseClick(d.findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Password Mask Error");
    EXPECT_EQ(ui.messages[0].text,
              "You have not set any password mask character settings.  At least one character "
              "set to something other than \"none\".");
    EXPECT_EQ(ui.messages[0].icon, zel::MsgIcon::error);
    EXPECT_TRUE(d.isVisible());
    // Rejected is also a QDialog's result before it is closed, so this proves only that OK did not
    // accept; the visibility check proves that it stayed open.
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(PwdMaskDef, EditPasswordMaskReturnsTheComposedMaskOnOkAndTheMaskAsPassedOnCancel) {
    // Declared outside the loop so that the final check covers the messages of every row.
    zeltest::ScriptedUiServices ui;
    struct Case {
        const char* mask;
        const char* button;
        bool changeThird;
        const char* result;
    } cases[] = {
        {"CVCVCN", "cmdOk", false, "CVCVCN"},  {"", "cmdOk", false, "AAAAAAAA"},
        {"cvN", "cmdOk", true, "cvS"},         {" cvN ", "cmdCancel", true, " cvN "},
        {"AXA", "cmdOk", false, "AA"},         {"CVCVCN", "cmdCancel", false, "CVCVCN"},
    };
    for (const Case& c : cases) {
        // The guard lives for one row, since the lambda refers to that row's c.
        RunnerGuard guard([&](QDialog& dialog) {
            auto& d = static_cast<TfrmZelPwdMaskDef&>(dialog);
            d.show();
            if (c.changeThird) choose(d, 3, "Special");
            QTest::mouseClick(d.findChild<QPushButton*>(c.button), Qt::LeftButton);
            d.hide();
            return d.result();
        });
        TfrmZelPwdMaskDef d;
        // Cancel hands back the argument itself: " cvN " keeps its blanks although the third list
        // was changed to Special. OK returns the letters composed from the lists, so "AXA" becomes
        // "AA".
        EXPECT_EQ(zel::EditPasswordMask(d, QString::fromLatin1(c.mask)), c.result) << c.mask;
    }
    EXPECT_TRUE(ui.messages.empty());
}
