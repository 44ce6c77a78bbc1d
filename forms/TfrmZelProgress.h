#pragma once
// The progress dialog of a long operation: an animation strip, a detail line, a progress bar, a
// counted text ("Printing page 3 of 10") and a Cancel button.
//
// Contract
// - setKind(0..15) sets the caption, the animation and the wording of the counted text; every kind
//   first resets the bar to 0..0 at 0, shows it, and switches the counted text off. Other values
//   only reset the bar. A clip the image library does not hold leaves the strip empty.
// - setPosition(n) writes prefix + n + " of " + maximum when the counted text is on, moves the bar
//   and plays the animation once when it is not playing. step() shows the current position, then
//   advances the bar by one.
// - The user closes the dialog only with Cancel (or Escape, which presses it): a close request of
//   the window manager is refused until then. Cancel hides the dialog; callers test isVisible()
//   after each unit of work and take an invisible dialog as the user's cancel.
// - The owner (Qt parent) owns the dialog as usual; the animation belongs to the dialog.
#include <QDialog>
#include <QString>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;

namespace zel {

class TfrmZelProgress : public QDialog {
  public:
    explicit TfrmZelProgress(QWidget* owner = nullptr);
    ~TfrmZelProgress() override;

    void setKind(int kind);
    void setMin(int value);
    void setMax(int value);
    void setPosition(int value);
    void step();

    // The clip's name in the image library for a kind ("" for none).
    static QString clipName(int kind);
    // The animation now attached (nullptr for none); the dialog owns it.
    QMovie* animation() const { return movie_; }
    bool animationPlaying() const;
    void stopAnimation();
    bool cancelled() const { return cancelled_; }

    QLabel* ani = nullptr;
    QLabel* lblDetail = nullptr;
    QProgressBar* pgbProgress = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdCancelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void FormCreate();
    void attachClip(const QString& name);
    void releaseClip();

    bool cancelled_ = false;
    QString counterPrefix_;
    bool counted_ = false;
    QMovie* movie_ = nullptr;
};

}  // namespace zel
