#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <functional>

// The keys that press a button (Return, Enter, the keypad's Enter, Space and Select) in a window
// that confirms a removal, a termination or a switch. A key acts only once the window has seen it
// go down and come up again: the repeats of a held key, and the release of a press that reached
// another window (the one that opened this), do nothing, so a key held on the screen behind can
// never answer the question. Whether a key is held is the program's one record's to say
// (KeyHolds): it asks the window system, so a held key's repeats count as repeats however late
// and unpaired they arrive, and a key that was down as this window opened acts here only once it
// is let go and pressed again. A key is clean only when it went down and came up on one control
// with the focus never moved in between (by Tab, a click or the program): a key pressed on Cancel
// and released after the focus went on to the confirm button answers nothing. A clean Return or
// Enter clicks the focused button when the focus is on one (Return on Cancel cancels), else the
// window's default button; check boxes and switches are not clicked by Return: on them it stands
// for the default, as in any dialog. A clean Space or Select clicks the focused button, check
// boxes too; elsewhere the focused control keeps those keys.
class ActivationKeyGuard : public QObject {
    Q_OBJECT
public:
    // Watches `window` and everything inside it for as long as the guard lives; the guard is
    // the window's child.
    explicit ActivationKeyGuard(QWidget* window, QAbstractButton* defaultButton = nullptr);
    ~ActivationKeyGuard() override;

    void setDefaultButton(QAbstractButton* button) { m_default = button; }
    QAbstractButton* defaultButton() const { return m_default; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disarm();
    void act(int key, QWidget* receiver);

    QWidget* m_window;
    QPointer<QAbstractButton> m_default;

    int m_armedKey = 0;   // the key seen going down cleanly, awaiting its release
    QPointer<QWidget> m_armedOn;   // the control it went down on
};

// Seats a dialog on the window that holds `anchor` (a screen, a control, the window itself): that
// window becomes its parent, it is a decorated dialog (title bar and close button; never frameless,
// a tool window or a popup), and it is centred on the window each time it is shown and whenever
// the window, or the dialog itself, moves or resizes while it is up. An anchor that only later joins its window (a screen
// still being built) takes its dialog along. Every sheet, alert and dialog goes through here, so
// none opens at a corner of the screen or without its title bar. The dialog's lifetime stays its
// owner's business.
void seatOnWindow(QDialog* dialog, QWidget* anchor);

// The window flags of a seated dialog.
Qt::WindowFlags seatedDialogFlags();
// Flags of a dialog the window manager decorates: a dialog with its title bar and close button,
// nothing that drops the frame.
bool isDecoratedDialog(Qt::WindowFlags flags);

// Deletes the child widgets of `parent` one by one, skipping any already gone: a screen that is
// its own window holds its sheets too, and deleting a part of the screen may end a sheet with it.
void deleteChildWidgets(QWidget* parent);

// The kit's sheet: window-modal over its screen's window (see seatOnWindow) and ended only by its
// owner. Escape, the
// window's close button and reject() call `onClose`; the owner ends it with done() or by
// deleting it (its own close() is accepted). The keys that press buttons follow
// ActivationKeyGuard with the default button the sheet names.
class Sheet : public QDialog {
    Q_OBJECT
public:
    explicit Sheet(std::function<void()> onClose, QWidget* parent = nullptr);
    ~Sheet() override;

public slots:
    void reject() override;

    // The sheet's heading as it shows it: assistive technology hears the sheet as a dialog by
    // that name.
    void setHeading(const QString& heading);

protected:
    // The button a clean Return or Enter clicks when the focus is on no other button; none:
    // Return does nothing there.
    void setDefaultButton(QAbstractButton* button);
    void closeEvent(QCloseEvent* event) override;
    // The focus starts on the default button when it can be pressed, as in any dialog.
    void showEvent(QShowEvent* event) override;
    // For a default button that waited for the sheet's own work (a search): it takes the focus
    // now that it can be pressed, as it would have at the start, unless the person has moved the
    // focus within the sheet since it opened. Else the first key after the wait acts on whatever
    // control the sheet opened on.
    void focusDefaultButton();

private:
    std::function<void()> m_onClose;
    ActivationKeyGuard* m_keys = nullptr;
    bool m_focusMoved = false;   // the focus went from one control of the sheet to another
};
