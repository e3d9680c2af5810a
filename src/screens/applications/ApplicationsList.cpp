/*
 * Backs the list of installed applications with a row model, and draws and operates each row
 * through a delegate. The model owns the apps and finds them by row or id; the delegate fetches
 * the app from it at each event and asks the view model whether it is running or may be
 * uninstalled. Painting, clicks, tooltips and keys share one geometry function, so a hit test
 * lands where the button was drawn. Clicks and keys end in the same press step, which only emits a
 * signal with the app's id; nothing is removed here.
 */
#include "screens/applications/ApplicationsList.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/applications/AppIcons.h"
#include "screens/applications/ApplicationsViewModel.h"
#include "ui/CapsuleBadge.h"
#include "ui/ColorScheme.h"
#include "ui/CountingFigure.h"
#include "ui/DisplayText.h"
#include "ui/IconTile.h"
#include "ui/TextBlock.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// ---- the model ----

void AppListModel::setApps(std::vector<InstalledApp> apps)
{
    // The sizes are compared first because this form of std::equal reads as many elements from
    // m_apps as the new list has, and would run past the end of a shorter one.
    const bool sameRows = apps.size() == m_apps.size()
        && std::equal(apps.begin(), apps.end(), m_apps.begin(),
                      [](const InstalledApp& a, const InstalledApp& b) { return a.id == b.id; });
    // Without a reset the view keeps its current row, selection and scroll position while sizes,
    // dates or names change under the same ids.
    if (sameRows) {
        m_apps = std::move(apps);
        repaintAll();
        return;
    }
    beginResetModel();
    m_apps = std::move(apps);
    endResetModel();
}

// The pointer leads into m_apps, so it holds only until the next setApps. A row out of range, such
// as the -1 of an invalid index, gives null, which callers take as "no app".
const InstalledApp* AppListModel::app(int row) const
{
    if (row < 0 || std::size_t(row) >= m_apps.size())
        return nullptr;
    return &m_apps[std::size_t(row)];
}

// A linear search; if two apps shared an id, the first row would win.
int AppListModel::rowOf(const QString& id) const
{
    for (std::size_t i = 0; i < m_apps.size(); ++i)
        if (m_apps[i].id == id)
            return int(i);
    return -1;
}

void AppListModel::repaintAll()
{
    // An empty list has no last row to name in the signal, so nothing is emitted.
    if (!m_apps.empty())
        emit dataChanged(index(0), index(int(m_apps.size()) - 1));
}

int AppListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_apps.size());
}

QVariant AppListModel::data(const QModelIndex& index, int role) const
{
    const InstalledApp* shown = app(index.row());
    if (!shown)
        return {};
    switch (role) {
    case IdRole:
        return shown->id;
    case Qt::DisplayRole:
    // The accessible name is the cleaned display name, the same text the row paints before
    // eliding.
    case Qt::AccessibleTextRole:
        return safeDisplayText(shown->name);
    case Qt::AccessibleDescriptionRole:
        // What Return on the row does.
        return AppRowDelegate::buttonText(*shown);
    default:
        return {};
    }
}

// ---- the row ----

namespace {

constexpr qreal kIcon = 40;
constexpr qreal kSideX = 8;
constexpr qreal kTrailingColumn = 160;
constexpr qreal kButtonHeight = 28;
constexpr qreal kLineGap = 2;      // between a line and the one under it
constexpr qreal kRowPadding = 8;   // above and below the taller column

QFont buttonFont()
{
    return Theme::font(13, QFont::Medium);
}

CapsuleStyle badgeStyle(const ThemeColor& color)
{
    CapsuleStyle style;
    style.foreground = color;
    style.fill = color;
    style.fillOpacity = 0.14;
    style.font = Theme::fontCaption();
    style.horizontalPadding = 6;
    style.verticalPadding = 2;
    return style;
}

// Reflects a rectangle about the row's vertical centre line, keeping its size. In a row from 0 to
// 600, an icon at 8 to 48 moves to 552 to 592, as 0 + 600 - 48 = 552.
QRectF mirrored(const QRectF& rect, const QRectF& row, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return rect;
    return QRectF(row.left() + row.right() - rect.right(), rect.top(), rect.width(), rect.height());
}

} // namespace

