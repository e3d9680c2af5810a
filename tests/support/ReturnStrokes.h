#pragma once

// Return and Enter as the window system delivers them, for the sheets that confirm a removal, a
// termination or a switch: each stroke is a row of a table, with whether it may answer the sheet.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace support {

struct ReturnStroke {
    const char* name;
    struct Key {
        QEvent::Type type;
        int key;
        bool autoRepeat;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;   // milliseconds as the window system stamps them; 0: unstamped
    };
    std::vector<Key> keys;
    bool answers;   // a clean press and release: the focused button or the default acts
};

inline void sendKey(QWidget* receiver, const ReturnStroke::Key& key)
{
    QKeyEvent event(key.type, key.key, key.modifiers, QString(), key.autoRepeat);
    event.setTimestamp(key.timestamp);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(receiver, &event);
}

// Delivered where the window system sends keys: the window's focused widget, else the window.
inline void sendStroke(QWidget* window, const ReturnStroke& stroke)
{
    QWidget* receiver = window->focusWidget() ? window->focusWidget() : window;
    for (const ReturnStroke::Key& key : stroke.keys)
        sendKey(receiver, key);
}

inline std::vector<ReturnStroke> returnStrokes()
{
    constexpr auto press = QEvent::KeyPress;
    constexpr auto release = QEvent::KeyRelease;
    constexpr auto none = Qt::NoModifier;
    return {
        // Held down on the screen, which opened the sheet: the sheet sees only the repeats (as
        // pairs without detectable repeat, as presses with it) and the final release.
        {"HeldFromTheScreen",
         {{release, Qt::Key_Return, true, none}, {press, Qt::Key_Return, true, none},
          {press, Qt::Key_Return, true, none}, {release, Qt::Key_Return, false, none}},
         false},
        // Pressed inside the sheet and held until it repeats.
        {"HeldInTheSheet",
         {{press, Qt::Key_Return, false, none}, {press, Qt::Key_Return, true, none},
          {release, Qt::Key_Return, false, none}},
         false},
        // The same, from an X server whose repeats reach the program unmarked: each repeat is a
        // release and a press stamped with one time.
        {"HeldFromTheScreenUnmarked",
         {{release, Qt::Key_Return, false, none, 1707}, {press, Qt::Key_Return, false, none, 1707},
          {release, Qt::Key_Return, false, none, 1747}, {press, Qt::Key_Return, false, none, 1747},
          {release, Qt::Key_Return, false, none, 2400}},
         false},
        {"ReleaseAlone", {{release, Qt::Key_Return, false, none}}, false},
        {"ShiftReturn",
         {{press, Qt::Key_Return, false, Qt::ShiftModifier}, {release, Qt::Key_Return, false, Qt::ShiftModifier}},
         false},
        {"PressedAndReleased", {{press, Qt::Key_Return, false, none}, {release, Qt::Key_Return, false, none}}, true},
        // A stray release, then a person's own press a moment later.
        {"PressedAfterAStrayRelease",
         {{release, Qt::Key_Return, false, none, 5000}, {press, Qt::Key_Return, false, none, 5180},
          {release, Qt::Key_Return, false, none, 5260}},
         true},
        {"KeypadEnter",
         {{press, Qt::Key_Enter, false, Qt::KeypadModifier}, {release, Qt::Key_Enter, false, Qt::KeypadModifier}},
         true},
    };
}

// One clean press and release of Return.
inline ReturnStroke cleanReturn()
{
    return {"PressedAndReleased",
            {{QEvent::KeyPress, Qt::Key_Return, false, Qt::NoModifier},
             {QEvent::KeyRelease, Qt::Key_Return, false, Qt::NoModifier}},
            true};
}

inline std::string strokeName(const ::testing::TestParamInfo<ReturnStroke>& info)
{
    return info.param.name;
}

} // namespace support
