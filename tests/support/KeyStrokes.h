#pragma once

// The keys that press a button (Return, Enter, Space, Select) as the window system delivers
// them, for the sheets and alerts that confirm a removal, a termination or a switch: each stroke
// is a row of a table, with whether it may answer the sheet.

#include "platform/KeyboardState.h"
#include "ui/KeyHolds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace support {

struct KeyStroke {
    std::string name;
    // A step between keys that moves the focus from the control the keys went to.
    enum class FocusMove {
        none,        // a key, not a move
        tab,         // Tab, to the next control
        tabAndBack,  // Tab and Shift+Tab: away and back to the same control
        program,     // the program gives the next control the focus
        // Another program's window takes the keyboard, the key comes up there unseen, and the
        // keyboard comes back to the window.
        letGoElsewhere,
    };
    // The key at the window system as the program takes the event. As sent: down at a press, up
    // at a release. A held key's repeat's release finds it still down, and a repeat passed on
    // late may find it already up, its press too.
    enum class Keyboard { asSent, down, up };
    struct Key {
        QEvent::Type type;
        int key;
        bool autoRepeat;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;   // milliseconds as the window system stamps them; 0: unstamped
        Keyboard keyboard = Keyboard::asSent;
        FocusMove move = FocusMove::none;
    };
    static Key focusMove(FocusMove move) { return {QEvent::None, 0, false, Qt::NoModifier, 0, Keyboard::asSent, move}; }
    static Key letGoElsewhere(int key, Qt::KeyboardModifiers modifiers)
    {
        return {QEvent::KeyRelease, key, false, modifiers, 0, Keyboard::up, FocusMove::letGoElsewhere};
    }
    int key;   // the key the stroke is made of
    std::vector<Key> keys;
    bool answers;   // a clean press and release: the focused button (or the default) acts
};

// The window system's word on which keys are down, as the keys sent here leave them.
class FakeKeyboardState final : public platform::KeyboardState {
public:
    std::optional<bool> isDown(quint32 nativeScanCode) const override
    {
        if (!nativeScanCode)
            return std::nullopt;
        return down.count(nativeScanCode) != 0;
    }
    std::set<quint32> down;
};

inline const std::shared_ptr<FakeKeyboardState>& fakeKeyboard()
{
    static const auto state = std::make_shared<FakeKeyboardState>();
    return state;
}

// Every key up and none held, the program asking the fake: how each test starts.
inline void releaseEveryKey()
{
    fakeKeyboard()->down.clear();
    KeyHolds::setKeyboardState(fakeKeyboard());
}

inline FakeKeyboardState& keyboardState()
{
    return *fakeKeyboard();
}

// The code an X server gives each key, as its events carry it.
inline quint32 scanCode(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Enter:
        return modifiers & Qt::KeypadModifier ? 104 : 108;
    case Qt::Key_Space:
        return 65;
    case Qt::Key_Select:
        return 199;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 23;
    default:
        return 0;
    }
}

// After a stroke: every key sent has come up, and none is left held for the keys that follow.
inline void settleKeys()
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Select})
        EXPECT_FALSE(KeyHolds::instance().isHeld(key)) << "a key is still held after its stroke";
}

// The key down or up at the window system, as `key` says it is when its event arrives.
inline void setKeyboard(const KeyStroke::Key& key)
{
    const quint32 code = scanCode(key.key, key.modifiers);
    const bool down = key.keyboard == KeyStroke::Keyboard::asSent ? key.type == QEvent::KeyPress
                                                                   : key.keyboard == KeyStroke::Keyboard::down;
    if (down)
        keyboardState().down.insert(code);
    else
        keyboardState().down.erase(code);
}

// The key's event as the window system sends it, with the text it types; the key is down or up
// from then on, as it says.
inline std::unique_ptr<QKeyEvent> keyEvent(const KeyStroke::Key& key, const QString& text = {})
{
    const quint32 code = scanCode(key.key, key.modifiers);
    setKeyboard(key);
    auto event = std::make_unique<QKeyEvent>(key.type, key.key, key.modifiers, code, 0, 0, text, key.autoRepeat);
    event->setTimestamp(key.timestamp);
    QSpontaneKeyEvent::setSpontaneous(event.get());
    return event;
}

inline void sendKey(QWidget* receiver, const KeyStroke::Key& key)
{
    qApp->notify(receiver, keyEvent(key).get());
}

