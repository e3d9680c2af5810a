#include "ui/Sheet.h"

#include "ui/AccessiblePlace.h"
#include "ui/KeyHolds.h"
#include "ui/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

bool isSpaceKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select;
}

bool isButtonKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || isSpaceKey(key);
}

} // namespace

ActivationKeyGuard::ActivationKeyGuard(QWidget* window, QAbstractButton* defaultButton)
    : QObject(window)
    , m_window(window)
    , m_default(defaultButton)
{
    // Any move of the focus between a key's press and its release, wherever it goes and whoever
    // moves it, makes the release one of another control: it answers nothing.
    connect(qApp, &QApplication::focusChanged, this, &ActivationKeyGuard::disarm);
    // On the application, so the key is seen before the focused widget's own handling (a push
    // button clicks on any Return press, repeats included, and on any Space release). Installed
    // after the record of held keys, so this filter sees each key first and asks the record.
    KeyHolds::instance();
    qApp->installEventFilter(this);
    // The opener this window hands the keyboard back to may go while it is up.
    KeyboardAccess::keepFocusThroughDeletion();
}

ActivationKeyGuard::~ActivationKeyGuard()
{
    qApp->removeEventFilter(this);
}

void ActivationKeyGuard::disarm()
{
    m_armedKey = 0;
    m_armedOn = nullptr;
}

bool ActivationKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && (type == QEvent::WindowDeactivate || type == QEvent::Hide)) {
        // A press seen before the window lost the keyboard does not carry over.
        disarm();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isButtonKey(key->key()))
        return false;
    if (KeyHolds::instance().swallows(watched, event)) {
        // A press marked as a repeat that leaves its key unheld was passed on again unmarked as
        // the tap it is, and armed on its way: that stands.
        const bool passedOn = type == QEvent::KeyPress && key->isAutoRepeat() && !KeyHolds::instance().isHeld(key->key());
        if (key->key() == m_armedKey && !passedOn)
            disarm();
        return true;
    }
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || (receiver != m_window && !m_window->isAncestorOf(receiver)))
        return false;
    // Space and Select are a button's keys; any other control keeps them as its own.
    if (isSpaceKey(key->key()) && !qobject_cast<QAbstractButton*>(receiver))
        return false;

    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool plain = modifiers == Qt::NoModifier ||
                       (modifiers == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
    if (type == QEvent::KeyPress) {
        // A repeat disarms: holding the key never answers, however it began.
        m_armedKey = plain && !key->isAutoRepeat() ? key->key() : 0;
        m_armedOn = m_armedKey ? receiver : nullptr;
    } else if (!key->isAutoRepeat()) {
        const bool clean = plain && m_armedKey == key->key() && m_armedOn == receiver;
        disarm();
        // The click may end the window and this guard with it: nothing of either is touched after.
        if (clean)
            act(key->key(), receiver);
    }
    // Every such key in the window is answered here, so no widget acts on one alone.
    return true;
}

void ActivationKeyGuard::act(int key, QWidget* receiver)
{
    if (!receiver)
        return;
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    QAbstractButton* target = nullptr;
    if (isSpaceKey(key))
        target = button;
    else
        target = button && !button->isCheckable() ? button : m_default.data();
    if (target && target->isEnabled() && target->isVisible())
        target->click();
}

bool isDecoratedDialog(Qt::WindowFlags flags)
{
    const Qt::WindowFlags lost = Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::BypassWindowManagerHint;
    return (flags & Qt::WindowType_Mask) == Qt::Dialog && flags.testFlag(Qt::WindowTitleHint) &&
           flags.testFlag(Qt::WindowCloseButtonHint) && !(flags & lost);
}

