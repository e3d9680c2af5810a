#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// One part a control draws in itself, as a leaf of assistive technology's tree under the control:
// what every such part answers alike. A part names, places and acts for itself.
class AccessiblePart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessiblePart(QWidget* owner, int index) : m_owner(owner), m_index(index) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    // A part that does nothing now (a bubble of a chart that selects nothing) offers no actions.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && !actionNames().isEmpty()
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QWidget* owner() const { return m_owner.data(); }
    int index() const { return m_index; }

private:
    QPointer<QWidget> m_owner;
    int m_index;
};

// The parts a control draws in itself (a row's tick, a strip's tabs, a chart's bubbles) as
// assistive technology's children of the control: each made once, on first asking, registered
// with the toolkit for as long as the control's own interface lives, and found again by index.
class AccessibleParts {
public:
    using Make = std::function<QAccessibleInterface*(int index)>;

    explicit AccessibleParts(Make make) : m_make(std::move(make)) {}
    ~AccessibleParts();
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;

    // The part at `index` of the `count` there are now; null outside them.
    QAccessibleInterface* at(int index, int count);
    // Where `part` stands among the `count` there are now; -1 when it is none of them.
    int indexOf(const QAccessibleInterface* part, int count) const;

    // Tells assistive technology that the part at `index` of `owner` has the keyboard, while the
    // owner has it. A screen reader goes on with the last focus it is told of, and the toolkit
    // tells of a widget taking the keyboard only once the widget's focus-in handler has run: an
    // owner taking the keyboard tells of its part from a queued call, after the toolkit.
    static void tellFocus(QWidget& owner, int index);
    // Tells assistive technology of `event` (a part's new state), through the same way.
    static void tell(QAccessibleEvent& event);

    // What the telling goes through: the toolkit's bridge to assistive technology while one
    // listens. Replaced where there is no bridge to listen (a test); null puts the bridge back.
    // Returns the one replaced.
    using Teller = void (*)(QAccessibleEvent* event);
    static Teller setTeller(Teller teller);

private:
    Make m_make;
    std::vector<QAccessible::Id> m_ids;
};
