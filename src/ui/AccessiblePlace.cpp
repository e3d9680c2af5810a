#include "ui/AccessiblePlace.h"

#include "ui/SectionTitle.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kRole = "accessiblePlaceRole";

bool holdsKeyboard(const QWidget& widget)
{
    return widget.window()->focusWidget() == &widget;
}

// A container of the kit's screens: nothing of its own to say but the name it is given, or, while
// it holds the keyboard, the name of the place around it.
class PlaceAccessible : public QAccessibleWidget {
public:
    explicit PlaceAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && holdsKeyboard(*widget()))
            return AccessiblePlace::nameAround(*widget());
        return QAccessibleWidget::text(t);
    }

    QAccessible::Role role() const override
    {
        if (const QVariant given = widget()->property(kRole); given.isValid())
            return QAccessible::Role(given.toInt());
        if (!widget()->isWindow() && (!widget()->accessibleName().isEmpty() || holdsKeyboard(*widget())))
            return QAccessible::Grouping;
        return QAccessibleWidget::role();
    }
};

QAccessibleInterface* placeFactory(const QString& className, QObject* object)
{
    // Met only once no more derived class of the widget has an interface of its own.
    if (object && object->isWidgetType()
        && (className == QLatin1String("QWidget") || className == QLatin1String("QFrame")))
        return new PlaceAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

namespace AccessiblePlace {

void install()
{
    static const bool installed = (QAccessible::installFactory(&placeFactory), true);
    Q_UNUSED(installed);
}

void setRole(QWidget& container, QAccessible::Role role)
{
    install();
    container.setProperty(kRole, int(role));
}

QString nameAround(const QWidget& widget)
{
    for (const QWidget* place = &widget; place; place = place->isWindow() ? nullptr : place->parentWidget()) {
        if (const QString name = place->accessibleName().trimmed(); !name.isEmpty())
            return name;
        const auto titles = place->findChildren<SectionTitle*>(Qt::FindDirectChildrenOnly);
        for (const SectionTitle* title : titles) {
            if (!title->isHidden() && !title->text().trimmed().isEmpty())
                return title->text();
        }
    }
    return {};
}

} // namespace AccessiblePlace
