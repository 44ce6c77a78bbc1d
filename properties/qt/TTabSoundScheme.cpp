// The eight rows share their three handlers, as the event classes differ only in their values;
// each handler finds its row from the control that sent it.
#include "properties/qt/TTabSoundScheme.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/UiServices.h"
#include "platform/qt/ImageLibrary.h"
#include "platform/qt/Utf8Text.h"
#include "properties/ProductTabs.h"
#include "properties/qt/ComboEdit.h"
#include "properties/qt/FieldColours.h"
#include "properties/qt/FieldText.h"
#include "properties/qt/TfrmConfigure.h"
#include "store/SessionValues.h"
#include "ui_TTabSoundScheme.h"

namespace zel {

namespace {

// Object names of the picture labels in the form, in the row order of SoundEvents(). The
// constructor pairs them with the rows by index alone, so an entry moved here puts a picture
// beside another event's check box.
constexpr const char* kPictureWidgets[kSoundEventCount] = {
    "imgConInfo", "imgConWarning", "imgConCritical", "imgEvtEmail",
    "imgEmsInfo", "imgEmsCritical", "imgExecute",    "imgLogTo"};

}  // namespace

// The list has to keep the same order as kPictureWidgets, since customizeForProduct gives entry i
// to the label of row i.
const std::array<const char*, kSoundEventCount>& TTabSoundScheme::EventPictureNames() {
    static const std::array<const char*, kSoundEventCount> names = {
        "IDB_16_EVT_CON_INFO", "IDB_16_EVT_CON_WARNING", "IDB_16_EVT_CON_CRITICAL",
        "IDB_16_EVT_EMAIL",    "IDB_16_EVT_EMS_INFO",    "IDB_16_EVT_EMS_CRITICAL",
        "IDB_16_EVT_EXECUTE",  "IDB_16_EVT_LOG_TO"};
    return names;
}

// Gathers each row's controls into rows_ by their object names, so setupUi must run before the
// loop: findChild gives null for a widget that does not exist yet, and the lines below use the
// results without a test.
TTabSoundScheme::TTabSoundScheme(TfrmConfigure& frame, QWidget* parent)
    : TConfigTab(frame, parent), ui(std::make_unique<Ui::TTabSoundScheme>()) {
    ui->setupUi(this);
    ui->imgSound->setPixmap(ImageLibrary::instance().bitmap(QStringLiteral("IDB_32_SOUND")));

    const auto events = SoundEvents();
    QWidget* previous = nullptr;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.picture = findChild<QLabel*>(QString::fromLatin1(kPictureWidgets[i]));
        row.check = findChild<QCheckBox*>(utf8ToQString(events[i].checkBox));
        row.file = findChild<QLineEdit*>(utf8ToQString(events[i].fileField));
        row.tryButton = findChild<QPushButton*>(utf8ToQString(events[i].tryButton));
        // The font is copied because font() gives a read-only reference; setFont then applies the
        // changed copy.
        QFont small = row.check->font();
        small.setPixelSize(12);
        row.check->setFont(small);
        // The Try button keeps its own width; the file field takes the rest of the row.
        row.tryButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Caption width plus 24 pixels, but at least 48: a caption 20 pixels wide gives 44 and so
        // 48, one of 30 gives 54.
        row.tryButton->setFixedWidth(std::max(row.tryButton->fontMetrics().horizontalAdvance(
                                                  row.tryButton->text()) + 24, 48));
        row.browse = AddEllipsisButton(row.file, QStringLiteral("Choose a sound file"));
        QCheckBox* check = row.check;
        QAction* browse = row.browse;
        QPushButton* tryButton = row.tryButton;
        // clicked comes from the user's action and not from setChecked, so loadFrom has to refresh
        // the row itself. The lambdas hand over the control, not the index, and rowOf finds the
        // row again.
        connect(check, &QCheckBox::clicked, this, [this, check] { EvtSchemeClick(check); });
        connect(browse, &QAction::triggered, this, [this, browse] { cboSchemeClick(browse); });
        connect(tryButton, &QPushButton::clicked, this, [this, tryButton] { cmdTryClick(tryButton); });
        // Row by row as they stand: the check box, the file field, then its Try button. The box
        // is a tab stop, so that a keyboard user can switch a sound on.
        if (previous) setTabOrder(previous, row.check);
        setTabOrder(row.check, row.file);
        setTabOrder(row.file, row.tryButton);
        // Carries the chain over to the next row, whose check box follows this Try button; the
        // first row has nothing before it to link to.
        previous = row.tryButton;
        showRowState(row);
    }
}

