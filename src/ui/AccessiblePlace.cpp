#include "ui/AccessiblePlace.h"

#include "ui/SectionTitle.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

const char* const kRole = "accessiblePlaceRole";
const char* const kPlaceName = "accessiblePlaceName";
const char* const kRested = "accessiblePlaceRested";

// The keyboard is here, or was: a screen reader asks for the name after the focus event, by which
// time the program may have moved the keyboard on again.
bool heldKeyboard(const QWidget& widget)
{
    return widget.window()->focusWidget() == &widget || widget.property(kRested).toBool();
}

void announceName(QWidget& widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent renamed(&widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

// A container of the kit's screens: nothing of its own to say but the name it is given, or, once
// the keyboard has rested on it, the name of the place around it.
class PlaceAccessible : public QAccessibleWidget {
public:
    explicit PlaceAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && heldKeyboard(*widget()))
            return AccessiblePlace::nameAround(*widget());
        return QAccessibleWidget::text(t);
    }

    QAccessible::Role role() const override
    {
        if (const QVariant given = widget()->property(kRole); given.isValid())
            return QAccessible::Role(given.toInt());
        if (!widget()->isWindow() && !widget()->accessibleName().isEmpty())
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

// The direct children of `container` in the order its layout lays them out, those of the
// layouts inside it included; children outside any layout follow in the order they were made.
std::vector<const QWidget*> laidOut(const QWidget& container)
{
    std::vector<const QWidget*> order;
    const auto walk = [&](const auto& self, const QLayout* layout) -> void {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (const QWidget* child = item->widget(); child && child->parentWidget() == &container)
                order.push_back(child);
            else if (item->layout())
                self(self, item->layout());
        }
    };
    walk(walk, container.layout());
    for (const QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::find(order.begin(), order.end(), child) == order.end())
            order.push_back(child);
    return order;
}

// The section title of `container` that `from` (one of its children) lies under: the last one laid
// out before it. A title heads what follows it, up to the next: a child above every title of its
// container (a header card above the first section) is in none of them. With no child, the
// container itself: a title only when it heads the container, shown first.
const SectionTitle* titleOver(const QWidget& container, const QWidget* from)
{
    const SectionTitle* over = nullptr;
    for (const QWidget* child : laidOut(container)) {
        if (child == from)
            return over;
        if (child->isHidden())
            continue;
        const auto* title = qobject_cast<const SectionTitle*>(child);
        if (title && title->text().trimmed().isEmpty())
            continue;
        if (!from)
            return title;
        if (title)
            over = title;
    }
    return nullptr;
}

} // namespace

namespace AccessiblePlace {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&placeFactory);
        // A container the keyboard rests on takes no Tab: it is marked as a place as it takes it,
        // before the focus is announced, and a screen reader that keeps the names it read is told
        // this one's.
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            if (!now || (now->focusPolicy() & Qt::TabFocus) == Qt::TabFocus || now->property(kRested).toBool())
                return;
            now->setProperty(kRested, true);
            announceName(*now);
        });
        return true;
    }();
    Q_UNUSED(installed);
}

void setRole(QWidget& container, QAccessible::Role role)
{
    install();
    container.setProperty(kRole, int(role));
}

void setPlaceName(QWidget& container, const QString& name)
{
    install();
    if (container.property(kPlaceName).toString() == name)
        return;
    container.setProperty(kPlaceName, name);
    announceName(container);
}

QString nameAround(const QWidget& widget)
{
    const QWidget* from = nullptr;
    for (const QWidget* place = &widget; place; from = place, place = place->isWindow() ? nullptr : place->parentWidget()) {
        if (const QString name = place->accessibleName().trimmed(); !name.isEmpty())
            return name;
        if (const QString name = place->property(kPlaceName).toString().trimmed(); !name.isEmpty())
            return name;
        if (const SectionTitle* title = titleOver(*place, from))
            return title->text();
    }
    return {};
}

} // namespace AccessiblePlace