// The control after `from` in the window's Tab order.
inline QWidget* nextTabStop(QWidget* window, QWidget* from)
{
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain())
        if (window->isAncestorOf(next) && next->isVisible() && next->isEnabled() && !next->focusProxy() &&
            (next->focusPolicy() & Qt::TabFocus))
            return next;
    return nullptr;
}

inline void sendTab(QWidget* receiver, Qt::KeyboardModifiers modifiers)
{
    const int key = modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
    sendKey(receiver, {QEvent::KeyPress, key, false, modifiers});
    sendKey(receiver, {QEvent::KeyRelease, key, false, modifiers});
}

// Another program's window takes the keyboard; `step`'s key comes up there, where the program
// sees nothing of it; the keyboard comes back to `window`.
inline void letGoElsewhere(QWidget* window, const KeyStroke::Key& step)
{
    QWidget* from = window->focusWidget();
    {
        QWidget other;   // modal, so that no modal sheet of the test keeps the keyboard from it
        other.setWindowModality(Qt::ApplicationModal);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "the other window has the keyboard";
        setKeyboard(step);
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << "the keyboard came back";
    EXPECT_EQ(window->focusWidget(), from) << "the focus came back where it was";
}

// Moves the focus as `step` says, from the window's focused control.
inline void moveFocus(QWidget* window, const KeyStroke::Key& step)
{
    if (step.move == KeyStroke::FocusMove::letGoElsewhere)
        return letGoElsewhere(window, step);
    QWidget* from = window->focusWidget();
    ASSERT_NE(from, nullptr) << "the keys went to a control";
    switch (step.move) {
    case KeyStroke::FocusMove::letGoElsewhere:
    case KeyStroke::FocusMove::none:
        return;
    case KeyStroke::FocusMove::tab:
        sendTab(from, Qt::NoModifier);
        EXPECT_NE(window->focusWidget(), from) << "Tab moved the focus";
        return;
    case KeyStroke::FocusMove::tabAndBack:
        sendTab(from, Qt::NoModifier);
        EXPECT_NE(window->focusWidget(), from) << "Tab moved the focus";
        sendTab(window->focusWidget(), Qt::ShiftModifier);
        EXPECT_EQ(window->focusWidget(), from) << "Shift+Tab brought it back";
        return;
    case KeyStroke::FocusMove::program: {
        QWidget* next = nextTabStop(window, from);
        ASSERT_NE(next, nullptr) << "another control to give the focus to";
        next->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(window->focusWidget(), next);
        return;
    }
    }
}

// Delivered where the window system sends keys: the window's focused widget, else the window;
// then whatever the stroke sets off has happened.
inline void sendStroke(QWidget* window, const KeyStroke& stroke)
{
    const auto receiver = [window] { return window->focusWidget() ? window->focusWidget() : window; };
    // The focus moves in the window that has the keyboard, as a person's Tab does: only there does
    // a move show to the program (a window in the back takes a new focus without a word).
    const bool movesFocus = std::any_of(stroke.keys.begin(), stroke.keys.end(), [](const KeyStroke::Key& key) {
        return key.move != KeyStroke::FocusMove::none;
    });
    if (movesFocus && !window->isActiveWindow()) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); })) << "the window has the keyboard";
    }
    for (const KeyStroke::Key& key : stroke.keys) {
        if (key.move != KeyStroke::FocusMove::none)
            moveFocus(window, key);
        else
            sendKey(receiver(), key);
    }
    settleKeys();
}

// A held key's repeats as a busy machine with a screen reader delivers them, from `from` (ms):
// each a release and a press, neither marked as a repeat, arriving 50 to 500 ms apart, the key
// down throughout.
inline std::vector<KeyStroke::Key> busyRepeats(int key, Qt::KeyboardModifiers modifiers, quint64 from)
{
    std::vector<KeyStroke::Key> repeats;
    quint64 at = from;
    for (const quint64 gap : {60, 480, 150, 500, 50, 300}) {
        repeats.push_back({QEvent::KeyRelease, key, false, modifiers, at, KeyStroke::Keyboard::down});
        at += gap;
        repeats.push_back({QEvent::KeyPress, key, false, modifiers, at});
        at += 700 - gap;
    }
    return repeats;
}

