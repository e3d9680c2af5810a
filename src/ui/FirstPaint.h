#pragma once

#include <chrono>
#include <functional>

class QObject;
class QWidget;

// Runs `step` once `painted` has been painted for the first time and that frame has been flushed
// to its window, so work the first frame does not show waits until a person sees the window. A
// widget that is never painted (a window started hidden or minimized) runs it after `fallback`
// all the same. Runs at most once, and never once `context` is gone.
void afterFirstPaint(QWidget& painted, QObject* context, std::function<void()> step,
                     std::chrono::milliseconds fallback = std::chrono::seconds(3));