namespace {

// Keeps a dialog on its anchor's window: see seatOnWindow. A child of the dialog.
class WindowSeat : public QObject {
public:
    WindowSeat(QDialog* dialog, QWidget* anchor)
        : QObject(dialog), m_dialog(dialog), m_anchor(anchor), m_claim(new QTimer(this))
    {
        m_claim->setInterval(kClaimIntervalMs);
        connect(m_claim, &QTimer::timeout, this, &WindowSeat::claimKeyboard);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowSeat::claimKeyboard);
        dialog->installEventFilter(this);
        if (anchor)
            anchor->installEventFilter(this);
        reseat();
    }

    void setAnchor(QWidget* anchor)
    {
        if (m_anchor == anchor)
            return;
        if (m_anchor)
            m_anchor->removeEventFilter(this);
        m_anchor = anchor;
        if (anchor)
            anchor->installEventFilter(this);
        reseat();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_dialog) {
            // Before the dialog's own show handling, so it appears in place rather than jumps.
            if (type == QEvent::Show && !event->spontaneous()) {
                keepKeyboardNearAnchor();
                centre();
                // The window is mapped after this: the first look comes with the timer.
                m_claim->start();
            }
            // A sheet whose content grows or shrinks while up (a search that ends) stays centred;
            // one the person can widen is left where their hand puts it.
            else if (type == QEvent::Resize && m_dialog->isVisible() &&
                     m_dialog->minimumWidth() == m_dialog->maximumWidth())
                centre();
            else if (type == QEvent::Hide && !event->spontaneous())
                m_claim->stop();
        } else if (watched == m_window && m_window != m_anchor.data()) {
            if ((type == QEvent::Move || type == QEvent::Resize) && m_dialog->isVisible())
                centre();
        } else if (watched == m_anchor) {
            if (type == QEvent::ParentChange)
                reseat();
            else if ((type == QEvent::Move || type == QEvent::Resize) && m_anchor == m_window && m_dialog->isVisible())
                centre();
        }
        return false;
    }

private:
    // A modal dialog takes the keyboard from the window system once it is mapped, and takes it
    // back whenever the window it blocks holds it while it is up: a window manager may leave
    // the keyboard on the window a key was released in, after the dialog that key opened has
    // mapped, and then Escape and Tab would go nowhere. The keyboard is never taken from
    // another program, nor from a window this dialog does not block. The timer asks again only
    // while such a window holds it; every other change of the keyboard is signalled.
    void claimKeyboard()
    {
        if (windowItBlocksHasTheKeyboard()) {
            m_dialog->windowHandle()->requestActivate();
            if (!m_claim->isActive())
                m_claim->start();
        } else {
            m_claim->stop();
        }
    }

    bool windowItBlocksHasTheKeyboard() const
    {
        QWindow* own = m_dialog->windowHandle();
        if (!m_dialog->isVisible() || !own || m_dialog->windowModality() == Qt::NonModal)
            return false;
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || focus == own || QGuiApplication::modalWindow() != own)
            return false;
        for (QWindow* behind = own->transientParent(); behind; behind = behind->transientParent())
            if (behind == focus)
                return true;
        return false;
    }

    // The window hands its keyboard back, when the dialog closes, to the control that held it
    // as the dialog opened. A control clicked with the pointer takes no keyboard, so that may be
    // a control far from the dialog's own screen, or none, and then the window picks the first
    // stop of its chain (a sidebar row, where the next key leaves the screen). The keyboard
    // waits on the anchor instead, where no key acts.
    void keepKeyboardNearAnchor()
    {
        if (!m_anchor || !m_window || m_anchor == m_window.data() || !m_anchor->isVisible())
            return;
        QWidget* focused = m_window->focusWidget();
        if (!focused || (focused != m_anchor.data() && !m_anchor->isAncestorOf(focused)))
            KeyboardAccess::restOn(*m_anchor);
    }

    void reseat()
    {
        QWidget* window = m_anchor ? m_anchor->window() : nullptr;
        if (window == m_dialog)
            window = nullptr;
        if (m_window != window) {
            if (m_window && m_window != m_anchor.data())
                m_window->removeEventFilter(this);
            m_window = window;
            if (m_window && m_window != m_anchor.data())
                m_window->installEventFilter(this);
        }
        if (m_dialog->parentWidget() == window && isDecoratedDialog(m_dialog->windowFlags()))
            return;
        // A dialog already up moves with its anchor into the new window: hidden for the change
        // (setParent hides it) and shown again there, centred.
        const bool shown = m_dialog->isVisible();
        m_dialog->setParent(window, seatedDialogFlags());
        if (shown)
            m_dialog->show();
    }

    void centre()
    {
        if (!m_window)
            return;
        // Window and dialog alike measured without their frames: both carry the same title
        // bar, so their centres line up with it too, before the frame's size is even known.
        QRect place(QPoint(0, 0), m_dialog->size());
        place.moveCenter(m_window->geometry().center());
        // Never past the edges of the screen the window is on.
        if (const QScreen* screen = m_window->screen()) {
            const QRect room = screen->availableGeometry();
            if (place.right() > room.right())
                place.moveRight(room.right());
            if (place.bottom() > room.bottom())
                place.moveBottom(room.bottom());
            if (place.left() < room.left())
                place.moveLeft(room.left());
            if (place.top() < room.top())
                place.moveTop(room.top());
        }
        const QPoint offset = m_dialog->geometry().topLeft() - m_dialog->pos();   // the frame's own part
        m_dialog->move(place.topLeft() - offset);
    }

    // How often the dialog asks for the keyboard while the window behind it holds it.
    static constexpr int kClaimIntervalMs = 100;

    QDialog* m_dialog;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_window;
    QTimer* m_claim;
};

} // namespace

