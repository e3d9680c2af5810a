#pragma once

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

namespace platform {
class KeyboardState;
}
class QKeyEvent;

// The one record, for the whole program, of the keys that press buttons (Return, Enter, Space,
// Select) being held. A held key acts nowhere until it is let go and pressed again: its presses
// and releases reach no control and no shortcut (a text field still types its marked repeats),
// and a button it had pushed down comes up unclicked. A key is held when it is down as a window
// opens, closes or becomes active (a sheet opening over its screen, the focus handed back to the
// button that opened it), when a repeat marked as such arrives, and when a release of it arrives
// while it is still down: an unmarked repeat's release, however late and unpaired it comes.
// A hold's last repeat may be passed on so late that the key is already up when it arrives: the
// one press right after a hold of that key ended (no other key pressed between) that finds its
// key up, or that bears the time of the release that ended it (a repeat's release and press
// share one), is that hold's too. Only that one: such a press and its release end and start no
// hold, and every later tap acts however late it is handled. A held key that is up as a window of
// the program takes the keyboard came up in another program's window: its hold is over, and no
// late repeat of it comes here. The window system then still takes the key's next press for a
// repeat (it never saw the hold end) and marks it so; a check box would ignore it, so it is
// passed on again unmarked and acts as the tap it is.
// Whether a key is down is asked of the window system, never guessed from when events arrive;
// where it cannot tell (no X display), the events' own repeat mark is all there is, and Qt
// reports repeats there.
class KeyHolds : public QObject {
public:
    // The record, made on first use; from then on it watches every event of the program.
    static KeyHolds& instance();
    // Asks `state` from now on (null: the key events alone) and forgets every key. For tests.
    static void setKeyboardState(std::shared_ptr<const platform::KeyboardState> state);

    // Whether `event` (a press, a release or a shortcut check on its way to `receiver`) belongs
    // to a held key, so no control may take it; a held key's shortcut check is claimed, so no
    // shortcut fires either. For an event filter of the program that sees keys before this record
    // does: it asks first. Asking again about an event that passed changes nothing.
    bool swallows(QObject* receiver, QEvent* event);
    bool isHeld(int key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        quint32 scanCode = 0;   // as its last event named it; 0: unknown
        bool held = false;
        // From the end of a hold until the next press of any key: the window system's time of
        // the release that ended it (0: unstamped).
        std::optional<quint64> holdEnded;
        // The time of the press taken for the hold's late last repeat, until its release.
        std::optional<quint64> lateRepeat;
        // The hold was let go in another program's window; until the key's next press.
        bool letGoElsewhere = false;
    };

    explicit KeyHolds(QObject* parent);
    std::optional<bool> isDown(const Key& key) const;
    // Every known key that is down now is held from here on.
    void holdKeysDown();
    // As a window of the program takes the keyboard: as holdKeysDown, and a held key that is up
    // now was let go where the program could not see it.
    void takeKeyboard();
    // A press of any key: no press of another key after it belongs to an earlier hold.
    void keyPressed(int key);
    // The press marked as a repeat only because the window system never saw the hold before it
    // end: passed on unmarked to `receiver`. True when it was.
    bool passOnUnmarked(QObject* receiver, QKeyEvent& event, Key& key);

    std::shared_ptr<const platform::KeyboardState> m_state;
    QHash<int, Key> m_keys;   // by Qt's key
};