// Every way each key reaches a sheet, held or pressed.
inline std::vector<KeyStroke> buttonKeyStrokes()
{
    constexpr auto press = QEvent::KeyPress;
    constexpr auto release = QEvent::KeyRelease;
    constexpr auto down = KeyStroke::Keyboard::down;
    constexpr auto up = KeyStroke::Keyboard::up;
    struct Named {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Named keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                          {"Enter", Qt::Key_Enter, Qt::NoModifier},
                          {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
                          {"Space", Qt::Key_Space, Qt::NoModifier},
                          {"Select", Qt::Key_Select, Qt::NoModifier}};
    std::vector<KeyStroke> strokes;
    for (const Named& named : keys) {
        const int k = named.key;
        const Qt::KeyboardModifiers m = named.modifiers;
        const auto add = [&](const char* pattern, std::vector<KeyStroke::Key> sequence, bool answers) {
            strokes.push_back({std::string(named.name) + pattern, k, std::move(sequence), answers});
        };
        // Held down on the screen, which opened the sheet: the sheet sees only the repeats (as
        // pairs without detectable repeat, as presses with it) and the final release.
        add("HeldFromTheScreen",
            {{release, k, true, m, 0, down}, {press, k, true, m}, {press, k, true, m}, {release, k, false, m}}, false);
        // Pressed inside the sheet and held until it repeats.
        add("HeldInTheSheet", {{press, k, false, m}, {press, k, true, m}, {release, k, false, m}}, false);
        // The same, from an X server whose repeats reach the program unmarked: each repeat is a
        // release and a press stamped with one time.
        add("HeldFromTheScreenUnmarked",
            {{release, k, false, m, 1707, down}, {press, k, false, m, 1707}, {release, k, false, m, 1747, down},
             {press, k, false, m, 1747}, {release, k, false, m, 2400}},
            false);
        // Pressed in the sheet, and only the first repeat arrives unmarked: its release must not
        // act while the key is still down.
        add("HeldInTheSheetFirstRepeatUnmarked",
            {{press, k, false, m, 1000}, {release, k, false, m, 1660, down}, {press, k, false, m, 1660},
             {press, k, true, m, 1701}, {release, k, false, m, 2400}},
            false);
        // The repeat's press stamped a few milliseconds after its release.
        add("HeldInTheSheetRepeatAFewMsBehind",
            {{press, k, false, m, 1000}, {release, k, false, m, 1660, down}, {press, k, false, m, 1668},
             {release, k, false, m, 1708, down}, {press, k, false, m, 1712}, {release, k, false, m, 2400}},
            false);
        // Held on a busy machine whose key events pass through a screen reader first: each
        // repeat's release and press arrive late and apart, neither marked as a repeat, while the
        // key never came up.
        std::vector<KeyStroke::Key> inTheSheet{{press, k, false, m, 1000}};
        for (const KeyStroke::Key& repeat : busyRepeats(k, m, 1660))
            inTheSheet.push_back(repeat);
        inTheSheet.push_back({release, k, false, m, 9000});
        add("HeldInTheSheetOnABusyMachine", inTheSheet, false);
        // The same from the screen behind: the first the sheet sees is a repeat's late press.
        add("HeldFromTheScreenOnABusyMachine", {inTheSheet.begin() + 2, inTheSheet.end()}, false);
        // The last repeat passed on so late that the key came up before it arrives: its release
        // and press find the key up, and the key's own release follows. A tap after it acts.
        const std::vector<KeyStroke::Key> lateLastRepeat{
            {press, k, false, m, 1000, down}, {release, k, false, m, 1660, down}, {press, k, false, m, 1660, down},
            {release, k, false, m, 1700, up}, {press, k, false, m, 1700, up},     {release, k, false, m, 1730, up}};
        add("HeldInTheSheetLastRepeatLate", lateLastRepeat, false);
        add("HeldFromTheScreenLastRepeatLate", {lateLastRepeat.begin() + 1, lateLastRepeat.end()}, false);
        std::vector<KeyStroke::Key> tappedAfter = lateLastRepeat;
        tappedAfter.insert(tappedAfter.end(), {{press, k, false, m, 3000, down}, {release, k, false, m, 3080, up}});
        add("LastRepeatLateThenTapped", tappedAfter, true);
        // A busy moment hands on the tap after that late repeat once the key is up again: only the
        // one press right after the hold was the hold's, so the tap acts all the same.
        std::vector<KeyStroke::Key> tappedLateAfter = lateLastRepeat;
        tappedLateAfter.insert(tappedLateAfter.end(), {{press, k, false, m, 3000, up}, {release, k, false, m, 3080, up}});
        add("LastRepeatLateThenTappedLate", tappedLateAfter, true);
        // Held, then two taps handled late: the first press may be the hold's last repeat, the
        // second is a tap whatever the first was.
        add("HeldThenTwoTapsHandledLate",
            {{press, k, false, m, 1000, down}, {release, k, true, m, 1660, down}, {press, k, true, m, 1660, down},
             {release, k, false, m, 1700, up}, {press, k, false, m, 3000, up}, {release, k, false, m, 3080, up},
             {press, k, false, m, 4000, up}, {release, k, false, m, 4080, up}},
            true);
        // The key already down again when that last repeat's press arrives: the press bears the
        // time of the repeat's release, so it is the hold's all the same.
        add("LastRepeatLateWithTheKeyDownAgain",
            {{press, k, false, m, 1000, down}, {release, k, false, m, 1660, down}, {press, k, false, m, 1660, down},
             {release, k, false, m, 1700, up}, {press, k, false, m, 1700, down}, {release, k, false, m, 1730, up}},
            false);
        // Held, then let go in another program's window: back in this one, a tap acts.
        add("HeldAndLetGoElsewhereThenTapped",
            {{press, k, false, m, 1000, down}, {release, k, false, m, 1660, down}, {press, k, false, m, 1660, down},
             KeyStroke::letGoElsewhere(k, m), {press, k, false, m, 5000, down}, {release, k, false, m, 5080, up}},
            true);
        // The same with the repeats marked: the window system never saw the hold end, so it
        // marks the next press of the key as a repeat too. That press is the tap's, however late
        // it is handled.
        const std::vector<KeyStroke::Key> heldMarked{
            {press, k, false, m, 1000, down}, {release, k, true, m, 1660, down}, {press, k, true, m, 1660, down},
            KeyStroke::letGoElsewhere(k, m)};
        std::vector<KeyStroke::Key> tappedMarked = heldMarked;
        tappedMarked.insert(tappedMarked.end(), {{press, k, true, m, 5000, down}, {release, k, false, m, 5080, up}});
        add("HeldAndLetGoElsewhereThenTappedMarked", tappedMarked, true);
        std::vector<KeyStroke::Key> tappedMarkedLate = heldMarked;
        tappedMarkedLate.insert(tappedMarkedLate.end(),
                                {{press, k, true, m, 5000, up}, {release, k, false, m, 5080, up}});
        add("HeldAndLetGoElsewhereThenTappedMarkedLate", tappedMarkedLate, true);
        add("ReleaseAlone", {{release, k, false, m}}, false);
        add("WithShift", {{press, k, false, m | Qt::ShiftModifier}, {release, k, false, m | Qt::ShiftModifier}}, false);
        add("PressedAndReleased", {{press, k, false, m}, {release, k, false, m}}, true);
        // A stray release, then a person's own press a moment later.
        add("PressedAfterAStrayRelease",
            {{release, k, false, m, 5000}, {press, k, false, m, 5180}, {release, k, false, m, 5260}}, true);
        // Down on one control, the focus moved on, up on the next: a roll from one button onto
        // another presses neither, whoever moved the focus.
        add("FocusMovedByTabBetween", {{press, k, false, m}, KeyStroke::focusMove(KeyStroke::FocusMove::tab),
                                       {release, k, false, m}}, false);
        add("FocusMovedByTheProgramBetween",
            {{press, k, false, m}, KeyStroke::focusMove(KeyStroke::FocusMove::program), {release, k, false, m}}, false);
        // Away and back again before the release: the focus moved all the same.
        add("FocusMovedAwayAndBackBetween",
            {{press, k, false, m}, KeyStroke::focusMove(KeyStroke::FocusMove::tabAndBack), {release, k, false, m}},
            false);
    }
    return strokes;
}

// Return and Enter alone, for the buttons of a screen.
inline std::vector<KeyStroke> returnKeyStrokes()
{
    std::vector<KeyStroke> strokes;
    for (KeyStroke& stroke : buttonKeyStrokes())
        if (stroke.key == Qt::Key_Return || stroke.key == Qt::Key_Enter)
            strokes.push_back(std::move(stroke));
    return strokes;
}

inline std::string strokeName(const ::testing::TestParamInfo<KeyStroke>& info)
{
    return info.param.name;
}

} // namespace support
