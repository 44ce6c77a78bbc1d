#pragma once
// Shows which pane of the explorer has the keyboard focus (the tree, the filter box or the list):
// the focused pane is framed in the highlight colour and shows its selection in the highlight
// colour; a pane without the focus shows its selection in a muted grey, as a pane without focus
// shows it on Windows, so the selection stays visible in every pane.
//
// Contract
// - A pane has the focus when the application's focus widget is the pane or lies inside it (the
//   list's report and icon views, its caption editor). When the focus is elsewhere (a menu,
//   another window) no pane has it.
// - Every pane carries the property kFocusedProperty ("paneFocused", bool): true for the focused
//   pane only. focusedPane() is that pane (nullptr when none).
// - The Highlight and HighlightedText colours (Active and Inactive groups) of a pane and of the
//   item views inside it are the style's highlight for the focused pane and selectionColour(false)
//   / selectionTextColour(false) for the others.
// - frame() is drawn above the window around the focused pane (2 pixels in the highlight colour,
//   it takes no mouse input) and follows the pane's place and size; it is hidden when no pane has
//   the focus.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

namespace zel {

class TPaneFocus : public QObject {
  public:
    static constexpr const char* kFocusedProperty = "paneFocused";

    // The panes belong to window; the object is owned by window.
    TPaneFocus(QWidget* window, const QList<QWidget*>& panes);

    QWidget* focusedPane() const { return focused_; }
    QWidget* frame() const { return frame_; }
    // The selection colours of a pane with and without the focus.
    QColor selectionColour(bool focused) const;
    QColor selectionTextColour(bool focused) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();
    void apply(QWidget* pane, bool focused);
    void placeFrame();

    QWidget* window_;
    QList<QPointer<QWidget>> panes_;
    QPointer<QWidget> focused_;
    QWidget* frame_;
    QPalette base_;  // the style's colours, before any pane was changed
};

}  // namespace zel