Qt::WindowFlags seatedDialogFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void seatOnWindow(QDialog* dialog, QWidget* anchor)
{
    if (!dialog)
        return;
    for (QObject* child : dialog->children()) {
        if (auto* seat = dynamic_cast<WindowSeat*>(child)) {
            seat->setAnchor(anchor);
            return;
        }
    }
    new WindowSeat(dialog, anchor);
}

void deleteChildWidgets(QWidget* parent)
{
    QList<QPointer<QWidget>> children;
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        children.append(child);
    for (const QPointer<QWidget>& child : children)
        delete child.data();
}

Sheet::Sheet(std::function<void()> onClose, QWidget* parent)
    : QDialog(nullptr)
    , m_onClose(std::move(onClose))
    , m_keys(new ActivationKeyGuard(this))
{
    seatOnWindow(this, parent);
    AccessiblePlace::install();
    setWindowModality(Qt::WindowModal);
    setModal(true);
    // The sheet's first focus comes from outside it (the window behind, or none); a move from
    // one of its controls to another is the person's choice, which focusDefaultButton keeps.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && now && isAncestorOf(old) && isAncestorOf(now))
            m_focusMoved = true;
    });
}

Sheet::~Sheet() = default;

void Sheet::setHeading(const QString& heading)
{
    setAccessibleName(heading);
}

void Sheet::setDefaultButton(QAbstractButton* button)
{
    m_keys->setDefaultButton(button);
}

namespace {

bool takesFocus(const QAbstractButton* button)
{
    return button && button->isEnabled() && button->focusPolicy() != Qt::NoFocus;
}

} // namespace

void Sheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_focusMoved = false;
    QAbstractButton* button = m_keys->defaultButton();
    if (!focusWidget() && takesFocus(button))
        button->setFocus(Qt::OtherFocusReason);
}

void Sheet::focusDefaultButton()
{
    QAbstractButton* button = m_keys->defaultButton();
    if (isVisible() && !m_focusMoved && takesFocus(button))
        button->setFocus(Qt::OtherFocusReason);
}

void Sheet::reject()
{
    // Escape and the window's close button land here: the owner decides what closing means.
    if (m_onClose)
        m_onClose();
}

void Sheet::closeEvent(QCloseEvent* event)
{
    // The owner's own close() ends the sheet; only the user's is turned into a request.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    reject();
}