TTabSoundScheme::~TTabSoundScheme() = default;

// Without the flag the labels are left as they are; nothing here clears a picture that was set
// earlier.
void TTabSoundScheme::customizeForProduct(const TProductTabs& productRow) {
    if (!productRow.loadEventPictures) return;
    const auto& names = EventPictureNames();
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].picture->setPixmap(ImageLibrary::instance().bitmap(QString::fromLatin1(names[i])));
}

// Compares addresses with the four controls of a row that can act as senders. The picture is not
// among them, and a control of no row gives -1, on which the handlers do nothing.
int TTabSoundScheme::rowOf(QObject* control) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (control == r.check || control == r.file || control == r.browse ||
            control == r.tryButton)
            return static_cast<int>(i);
    }
    return -1;
}

// Only the look and the enabled state change. The file name stays in a disabled field, so
// switching a sound off and on again does not lose it.
void TTabSoundScheme::showRowState(const Row& row) {
    const bool on = row.check->isChecked();
    row.file->setEnabled(on);
    row.tryButton->setEnabled(on);
    SetFieldColour(row.file, on ? WindowColour() : palette().color(QPalette::Window));
}

void TTabSoundScheme::EvtSchemeClick(QObject* sender) {
    const int i = rowOf(sender);
    if (i >= 0) showRowState(rows_[size_t(i)]);
}

void TTabSoundScheme::cboSchemeClick(QObject* sender) {
    const int i = rowOf(sender);
    if (i < 0) return;
    QLineEdit* field = rows_[size_t(i)].file;
    // Works on a copy of the frame's request, so the filter and file name set here do not leak
    // into dlgOpen, while its rules that path and file must exist still apply.
    FileDialogRequest request = frame().dlgOpen;
    request.filter = "Sounds (*.wav)|*.wav";
    request.fileName = field->text().toStdString();
    // A cancelled choice gives no value and leaves the field as it was.
    if (auto chosen = uiServices().openFileName(request))
        ShowText(field, QString::fromStdString(*chosen));
}

void TTabSoundScheme::cmdTryClick(QObject* sender) {
    const int i = rowOf(sender);
    if (i < 0) return;
    // Cleared before the path is looked at, so that lastTryStatus() cannot report an earlier Try
    // when this one plays nothing.
    lastTry_.reset();
    const QString path = rows_[size_t(i)].file->text();
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists() && !info.isDir()) {
        lastTry_ = sound::PlaySoundFileSync(path);
        return;
    }
    // Tested after the file check, so a path of blanks ends here without a message.
    if (path.trimmed().isEmpty()) return;
    uiServices().messageBox("Error",
                            "Sound Scheme Try Error:\r\nFile \"" + path.toStdString() +
                                "\" does not exist. Please select a file that exists.",
                            MsgIcon::error, MsgButtons::ok);
}

// Each row's state is refreshed right after its box is set. The file name is shown even when the
// sound is off, so storeTo can write it back.
void TTabSoundScheme::loadFrom(const TSessionRecord& r) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].check->setChecked(r.Sounds[i].enabled);
        showRowState(rows_[i]);
    }
    for (size_t i = 0; i < rows_.size(); ++i)
        ShowText(rows_[i].file, QString::fromStdString(r.Sounds[i].file));
}

// Reads disabled fields as well, and takes the file name without trimming it.
void TTabSoundScheme::storeTo(TSessionRecord& r) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        r.Sounds[i].enabled = rows_[i].check->isChecked();
        r.Sounds[i].file = rows_[i].file->text().toStdString();
    }
}

}  // namespace zel