AppRowDelegate::AppRowDelegate(const ApplicationsViewModel& model, AppIcons& icons, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_icons(icons)
{
}

// Measured afresh at each call, so the width follows the current label texts. The 28 leaves 14 on
// each side of the wider label, and rounding up keeps a fraction of a pixel from being lost.
qreal AppRowDelegate::buttonWidth()
{
    const QFontMetricsF metrics(buttonFont());
    const qreal widest = std::max(metrics.horizontalAdvance(localized(QStringLiteral("apps.uninstall"))),
                                  metrics.horizontalAdvance(localized(QStringLiteral("apps.howToRemove"))));
    return std::ceil(widest + 28);
}

QString AppRowDelegate::buttonText(const InstalledApp& app)
{
    return localized(app.isUserRemovable ? QStringLiteral("apps.uninstall") : QStringLiteral("apps.howToRemove"));
}

QString AppRowDelegate::badgeText(const InstalledApp& app) const
{
    // System is tested first, so a system app that is running still shows only the System badge.
    if (app.isSystem)
        return localized(QStringLiteral("apps.systemTag"));
    if (m_model.isRunning(app))
        return localized(QStringLiteral("apps.runningTag"));
    return {};
}

QString AppRowDelegate::dateText(const InstalledApp& app) const
{
    // Without a recorded last use the line falls back to the install date, under a different
    // label.
    if (!app.lastUsedDate)
        return localizedFormat(QStringLiteral("apps.installed"), {formatDate(app.installDate)});
    return localizedFormat(QStringLiteral("apps.lastUsed"), {formatDate(app.lastUsedDate)});
}

qreal AppRowDelegate::figuresWidth(const InstalledApp& app) const
{
    // The size is measured with the tabular figures it is drawn in, which can be wider than the
    // plain text.
    return std::ceil(std::max(TabularFigures::width(Theme::fontBody(), formatBytes(app.sizeBytes)),
                              QFontMetricsF(Theme::fontCaption()).horizontalAdvance(dateText(app))));
}

// Lays the row out left to right, narrowing `left` and `right` as parts are placed, then mirrors
// everything at the end. The button is placed before `figuresWidth` is used, so callers that need
// only the button may leave that argument out; the name, version, size and date rectangles do
// depend on it.
AppRowDelegate::Geometry AppRowDelegate::geometry(const QRectF& row, qreal buttonWidth, Qt::LayoutDirection direction,
                                                  qreal figuresWidth)
{
    Geometry g;
    const qreal midY = row.center().y();
    qreal left = row.left() + kSideX;
    qreal right = row.right() - kSideX;
    g.icon = QRectF(left, midY - kIcon / 2, kIcon, kIcon);
    left += kIcon + 12;
    g.button = QRectF(right - buttonWidth, midY - kButtonHeight / 2, buttonWidth, kButtonHeight);
    right -= buttonWidth + 12;
    // With a row of 600 and a button of 120, `left` is 60 and `right` 460, leaving 392 after the
    // gap of 8. The column is then 160 wide, and figures needing 250 get 196, half of the 392, so
    // the name keeps at least as much room. In a very narrow row the inner maximum stops the width
    // from going negative.
    const qreal trailing = std::min(std::max(kTrailingColumn, figuresWidth), std::max<qreal>(0, right - left - 8) / 2);
    // Each column's two lines as tall as their fonts, the pair centred on the row.
    const qreal sizeHeight = QFontMetricsF(Theme::fontBody()).height();
    const qreal dateHeight = QFontMetricsF(Theme::fontCaption()).height();
    const qreal sizeTop = midY - (sizeHeight + kLineGap + dateHeight) / 2;
    g.size = QRectF(right - trailing, sizeTop, trailing, sizeHeight);
    g.date = QRectF(right - trailing, sizeTop + sizeHeight + kLineGap, trailing, dateHeight);
    right -= trailing + 8;
    const qreal nameHeight = QFontMetricsF(Theme::fontHeadline()).height();
    const qreal versionHeight = QFontMetricsF(Theme::fontCallout()).height();
    const qreal nameTop = midY - (nameHeight + kLineGap + versionHeight) / 2;
    g.name = QRectF(left, nameTop, std::max<qreal>(0, right - left), nameHeight);
    g.badge = QRectF();   // placed after the name when painted
    g.version = QRectF(left, nameTop + nameHeight + kLineGap, std::max<qreal>(0, right - left), versionHeight);
    // The badge is left out, being empty here; paint places it on the proper side itself.
    for (QRectF* rect : {&g.icon, &g.name, &g.version, &g.size, &g.date, &g.button})
        *rect = mirrored(*rect, row, direction);
    return g;
}

int AppRowDelegate::rowHeight()
{
    // The heights come from the fonts alone and not from the app, so all rows are equally tall.
    // The tallest of the two text columns and the icon decides.
    const qreal names = TextBlock::height({Theme::fontHeadline(), Theme::fontCallout()}, kLineGap);
    const qreal figures = TextBlock::height({Theme::fontBody(), Theme::fontCaption()}, kLineGap);
    return TextBlock::rowHeight(std::max({names, figures, kIcon}), kRowPadding, kMinimumRowHeight);
}

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight());
}

void AppRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* list = qobject_cast<const AppListModel*>(index.model());
    const InstalledApp* app = list ? list->app(index.row()) : nullptr;
    // Returns before painter->save(), so the save and restore below stay paired.
    if (!app)
        return;
    const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const QRectF row = QRectF(option.rect);
    const Geometry g = geometry(row, buttonWidth(), direction, figuresWidth(*app));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::textPrimary().resolve(scheme, 0.04));
        painter->drawRoundedRect(row.adjusted(0, 1, 0, -1), 10, 10);
    }

    // The icon, or a tile in its place.
    const QIcon icon = m_icons.icon(app->iconName);
    if (!icon.isNull())
        icon.paint(painter, g.icon.toRect());
    else
        IconTile::paint(*painter, g.icon, QStringLiteral("app.fill"), Theme::accent().resolve(scheme), std::nullopt,
                        direction);

    // The name, then at most one badge after it.
    const QString badge = badgeText(*app);
    // Chosen by isSystem, the same test that badgeText makes first, so colour and label agree.
    // Without a badge the style goes unused.
    const CapsuleStyle style = badgeStyle(app->isSystem ? Theme::textSecondary() : Theme::warning());
    const QSizeF badgeSize = badge.isEmpty() ? QSizeF() : capsuleSize(style, {}, badge);
    const QFont nameFont = Theme::fontHeadline();
    const QFontMetricsF nameMetrics(nameFont);
    // The badge and its gap of 8 are taken off before the name is elided, so a long name shrinks
    // and the badge stays whole. With 232 for the name and a badge 60 wide, the name gets 164.
    const qreal nameRoom = std::max<qreal>(0, g.name.width() - (badge.isEmpty() ? 0 : badgeSize.width() + 8));
    const QString name = nameMetrics.elidedText(safeDisplayText(app->name), Qt::ElideMiddle, nameRoom);
    const qreal nameWidth = std::min(nameRoom, nameMetrics.horizontalAdvance(name));
    painter->setFont(nameFont);
    painter->setPen(Theme::textPrimary().resolve(scheme));
    // The rectangle is cut to the width of the drawn text, not the whole column, because the badge
    // is placed from its edge. In right-to-left rows the text hugs the right end and the badge
    // goes to its left.
    const QRectF nameRect = rtl ? QRectF(g.name.right() - nameWidth, g.name.top(), nameWidth, g.name.height())
                                : QRectF(g.name.left(), g.name.top(), nameWidth, g.name.height());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, name);
    if (!badge.isEmpty()) {
        const qreal x = rtl ? nameRect.left() - 8 - badgeSize.width() : nameRect.right() + 8;
        paintCapsule(*painter, QRectF(QPointF(x, g.name.center().y() - badgeSize.height() / 2), badgeSize), style, {},
                     badge, scheme, direction);
    }

    painter->setFont(Theme::fontCallout());
    painter->setPen(Theme::textSecondary().resolve(scheme));
    // The version comes from the app's own data, so it is cleaned and capped before it enters the
    // localized sentence, then elided to its column.
    const QString version = localizedFormat(QStringLiteral("apps.version"), {safeDisplayText(app->version, 64)});
    painter->drawText(g.version, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                      QFontMetricsF(Theme::fontCallout()).elidedText(version, Qt::ElideRight, g.version.width()));

    // Size over the last use, at the trailing edge of their column; the size's digits each in a
    // slot of one width, so sizes line up down the list in every language's digits.
    painter->setFont(Theme::fontBody());
    painter->setPen(Theme::textPrimary().resolve(scheme));
    const QString size = formatBytes(app->sizeBytes);
    // When the tabular drawing reports that it did not draw the text, the size is drawn as
    // ordinary text in the same place.
    if (!TabularFigures::draw(*painter, g.size, Qt::AlignVCenter | Qt::AlignTrailing, size))
        painter->drawText(g.size, Qt::AlignVCenter | Qt::AlignTrailing | Qt::TextSingleLine, size);
    painter->setFont(Theme::fontCaption());
    // The age is judged against the view model's clock, not the system time at the moment of
    // painting.
    painter->setPen((ApplicationsViewModel::isLongUnused(*app, m_model.now()) ? Theme::warning() : Theme::textSecondary())
                        .resolve(scheme));
    painter->drawText(g.date, Qt::AlignVCenter | Qt::AlignTrailing | Qt::TextSingleLine,
                      QFontMetricsF(Theme::fontCaption()).elidedText(dateText(*app), Qt::ElideRight, g.date.width()));

    // The button: a bordered capsule, danger for Uninstall, secondary for How to remove.
    const bool removable = app->isUserRemovable;
    // How to remove only asks for instructions, so it stays enabled whatever the view model says
    // about uninstalling.
    const bool enabled = !removable || m_model.canUninstall(*app);
    const ThemeColor& tint = removable ? Theme::danger() : Theme::accent();
    painter->setOpacity(enabled ? 1.0 : 0.45);
    painter->setPen(QPen(tint.resolve(scheme, 0.7), 1));
    painter->setBrush(tint.resolve(scheme, 0.08));
    // The half-pixel inset centres the 1-pixel border on pixels, keeping it sharp and inside the
    // button's rectangle.
    painter->drawRoundedRect(g.button.adjusted(0.5, 0.5, -0.5, -0.5), g.button.height() / 2, g.button.height() / 2);
    painter->setFont(buttonFont());
    painter->setPen(tint.resolve(scheme));
    painter->drawText(g.button, Qt::AlignCenter | Qt::TextSingleLine, buttonText(*app));
    // Full opacity returns before the focus ring, so the ring is not dimmed along with a disabled
    // button.
    painter->setOpacity(1.0);
    if (option.state & QStyle::State_HasFocus)
        KeyboardAccess::paintFocusRing(*painter, g.button.adjusted(-3, -3, 3, 3), g.button.height() / 2 + 3, scheme);
    painter->restore();
}

