#include "ui/KeyHolds.h"

#include "platform/KeyboardState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <utility>

namespace {

bool isButtonKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}

std::shared_ptr<const platform::KeyboardState> windowSystemKeyboard()
{
#if QT_CONFIG(xcb)
    // Only where the windows are the X server's: another platform may open a display of its own.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
            return std::make_shared<platform::X11KeyboardState>(x11->connection());
#endif
    return nullptr;
}

// The control a key is meant for: a key on its way to a window (the first stop of what the
// window system sends) goes on to the window's focused control.
QWidget* controlFor(QObject* receiver)
{
    if (receiver && !receiver->isWidgetType())
        return QApplication::focusWidget();
    return static_cast<QWidget*>(receiver);
}

bool typesText(QObject* receiver)
{
    const QWidget* control = controlFor(receiver);
    return control && control->testAttribute(Qt::WA_InputMethodEnabled);
}

// A button the key had pushed down comes up without a click.
void letGo(QObject* receiver)
{
    if (auto* button = qobject_cast<QAbstractButton*>(controlFor(receiver)); button && button->isDown())
        button->setDown(false);
}

} // namespace

KeyHolds::KeyHolds(QObject* parent) : QObject(parent), m_state(windowSystemKeyboard())
{
    qApp->installEventFilter(this);
}

KeyHolds& KeyHolds::instance()
{
    static QPointer<KeyHolds> record;
    if (!record)
        record = new KeyHolds(qApp);
    return *record;
}

void KeyHolds::setKeyboardState(std::shared_ptr<const platform::KeyboardState> state)
{
    KeyHolds& record = instance();
    record.m_state = std::move(state);
    record.m_keys.clear();
}

bool KeyHolds::isHeld(int key) const
{
    return m_keys.value(key).held;
}

std::optional<bool> KeyHolds::isDown(const Key& key) const
{
    if (!m_state || !key.scanCode)
        return std::nullopt;
    return m_state->isDown(key.scanCode);
}

void KeyHolds::holdKeysDown()
{
    for (Key& key : m_keys)
        if (!key.held && isDown(key).value_or(false))
            key.held = true;
}

void KeyHolds::takeKeyboard()
{
    for (Key& key : m_keys) {
        const std::optional<bool> down = isDown(key);
        if (!down)
            continue;
        if (*down) {
            key.held = true;
            continue;
        }
        key.lateRepeat.reset();
        if (std::exchange(key.held, false)) {
            key.holdEnded.reset();
            key.letGoElsewhere = true;
        }
    }
}

void KeyHolds::keyPressed(int pressed)
{
    for (auto at = m_keys.begin(); at != m_keys.end(); ++at)
        if (at.key() != pressed)
            at->holdEnded.reset();
}

bool KeyHolds::passOnUnmarked(QObject* receiver, QKeyEvent& event, Key& key)
{
    if (!std::exchange(key.letGoElsewhere, false) || !event.isAutoRepeat() || !receiver)
        return false;
    QKeyEvent tap(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                  event.nativeModifiers(), event.text(), false, event.count(), event.device());
    tap.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(receiver, &tap);
    return true;
}

bool KeyHolds::swallows(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress)
        keyPressed(keyEvent->key());
    if (!isButtonKey(keyEvent->key()))
        return false;
    Key& key = m_keys[keyEvent->key()];
    key.scanCode = keyEvent->nativeScanCode();
    if (key.letGoElsewhere && keyEvent->isAutoRepeat() && type != QEvent::KeyRelease) {
        // The first press after a hold let go elsewhere: a tap, whatever its mark says. Its
        // shortcut check passes; the press itself goes on again unmarked.
        if (type == QEvent::ShortcutOverride)
            return false;
        return passOnUnmarked(receiver, *keyEvent, key);
    }
    if (type == QEvent::KeyPress)
        key.letGoElsewhere = false;
    // A repeat the window system marked as one: the key is held.
    if (keyEvent->isAutoRepeat()) {
        key.held = true;
        key.lateRepeat.reset();
    }
    if (type != QEvent::KeyRelease) {
        // A press of another time than the late repeat's is a press of its own.
        if (key.lateRepeat && *key.lateRepeat != keyEvent->timestamp())
            key.lateRepeat.reset();
        if (!key.held && key.holdEnded) {
            // The first press after a hold: one that finds the key already up is the hold's last
            // repeat passed on late, as is one stamped with the time of the release that ended it.
            const quint64 endedAt = *std::exchange(key.holdEnded, std::nullopt);
            if (!isDown(key).value_or(true) || (endedAt && keyEvent->timestamp() == endedAt))
                key.lateRepeat = keyEvent->timestamp();
        }
        if (!key.held && !key.lateRepeat)
            return false;
        // The screen's shortcuts are not asked (the check is claimed), and the press that
        // follows goes to the focused control, where it is stopped in turn; only a text field
        // still types the repeats a held key makes.
        if (type == QEvent::ShortcutOverride)
            keyEvent->accept();
        else if (keyEvent->isAutoRepeat() && typesText(receiver))
            return false;
        return true;
    }
    if (keyEvent->isAutoRepeat())
        return true;
    // Asked when the release arrives, not when it was sent: down now means the key never came up,
    // and the release was a repeat's, however the events around it were delayed or parted.
    if (isDown(key).value_or(false)) {
        key.held = true;
        key.lateRepeat.reset();
        letGo(receiver);
        return true;
    }
    // The late repeat's own release: it ends no hold, so the next press is a tap of its own.
    if (std::exchange(key.lateRepeat, std::nullopt)) {
        letGo(receiver);
        return true;
    }
    if (!std::exchange(key.held, false))
        return false;
    key.holdEnded = keyEvent->timestamp();
    letGo(receiver);
    return true;
}

bool KeyHolds::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return swallows(watched, event);
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate: {
        if (!watched->isWidgetType())
            return false;
        const auto* widget = static_cast<const QWidget*>(watched);
        const Qt::WindowType kind = widget->windowType();
        if (!widget->isWindow() || (kind != Qt::Window && kind != Qt::Dialog && kind != Qt::Sheet))
            return false;
        if (event->type() == QEvent::WindowActivate)
            takeKeyboard();
        else
            holdKeysDown();
        return false;
    }
    default:
        return false;
    }
}
