#pragma once
// The Sound Scheme tab: for each of the eight event classes a box that turns its sound on, the
// wave file (a combo edit whose "..." opens the dialog's sound file choice) and a Try button.
//
// Contract
// - Rows in the order CI, CW, CC, EM, EI, EC, EX, LT (SoundEvents()); the left column holds the
//   first four. The tab order runs row by row, file field then Try button; the boxes are no tab
//   stops.
// - A row's file field and Try button are enabled exactly while its box is checked; the field has
//   the window colour then, the tab's colour otherwise.
// - The 32 x 32 picture "IDB_32_SOUND" is drawn when the tab is created; the eight event pictures
//   (IDB_16_EVT_...) are loaded for the products whose row asks for them.
// - Try plays an existing file synchronously through platform/sound (bounded wait, nothing shown
//   when the sound cannot be played); a path that is not an existing file shows "Sound Scheme Try
//   Error:"; a path of blanks does nothing. lastTryStatus() tells what the last Try did.
#include <array>
#include <memory>
#include <optional>

#include "platform/sound/qt/SoundPlayer.h"
#include "properties/qt/TConfigTab.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TTabSoundScheme;
}

namespace zel {

class TTabSoundScheme : public TConfigTab {
    Q_OBJECT
  public:
    TTabSoundScheme(TfrmConfigure& frame, QWidget* parent);
    ~TTabSoundScheme() override;

    TSessionTab tab() const override { return TSessionTab::SoundScheme; }
    void customizeForProduct(const TProductTabs& row) override;
    void loadFrom(const TSessionRecord& record) override;
    void storeTo(TSessionRecord& record) const override;

    // The handlers take the control that sent them and find its row.
    void EvtSchemeClick(QObject* sender);
    void cboSchemeClick(QObject* sender);
    void cmdTryClick(QObject* sender);

    // What the last Try did: nothing when it played nothing (blank or missing path).
    std::optional<sound::TSoundStatus> lastTryStatus() const { return lastTry_; }

    // The image names of the eight event pictures, in the rows' order.
    static const std::array<const char*, kSoundEventCount>& EventPictureNames();

  private:
    struct Row {
        QLabel* picture = nullptr;
        QCheckBox* check = nullptr;
        QLineEdit* file = nullptr;
        QAction* browse = nullptr;
        QPushButton* tryButton = nullptr;
    };
    int rowOf(QObject* control) const;
    void showRowState(const Row& row);

    std::unique_ptr<Ui::TTabSoundScheme> ui;
    std::array<Row, kSoundEventCount> rows_;
    std::optional<sound::TSoundStatus> lastTry_;
};

}  // namespace zel
