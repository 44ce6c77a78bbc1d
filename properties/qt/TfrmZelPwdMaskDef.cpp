// The lists hold the mask letter as item data; "None" holds an empty text, so composing the mask
// is a plain concatenation of the selected items' data.
#include "properties/qt/TfrmZelPwdMaskDef.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyle>

#include "forms/FocusFrames.h"
#include "forms/WindowHelp.h"
#include "platform/UiServices.h"
#include "platform/qt/ImageLibrary.h"
#include "properties/qt/ModalRunner.h"
#include "ui_TfrmZelPwdMaskDef.h"

namespace zel {

namespace {

// Lets the user build a password mask in eight drop-down lists and turns the choices back into
// text. The kChoices table serves both filling the lists and finding the row for a letter.
// EditPasswordMask runs the whole path: loadMask sets the lists, the modal run lets the user
// change them, and composedMask reads them back. cboChange enables or clears the lists that follow
// a choice, so code that sets a list also has to call it.
struct MaskChoice {
    const char* letter;  // empty for "None"
    const char* caption;
};

// A row's place here is its index in every list. "None" must stay at 0, which is used as a literal
// below, and kAnyIndex must follow the "A" row.
constexpr MaskChoice kChoices[] = {
    {"", "None"},
    {"A", "Any Random Character"},
    {"c", "Consonant - Lowercase"},
    {"C", "Consonant - Uppercase"},
    {"N", "Number"},
    {"v", "Vowel - Lowercase"},
    {"V", "Vowel - Uppercase"},
    {"S", "Special"},
};
constexpr int kAnyIndex = 1;

int indexOfLetter(QChar letter) {
    // Case matters: 'c' gives 2 and 'C' gives 3, while 'x' matches no row and gives 0.
    for (int i = 1; i < static_cast<int>(std::size(kChoices)); ++i)
        if (QLatin1Char(kChoices[i].letter[0]) == letter) return i;
    return 0;
}

}  // namespace

TfrmZelPwdMaskDef::TfrmZelPwdMaskDef(QWidget* owner)
    : TZelCtxForm(owner), ui(std::make_unique<Ui::TfrmZelPwdMaskDef>()) {
    ui->setupUi(this);
    ctxLocation = QStringLiteral("nskCache");
    ctxLabel = QStringLiteral("frmZelPwdMaskDef");
    // Must follow setupUi, which creates the lists, and precede ZelCtxFormCreate, which fills them
    // through these pointers.
    lists_ = {ui->cbo1st, ui->cbo2nd, ui->cbo3rd, ui->cbo4th,
              ui->cbo5th, ui->cbo6th, ui->cbo7th, ui->cbo8th};
    ZelCtxFormCreate();
    connect(ui->cmdOk, &QPushButton::clicked, this, &TfrmZelPwdMaskDef::cmdOkClick);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from the user's choice, not from setCurrentIndex.
    for (int p = 1; p <= kPositions; ++p)
        connect(lists_[p - 1], &QComboBox::activated, this, [this, p] { cboChange(p); });
    // Fixed size: the laid-out size, so that no caption is cut with the platform's fonts.
    setFixedSize(sizeHint());
}

// Defined here because unique_ptr needs the complete Ui type, which the header only declares.
TfrmZelPwdMaskDef::~TfrmZelPwdMaskDef() = default;

void TfrmZelPwdMaskDef::ZelCtxFormCreate() {
    for (const MaskChoice& c : kChoices)
        lists_[0]->addItem(QString::fromLatin1(c.caption), QString::fromLatin1(c.letter));
    for (int p = 1; p < kPositions; ++p)
        for (int i = 0; i < lists_[0]->count(); ++i)
            lists_[p]->addItem(lists_[0]->itemText(i), lists_[0]->itemData(i));
    for (int p = kPositions; p >= 1; --p) lists_[p - 1]->setCurrentIndex(kAnyIndex);
    cboChange(1);

    QPixmap picture = ImageLibrary::instance().bitmap(QStringLiteral("IDB_32_ZEL_APP_SESSION"));
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    ui->img->setPixmap(picture);

    // F1 opens the program's help file; Bastione's file has a topic of its own for the dialog.
    helpFile_ = ProgramHelpFile();
    if (helpFile_ == QStringLiteral("Bastione.hlp")) helpContext_ = 289;
    InstallHelpKey(this, [this] { return std::pair{helpFile_, helpContext_}; });
    ShowFocusFrames(this);
}

QComboBox* TfrmZelPwdMaskDef::list(int position) const {
    return position >= 1 && position <= kPositions ? lists_[position - 1] : nullptr;
}

void TfrmZelPwdMaskDef::cboChange(int position) {
    // Each step handles only its successor; the "None" case recurses so that every later list
    // follows in turn.
    if (position < 1 || position >= kPositions) return;
    QComboBox* self = lists_[position - 1];
    // Positions count from 1 but the array from 0, so for position 3 this is list 4. Position 8
    // has no successor and has already returned.
    QComboBox* next = lists_[position];
    if (!self->currentData().toString().isEmpty()) {
        next->setEnabled(true);
    } else {
        // Must come before the recursive call, which reads this list's data to decide whether to
        // go on clearing.
        next->setCurrentIndex(0);
        next->setEnabled(false);
        cboChange(position + 1);
    }
}

void TfrmZelPwdMaskDef::loadMask(const QString& mask) {
    QString text = mask.trimmed().left(kPositions);
    if (text.isEmpty()) text = QStringLiteral("AAAAAAAA");
    for (int p = 1; p <= text.size(); ++p) {
        lists_[p - 1]->setCurrentIndex(indexOfLetter(text[p - 1]));
        cboChange(p);
    }
    // For "AcN", list 4 shows "None" but stays enabled, so the mask can be extended; lists 5 to 8
    // are disabled.
    for (int p = static_cast<int>(text.size()) + 1; p <= kPositions; ++p) {
        lists_[p - 1]->setCurrentIndex(0);
        cboChange(p);
    }
}

QString TfrmZelPwdMaskDef::composedMask() const {
    QString mask;
    for (QComboBox* c : lists_) mask += c->currentData().toString();
    return mask;
}

void TfrmZelPwdMaskDef::cmdOkClick() {
    if (lists_[0]->currentData().toString().isEmpty()) {
        uiServices().messageBox("Password Mask Error",
                                "You have not set any password mask character settings.  At least "
                                "one character set to something other than \"none\".",
                                MsgIcon::error, MsgButtons::ok);
        return;
    }
    accept();
}

QString EditPasswordMask(TfrmZelPwdMaskDef& dialog, const QString& currentMask) {
    // Sets all eight lists, so nothing remains from an earlier run of the same dialog.
    dialog.loadMask(currentMask);
    if (RunModal(dialog) != QDialog::Accepted) return currentMask;
    return dialog.composedMask();
}

}  // namespace zel
