#include "ui/Sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

ReturnKeyGuard::ReturnKeyGuard(QWidget* window, QAbstractButton* defaultButton)
    : QObject(window)
    , m_window(window)
    , m_default(defaultButton)
{
    // On the application, so the key is seen before the focused widget's own handling (a push
    // button clicks on any Return press, repeats included).
    qApp->installEventFilter(this);
}

ReturnKeyGuard::~ReturnKeyGuard()
{
    qApp->removeEventFilter(this);
}

bool ReturnKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && (type == QEvent::WindowDeactivate || type == QEvent::Hide)) {
        // A press seen before the window lost the keyboard does not carry over.
        m_armedKey = 0;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // A window system that misses its own repeat marks (an X server's release and press pair
    // of a held key share one timestamp, and Qt does not always see them as a pair) still
    // gives the repeat away: a press no human could make so soon after the release. Every
    // release in the program counts, so a key held on the screen behind is known here too.
    const bool repeat = key->isAutoRepeat() ||
                        (type == QEvent::KeyPress && key->key() == m_lastReleasedKey && key->timestamp() != 0 &&
                         key->timestamp() >= m_lastReleaseTime && key->timestamp() - m_lastReleaseTime <= kRepeatGapMs);
    if (type == QEvent::KeyRelease) {
        m_lastReleasedKey = key->key();
        m_lastReleaseTime = key->timestamp();
    }
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || (receiver != m_window && !m_window->isAncestorOf(receiver)))
        return false;

    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const bool plain = modifiers == Qt::NoModifier ||
                       (modifiers == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
    if (type == QEvent::KeyPress) {
        // A repeat disarms: holding the key never answers, however it began.
        m_armedKey = plain && !repeat ? key->key() : 0;
    } else if (!repeat) {
        const bool clean = plain && m_armedKey == key->key();
        m_armedKey = 0;
        if (clean)
            activate(receiver);
    }
    // Every Return and Enter in the window is answered here, so no widget acts on one alone.
    return true;
}

void ReturnKeyGuard::activate(QWidget* receiver)
{
    QAbstractButton* target = m_default;
    if (auto* button = qobject_cast<QAbstractButton*>(receiver); button && !button->isCheckable())
        target = button;
    if (target && target->isEnabled() && target->isVisible())
        target->click();
}

Sheet::Sheet(std::function<void()> onClose, QWidget* parent)
    : QDialog(parent)
    , m_onClose(std::move(onClose))
    , m_keys(new ReturnKeyGuard(this))
{
    setWindowModality(Qt::WindowModal);
    setModal(true);
}

Sheet::~Sheet() = default;

void Sheet::setDefaultButton(QAbstractButton* button)
{
    m_keys->setDefaultButton(button);
}

void Sheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QAbstractButton* button = m_keys->defaultButton();
    if (!focusWidget() && button && button->isEnabled() && button->focusPolicy() != Qt::NoFocus)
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
