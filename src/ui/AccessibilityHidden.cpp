/*
 * Keeps a set of class names and installs one accessibility factory that answers for widgets of
 * those classes with an interface that has no role, text or children. A type must be registered
 * before an interface is first asked for, since Qt caches the one it gets.
 */
#include "ui/AccessibilityHidden.h"

#include <QAccessibleWidget>
#include <QSet>

namespace {

class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override
    {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        hidden.offscreen = true;
        hidden.focusable = false;
        return hidden;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Widgets live on the main thread, and so do their constructors and accessibility queries.
QSet<QString>& hiddenTypes()
{
    static QSet<QString> types;
    return types;
}

QAccessibleInterface* hiddenFactory(const QString& className, QObject* object)
{
    // Qt offers the class names from the most derived upwards, so a subclass matches through its
    // registered base. Null passes the question on.
    if (object && object->isWidgetType() && hiddenTypes().contains(className))
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void hideFromAccessibility(const QMetaObject& type)
{
    static const bool factoryInstalled = (QAccessible::installFactory(&hiddenFactory), true);
    Q_UNUSED(factoryInstalled);
    hiddenTypes().insert(QString::fromLatin1(type.className()));
}
