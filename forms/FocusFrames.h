#pragma once
// Focus frames from the start: a window that opens with the focus in one of its controls shows
// the frame around that control at once, as after a Tab, not only after the first key.
//
// Contract: ShowFocusFrames(window) keeps Qt::WA_KeyboardFocusChange set on the window whenever
// it is shown or activated (Qt drops it when a window is shown). The filter is a child of the
// window and goes with it.
class QWidget;

namespace zel {

void ShowFocusFrames(QWidget* window);

}  // namespace zel
