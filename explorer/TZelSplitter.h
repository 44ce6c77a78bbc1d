#pragma once
// The 3-pixel bar between the explorer's tree pane and its list: dragging it sets the width of
// the pane on its left (the pane keeps a fixed width, as a left-aligned panel does).
#include <QWidget>
#include <functional>

namespace zel {

class TZelSplitter : public QWidget {
    Q_OBJECT
  public:
    explicit TZelSplitter(QWidget* parent = nullptr);
    // Current width of the left pane, and how to set a new one.
    std::function<int()> paneWidth;
    std::function<void(int)> setPaneWidth;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    int startX_ = 0;
    int startWidth_ = 0;
};

}  // namespace zel
