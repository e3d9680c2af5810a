#include "ui/PartedControl.h"

#include "ui/ColorScheme.h"
#include "ui/KeyboardAccess.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {

bool isSpace(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Space && event.modifiers() == Qt::NoModifier;
}

// One part as assistive technology sees it.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(PartedControl* control, int index) : m_control(control), m_index(index) {}

    bool isValid() const override { return m_control && m_index < int(m_control->parts().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_control.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        return t == QAccessible::Name ? part().name : t == QAccessible::Description ? part().description : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = part().rect.toAlignedRect();
        return QRect(m_control->mapToGlobal(local.topLeft()), local.size());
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
        state.focused = m_control->hasFocus() && m_control->focusedPart() == m_index;
        state.checkable = shown.role == QAccessible::CheckBox;
        state.checked = shown.checked;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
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
            m_control->activatePart(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PartedControl::Part part() const { return m_control->parts()[std::size_t(m_index)]; }

    QPointer<PartedControl> m_control;
    int m_index;
};

// The control: its own name and description, and one child per part.
class PartedControlAccessible : public QAccessibleWidget {
public:
    explicit PartedControlAccessible(PartedControl* control) : QAccessibleWidget(control, QAccessible::Grouping) {}
    ~PartedControlAccessible() override
    {
        for (QAccessible::Id id : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }

    PartedControl* control() const { return static_cast<PartedControl*>(widget()); }
    int childCount() const override { return int(control()->parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(m_children.size()) <= index)
            m_children.push_back(QAccessible::registerAccessibleInterface(
                new PartAccessible(control(), int(m_children.size()))));
        return QAccessible::accessibleInterface(m_children[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (QAccessible::accessibleInterface(m_children[i]) == child)
                return int(i);
        return -1;
    }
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
    mutable std::vector<QAccessible::Id> m_children;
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
    notifyFocus();
}

void PartedControl::focusOutEvent(QFocusEvent* event)
{
    m_pressedKey = 0;
    QWidget::focusOutEvent(event);
    update();
}

void PartedControl::notifyFocus()
{
    if (!QAccessible::isActive() || !hasFocus() || focusedPart() < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(focusedPart());
    QAccessible::updateAccessibility(&event);
}
