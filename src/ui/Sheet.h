#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <functional>

// Return and Enter in a window that confirms a removal, a termination or a switch. The key acts
// only once the window has seen it go down and come up again: the repeats of a held key, and the
// release of the press that opened the window, do nothing, so a key held on the screen behind can
// never answer the question. A clean press and release clicks the focused button when the focus is
// on one (Return on Cancel cancels), else the window's default button. Check boxes and switches
// are not clicked by Return: on them it stands for the default, as in any dialog.
class ReturnKeyGuard : public QObject {
    Q_OBJECT
public:
    // Watches `window` and everything inside it for as long as the guard lives; the guard is
    // the window's child.
    explicit ReturnKeyGuard(QWidget* window, QAbstractButton* defaultButton = nullptr);
    ~ReturnKeyGuard() override;

    void setDefaultButton(QAbstractButton* button) { m_default = button; }
    QAbstractButton* defaultButton() const { return m_default; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activate(QWidget* receiver);

    QWidget* m_window;
    QPointer<QAbstractButton> m_default;
    // A press this soon after the same key's release is the key's own repeat.
    static constexpr quint64 kRepeatGapMs = 15;

    int m_armedKey = 0;   // the key seen going down cleanly, awaiting its release
    int m_lastReleasedKey = 0;
    quint64 m_lastReleaseTime = 0;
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
// deleting it (its own close() is accepted). Return and Enter follow ReturnKeyGuard with the
// default button the sheet names.
class Sheet : public QDialog {
    Q_OBJECT
public:
    explicit Sheet(std::function<void()> onClose, QWidget* parent = nullptr);
    ~Sheet() override;

public slots:
    void reject() override;

protected:
    // The button a clean Return or Enter clicks when the focus is on no other button; none:
    // Return does nothing there.
    void setDefaultButton(QAbstractButton* button);
    void closeEvent(QCloseEvent* event) override;
    // The focus starts on the default button when it can be pressed, as in any dialog.
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> m_onClose;
    ReturnKeyGuard* m_keys = nullptr;
};
