/*
 * Builds the strip over a screen and keeps its texts in step with one `NavItem`. The constructor
 * makes every child widget before it calls `retranslate`, which uses them without null checks.
 * `setItem` and a language change both end in `retranslate`, so the texts are looked up in one
 * place. The action widget takes a separate path through `setActions`, and a `QPointer` holds it,
 * so a deletion elsewhere leaves null and not a dangling pointer.
 */
#include "ui/ScreenHeader.h"

#include "common/Localized.h"
#include "ui/AccessiblePlace.h"
#include "ui/CapsuleBadge.h"
#include "ui/IconTile.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

namespace {

CapsuleStyle badgeStyle()
{
    CapsuleStyle style;
    style.foreground = Theme::textSecondary();
    style.fill = Theme::surface();
    style.fillOpacity = 0.8;
    style.border = Theme::stroke();
    style.borderOpacity = 0.6;
    style.borderWidth = 0.6;
    style.font = Theme::font(11, QFont::Medium);
    style.horizontalPadding = 12;
    style.verticalPadding = 6;
    style.spacing = 5;
    return style;
}

} // namespace

ScreenHeader::ScreenHeader(NavItem item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(28, 18, 28, 12);
    row->setSpacing(14);

    // Made without a parent: `addWidget` gives it this header as parent, because `row` is already
    // the header's layout.
    m_tile = new IconTile(icon(item), Theme::accent(), 38);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    m_title = new FitLabel({}, Theme::font(24, QFont::ExtraBold), Theme::textPrimary());
    // A long title takes as many lines as it needs, and a long word shrinks it: never cut.
    m_title->setMaximumLines(std::numeric_limits<int>::max());
    m_title->setShrinksForWords(true);
    m_subtitle = new ThemedLabel({}, Theme::fontCallout(), Theme::textSecondary());
    m_subtitle->setWordWrap(true);
    // Stretch above and below keeps the two lines together when the row is taller.
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    // The only stretch in the row, so spare width goes to the texts and the actions and badge stay
    // at the trailing end.
    row->addLayout(column, 1);

    row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    m_actionSlot = new QHBoxLayout;
    m_actionSlot->setContentsMargins(0, 0, 0, 0);
    m_actionSlot->setSpacing(8);
    row->addLayout(m_actionSlot);
    m_badge = new CapsuleBadge(badgeStyle(), u"lock.shield.fill"_sym, {});
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    retranslate();
}

void ScreenHeader::setItem(NavItem item)
{
    m_item = item;
    m_tile->setSymbol(icon(item));
    retranslate();
}

void ScreenHeader::retranslate()
{
    // Set first, because the place name below is read back from the title label.
    m_title->setText(localized(titleKey(m_item)));
    // The keyboard resting here (an action at work) is heard by the page's title.
    AccessiblePlace::setPlaceName(*this, m_title->text());
    m_subtitle->setText(localized(QStringLiteral("ui.subtitle")));
    m_badge->setContent(u"lock.shield.fill"_sym, localized(QStringLiteral("sidebar.localMode")));
}

void ScreenHeader::setActions(QWidget* actions, QObject* screen)
{
    // Giving the shown widget again must not reach the `delete` below, which would destroy the
    // widget about to be shown.
    if (m_actions == actions)
        return;
    // Deleting the old widget also takes it out of the slot's layout; with nothing shown this
    // deletes null, which does nothing.
    delete m_actions.data();
    m_actions = actions;
    if (!actions)
        return;
    // `setParent` hides a widget, hence the explicit `show` once it is in the layout.
    actions->setParent(this);
    m_actionSlot->addWidget(actions, 0, Qt::AlignVCenter);
    actions->show();
    // `actions` is the connection's context, so the connection ends if the widget is replaced
    // before the screen goes.
    if (screen) {
        // The buttons act on the screen, so they never outlive it.
        connect(screen, &QObject::destroyed, actions, [actions] { actions->deleteLater(); });
    }
}

QString ScreenHeader::title() const { return m_title->text(); }
FitLabel::Lines ScreenHeader::shownTitle() const { return m_title->currentLines(); }
QString ScreenHeader::subtitle() const { return m_subtitle->text(); }
QString ScreenHeader::badgeText() const { return m_badge->text(); }

void ScreenHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ScreenHeader::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    // A translucent band in place of the blurring material.
    p.fillRect(rect(), Theme::surface().resolve(scheme, scheme == ColorScheme::dark ? 0.55 : 0.6));
    // At a height of 60 this fills from 59.5 to 60, one device pixel on a display scaled by 2.
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), Theme::stroke().resolve(scheme, 0.4));
}
