#include "ui/PartedControl.h"

#include "ui/AccessibleParts.h"
#include "ui/ColorScheme.h"
#include "ui/KeyboardAccess.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

bool isSpace(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Space && event.modifiers() == Qt::NoModifier;
}

// One part as assistive technology sees it.
class PartAccessible : public AccessiblePart {
public:
    using AccessiblePart::AccessiblePart;

    bool isValid() const override { return control() && index() < int(control()->parts().size()); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        return t == QAccessible::Name ? part().name : t == QAccessible::Description ? part().description : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = part().rect.toAlignedRect();
        return QRect(control()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return isValid() ? part().role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const PartedControl::Part shown = part();
        state.disabled = !shown.enabled;
        state.focusable = shown.enabled;
        state.focused = control()->hasFocus() && control()->focusedPart() == index();
        state.checkable = shown.role == QAccessible::CheckBox;
        state.checked = shown.checked;
        return state;
    }
    QStringList actionNames() const override
    {
        if (!isValid() || !part().enabled)
            return {};
        return {part().role == QAccessible::CheckBox ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (actionNames().contains(name))
            control()->activatePart(index());
    }

private:
    PartedControl* control() const { return static_cast<PartedControl*>(owner()); }
    PartedControl::Part part() const { return control()->parts()[std::size_t(index())]; }
};

// The control: its own name and description, and one child per part.
class PartedControlAccessible : public QAccessibleWidget {
public:
    explicit PartedControlAccessible(PartedControl* control)
        : QAccessibleWidget(control, QAccessible::Grouping)
        , m_parts([control](int index) { return new PartAccessible(control, index); })
    {
    }

    PartedControl* control() const { return static_cast<PartedControl*>(widget()); }
    int childCount() const override { return int(control()->parts().size()); }
    QAccessibleInterface* child(int index) const override { return m_parts.at(index, childCount()); }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_parts.indexOf(child, childCount()); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPointF at = control()->mapFromGlobal(QPoint(x, y));
        const std::vector<PartedControl::Part> parts = control()->parts();
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].rect.contains(at))
                return child(int(i));
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return control()->hasFocus() && control()->focusedPart() >= 0 ? child(control()->focusedPart()) : nullptr;
    }

private:
    mutable AccessibleParts m_parts;
};

QAccessibleInterface* partedAccessibleFactory(const QString&, QObject* object)
{
    if (auto* control = qobject_cast<PartedControl*>(object))
        return new PartedControlAccessible(control);
    return nullptr;
}

} // namespace

PartedControl::PartedControl(QWidget* parent) : QWidget(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(&partedAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
}

int PartedControl::focusedPart() const
{
    const std::vector<Part> shown = parts();
    if (m_focused >= 0 && m_focused < int(shown.size()) && shown[std::size_t(m_focused)].enabled)
        return m_focused;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i].enabled)
            return int(i);
    return -1;
}

void PartedControl::setFocusedPart(int index)
{
    if (index == m_focused)
        return;
    m_focused = index;
    m_pressedKey = 0;
    update();
    notifyFocus();
}

int PartedControl::step(int from, int direction) const
{
    const std::vector<Part> shown = parts();
    for (int i = from + direction; i >= 0 && i < int(shown.size()); i += direction)
        if (shown[std::size_t(i)].enabled)
            return i;
    return from;
}

void PartedControl::paintFocusRing(QPainter& painter) const
{
    const int focused = focusedPart();
    if (!hasFocus() || focused < 0)
        return;
    const Part part = parts()[std::size_t(focused)];
    // Just outside the part, so the ring never covers what it marks.
    const qreal reach = KeyboardAccess::kRingWidth + 1;
    KeyboardAccess::paintFocusRing(painter, part.rect.adjusted(-reach, -reach, reach, reach), part.ringRadius + reach,
                                   schemeOf(*this));
}

bool PartedControl::event(QEvent* event)
{
    // Return and Space belong to the focused part, ahead of the screen's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((KeyboardAccess::isActivationKey(*key) || isSpace(*key)) && focusedPart() >= 0) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PartedControl::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int current = focusedPart();
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const int forward = (event->key() == Qt::Key_Right) != rtl ? 1 : -1;
        if (current >= 0)
            setFocusedPart(step(current, forward));
        event->accept();
        return;
    }
    if ((KeyboardAccess::isActivationKey(*event) || isSpace(*event)) && current >= 0) {
        if (!event->isAutoRepeat() && !m_pressedKey)
            m_pressedKey = event->key();
        event->accept();
        return;
    }
    if (KeyboardAccess::moveFocusInList(*this, *event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PartedControl::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() && m_pressedKey && event->key() == m_pressedKey) {
        m_pressedKey = 0;
        const int current = focusedPart();
        if (current >= 0)
            activatePart(current);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PartedControl::focusInEvent(QFocusEvent* event)
{
    // Coming back into the control, the focus lands on its first part (its last from behind).
    const std::vector<Part> shown = parts();
    if (event->reason() == Qt::BacktabFocusReason)
        m_focused = step(int(shown.size()), -1);
    else if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_focused = step(-1, 1);
    m_pressedKey = 0;
    QWidget::focusInEvent(event);
    update();
    // After the toolkit has told of the control itself taking the keyboard, so the part the keys
    // act on is what a screen reader goes on with.
    QMetaObject::invokeMethod(this, &PartedControl::notifyFocus, Qt::QueuedConnection);
}

void PartedControl::focusOutEvent(QFocusEvent* event)
{
    m_pressedKey = 0;
    QWidget::focusOutEvent(event);
    update();
}

void PartedControl::notifyFocus()
{
    AccessibleParts::tellFocus(*this, focusedPart());
}