bool AppRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Only the release of the left button acts; other events keep the base class's handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* list = qobject_cast<const AppListModel*>(model);
    const InstalledApp* app = list ? list->app(index.row()) : nullptr;
    if (!app || mouse->button() != Qt::LeftButton)
        return false;
    // `figuresWidth` is left out because the button's rectangle does not depend on it.
    const Geometry g = geometry(QRectF(option.rect), buttonWidth(), option.direction);
    // A release elsewhere on the row is reported as unhandled.
    if (!g.button.contains(mouse->position()))
        return false;
    pressButton(*app, g.button);
    return true;
}

// The shared end of a click and a key stroke. The view model is asked again here, so a button
// painted as dimmed does nothing when pressed. The rectangle is rounded outward to whole pixels
// and goes only with How to remove.
void AppRowDelegate::pressButton(const InstalledApp& app, const QRectF& button)
{
    if (!app.isUserRemovable)
        emit howToRemoveClicked(app.id, button.toAlignedRect());
    else if (m_model.canUninstall(app))
        emit uninstallClicked(app.id);
}

void AppRowDelegate::handleKeysOf(QAbstractItemView& view)
{
    // Looks the app up anew at each call instead of keeping a pointer, since the list may be
    // replaced between key press and release.
    const auto currentApp = [&view]() -> const InstalledApp* {
        const QModelIndex current = view.currentIndex();
        const auto* list = qobject_cast<const AppListModel*>(view.model());
        return list && current.isValid() ? list->app(current.row()) : nullptr;
    };
    // The row's button is pressed on a clean stroke on the same application, as a button would be.
    KeyboardAccess::actOnRelease(
        view,
        [currentApp](const QKeyEvent& key) -> std::optional<QVariant> {
            const InstalledApp* app = currentApp();
            // An empty result means the key is not for the button, such as an arrow key, or that
            // there is no current row.
            if (!app || !KeyboardAccess::isPressKey(key))
                return std::nullopt;
            // The id identifies the stroke's target: a row number could stand for another app
            // after a reset.
            return QVariant(app->id);
        },
        [delegate = QPointer<AppRowDelegate>(this), &view, currentApp](const QVariant&) {
            const InstalledApp* app = currentApp();
            if (!app || !delegate)
                return;
            // The current row may be scrolled out of sight; it is brought into view before its
            // rectangle is read, so the signal carries the button's visible place.
            view.scrollTo(view.currentIndex());
            const Geometry g =
                geometry(QRectF(view.visualRect(view.currentIndex())), delegate->buttonWidth(), view.layoutDirection());
            delegate->pressButton(*app, g.button);
        });
}

bool AppRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const auto* list = qobject_cast<const AppListModel*>(index.model());
    const InstalledApp* app = list ? list->app(index.row()) : nullptr;
    if (!app || !event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Unlike the click, this needs `figuresWidth`: the name's rectangle ends where the figures'
    // column begins, and must match what was painted.
    const Geometry g = geometry(QRectF(option.rect), buttonWidth(), option.direction, figuresWidth(*app));
    QString tip;
    // Asks isRunning and not canUninstall, so a button dimmed for another reason does not tell the
    // user to quit the app.
    if (g.button.contains(event->pos()) && app->isUserRemovable && m_model.isRunning(*app))
        tip = localized(QStringLiteral("apps.quitBeforeUninstall"));
    else if (g.name.contains(event->pos()))
        tip = plainToolTip(app->name);
    // A tip left from another part of the row is hidden, and the event still counts as handled, so
    // the base class shows nothing instead.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}
