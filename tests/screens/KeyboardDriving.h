#pragma once

// Driving a screen by the keyboard alone: the window made active, then Tab until a control has
// the focus, as a person without a pointer would.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace keyboard {

// True once the widget layer takes `window` for the active one. qWaitForWindowActive returns as
// soon as the window system's window has the focus; the widgets hear of it by a posted event, and
// until then keys go to the window that was active before (a sheet's owner, behind it).
inline bool waitActive(QWidget& window)
{
    return QTest::qWaitFor([&] { return window.isActiveWindow(); });
}

inline void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitActive(window));
}

// Presses Tab in `window` until `wanted` has the focus, at most `limit` times.
inline bool tabTo(QWidget& window, const QWidget* wanted, int limit = 80)
{
    // A sheet opens as a window of its own: the keys go to it once it is the active one.
    if (!window.isActiveWindow()) {
        window.activateWindow();
        if (!waitActive(window))
            return false;
    }
    for (int i = 0; i < limit; ++i) {
        if (QApplication::focusWidget() == wanted)
            return true;
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from && window.isAncestorOf(from) ? from : &window, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == wanted;
}

// Tab until the focus is on a widget `test` accepts; that widget, or null.
template <typename Test>
QWidget* tabUntil(QWidget& window, Test test, int limit = 80)
{
    for (int i = 0; i < limit; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && window.isAncestorOf(focused) && test(focused))
            return focused;
        QTest::keyClick(focused && (window.isAncestorOf(focused) || focused == &window) ? focused : &window, Qt::Key_Tab);
    }
    return nullptr;
}

} // namespace keyboard
