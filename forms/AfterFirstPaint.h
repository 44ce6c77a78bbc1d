#pragma once
// Work a window does not need for its first picture, run once that picture is on the screen.
//
// Contract
// - CallAfterFirstPaint(window, work): work runs once, on the window's thread through the event
//   loop, after the first exposure of the window's top-level window has been painted. Called after
//   that exposure, work runs on the next turn of the event loop. When the window dies first, work
//   never runs.
#include <QWidget>
#include <functional>

namespace zel {

void CallAfterFirstPaint(QWidget* window, std::function<void()> work);

}  // namespace zel
