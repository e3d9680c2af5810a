/*
 * Draws removable items as rows and answers the mouse and the keyboard on them. Measuring,
 * painting, clicks and tooltips share one set of font measures and one geometry, so what is drawn,
 * what was reserved for it and what reacts stay in step. Ticks are changed through the model's
 * setData, and the reveal button hands the item to the reveal service. Within the current row the
 * keyboard has two stops, the tick and the reveal button; m_revealFocused remembers when it rests
 * on the second.
 */
#include "ui/CleanableItemRow.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CheckBox.h"
#include "ui/CleanableItemModel.h"
#include "ui/DisplayText.h"
#include "ui/FitLabel.h"
#include "ui/KeyboardAccess.h"
#include "ui/RevealService.h"
#include "ui/SafetyBadge.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

#include <array>
#include <cmath>
#include <limits>

namespace {

// These measures are added up twice, in nameBlockWidth with the trailing widths and in geometry. A
// new column or gap has to go into both, or the text wraps to another width than the one its
// height was reckoned for.
constexpr qreal kSpacing = 12;
constexpr qreal kVerticalPadding = 4;
constexpr qreal kCheckbox = 16;
constexpr qreal kIcon = 16;
constexpr qreal kSizeBlockWidth = 120;
constexpr qreal kReveal = 22;
constexpr qreal kMinSpacer = 8;

QFont nameFont() { return Theme::fontCallout(); }
QFont smallFont() { return Theme::font(10); }
QFont sizeFont()
{
    QFont font = Theme::fontCallout();
    return font;
}

// What measuring a row needs from its fonts, taken once per application font: building font
// metrics for every row made opening a list of thousands of items slow. The row's fonts are the
// application font (the language's family) at fixed sizes, so a change of it measures again.
struct RowMetrics {
    QFont applicationFont;
    qreal nameHeight = 0;
    qreal smallHeight = 0;
    qreal sizeHeight = 0;
    std::array<qreal, 3> trailingWidth{};   // by safety level: size block, badge, reveal button
};

// The result is one shared object, refilled in place when the application font changes. There is
// no locking, so it belongs to the GUI thread.
const RowMetrics& rowMetrics()
{
    static RowMetrics metrics;
    static bool measured = false;
    QFont applicationFont = QGuiApplication::font();
    if (measured && applicationFont == metrics.applicationFont)
        return metrics;
    metrics.nameHeight = QFontMetricsF(nameFont()).height();
    metrics.smallHeight = QFontMetricsF(smallFont()).height();
    metrics.sizeHeight = QFontMetricsF(sizeFont()).height();
    // Indexed by the raw value of the level, so a fourth level needs a larger array; at() throws
    // rather than writing past the end. A badge 60 wide gives 8 + 120 + 12 + 60 + 12 + 22 = 234.
    for (SafetyLevel level : allSafetyLevels())
        metrics.trailingWidth.at(std::size_t(rawValue(level))) =
            kMinSpacer + kSizeBlockWidth + kSpacing + SafetyBadge::sizeFor(level, true).width() + kSpacing + kReveal;
    metrics.applicationFont = std::move(applicationFont);
    measured = true;
    return metrics;
}

// The width left for the name, path and detail. A row of 600 with 234 taken at the trailing side
// leaves 600 - 16 - 12 - 16 - 12 - 234 = 310. The floor of 40 keeps a usable wrapping width when
// the view is very narrow or has no width yet.
qreal nameBlockWidth(qreal rowWidth, SafetyLevel level)
{
    const qreal trailing = rowMetrics().trailingWidth.at(std::size_t(rawValue(level)));
    return std::max<qreal>(40, rowWidth - kCheckbox - kSpacing - kIcon - kSpacing - trailing);
}

// The detail wrapped into the width, every line of it: the row grows to hold them all.
QStringList detailLines(const QString& detail, qreal width)
{
    return FitLabel::wrap(safeDisplayText(detail, 2048), smallFont(), width, std::numeric_limits<int>::max());
}

// Name and path take one line each, the detail as many as it wraps to. With lines of 15 and 12
// that is 15 + 2 + 12 = 29, and three lines of detail add 2 + 36 to make 67.
qreal nameBlockHeight(const CleanableItem& item, qreal width)
{
    const RowMetrics& metrics = rowMetrics();
    qreal height = metrics.nameHeight + 2 + metrics.smallHeight;
    if (item.detail && !item.detail->isEmpty())
        height += 2 + metrics.smallHeight * qreal(detailLines(*item.detail, width).size());
    return height;
}

// Gives null for an invalid index or a model without this role, so callers test the result before
// using it.
const CleanableItem* itemOf(const QModelIndex& index)
{
    return index.data(CleanableItemModel::ItemRole).value<const CleanableItem*>();
}

} // namespace

// The service is kept by reference and must outlive the delegate.
CleanableItemRow::CleanableItemRow(RevealService& reveal, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_reveal(reveal)
{
}

// The tallest of text block, size block and reveal button sets the height. It is rounded up before
// the padding is added, so the later cast to int cuts nothing off: a block of 66.4 gives 67 + 8 =
// 75.
qreal CleanableItemRow::heightFor(const CleanableItem& item, qreal width)
{
    const qreal block = nameBlockHeight(item, nameBlockWidth(width, item.safety));
    const qreal sizeBlock = rowMetrics().sizeHeight + 2 + rowMetrics().smallHeight;
    return std::ceil(std::max({block, sizeBlock, kReveal})) + 2 * kVerticalPadding;
}

// Lays the row out from left to right first: fixed columns are taken off both edges and the name
// block gets what remains between them. Right-to-left rows are then mirrored as a whole, so the
// arithmetic exists once.
CleanableItemRow::Geometry CleanableItemRow::geometry(const QRectF& row, const CleanableItem& item,
                                                      Qt::LayoutDirection direction)
{
    const QRectF area = row.adjusted(0, kVerticalPadding, 0, -kVerticalPadding);
    const qreal cy = area.center().y();
    Geometry g;
    qreal x = area.left();
    g.checkbox = QRectF(x, cy - kCheckbox / 2, kCheckbox, kCheckbox);
    x += kCheckbox + kSpacing;
    g.icon = QRectF(x, cy - kIcon / 2, kIcon, kIcon);
    x += kIcon + kSpacing;

    // From here on this is the right edge of the space still free, moving left past each column
    // placed.
    qreal right = area.right();
    g.reveal = QRectF(right - kReveal, cy - kReveal / 2, kReveal, kReveal);
    right -= kReveal + kSpacing;
    const QSizeF badge = SafetyBadge::sizeFor(item.safety, true);
    g.badge = QRectF(right - badge.width(), cy - badge.height() / 2, badge.width(), badge.height());
    right -= badge.width() + kSpacing;
    g.sizeBlock = QRectF(right - kSizeBlockWidth, area.top(), kSizeBlockWidth, area.height());
    right -= kSizeBlockWidth + kMinSpacer;

    // A row too narrow for its columns gives a width of zero instead of a negative one.
    const qreal width = std::max<qreal>(0, right - x);
    const qreal blockHeight = nameBlockHeight(item, width);
    // The text is centred, so a short block lines up with the icon and the badge even where
    // another part sets the row's height.
    const qreal top = cy - blockHeight / 2;
    const qreal small = rowMetrics().smallHeight;
    g.name = QRectF(x, top, width, rowMetrics().nameHeight);
    g.path = QRectF(x, g.name.bottom() + 2, width, small);
    // Without a detail the rectangle stays null, which is what paint tests. Otherwise it gets the
    // rest of the block: of 67 with 31 used up to its top, 36 remain for three lines of 12.
    if (item.detail && !item.detail->isEmpty())
        g.detail = QRectF(x, g.path.bottom() + 2, width, blockHeight - (g.path.bottom() + 2 - top));
    // The whole block answers clicks, empty parts included: the full height of the row.
    g.nameBlock = QRectF(x, area.top(), width, area.height());

    if (direction == Qt::RightToLeft) {
        const auto mirror = [&](QRectF& r) {
            // Swaps the distances to the two edges: in a row from 0 to 600, a checkbox at 0 to 16
            // moves to 584 to 600.
            if (!r.isNull())
                r.moveLeft(row.left() + row.right() - r.right());
        };
        for (QRectF* r : {&g.checkbox, &g.icon, &g.nameBlock, &g.name, &g.path, &g.detail, &g.sizeBlock, &g.badge,
                          &g.reveal})
            mirror(*r);
    }
    return g;
}

// The current time is passed in, so the text depends on nothing but the arguments and the
// language.
QString CleanableItemRow::ageText(const CleanableItem& item, const QDateTime& now)
{
    return localizedFormat(QStringLiteral("comp.itemRow.modified"), {formatRelativeDate(item.modifiedDate, now)});
}

QSize CleanableItemRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CleanableItem* item = itemOf(index);
    qreal width = option.rect.width();
    // The height depends on the width through wrapping, and the rectangle in the option need not
    // hold the final width while the view is still measuring. The viewport's width already leaves
    // out a visible scroll bar.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // A row without an item collapses to nothing, in keeping with paint, which draws nothing for
    // it.
    if (!item)
        return QSize(int(width), 0);
    return QSize(int(width), int(heightFor(*item, width)));
}

// Draws everything itself, without the base class. The layout direction is switched several times
// on the way, since names, paths and the size column read differently.
void CleanableItemRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CleanableItem* item = itemOf(index);
    if (!item)
        return;
    const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
    const Qt::LayoutDirection direction = option.direction;
    const Geometry g = geometry(QRectF(option.rect), *item, direction);
    const bool rtl = direction == Qt::RightToLeft;
    // The rectangles are mirrored already, so the alignment is absolute; otherwise the painter's
    // direction would flip it a second time.
    const Qt::Alignment leading = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment trailing = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const bool focused = option.state & QStyle::State_HasFocus;
    // One part of the row shows the focus at a time: the ring leaves the tick while the reveal
    // button has it.
    const bool revealFocused = focused && isRevealFocused(index);
    CheckBox::paintIndicator(*painter, g.checkbox.adjusted(1, 1, -1, -1), item->isSelected, true,
                             focused && !revealFocused, scheme);

    const QColor secondary = Theme::textSecondary().resolve(scheme);
    Symbols::draw(*painter, g.icon, item->isDirectory ? u"folder.fill"_sym : u"doc.fill"_sym, secondary, kIcon, direction);

    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF smallMetrics(smallFont());
    painter->setFont(nameFont());
    painter->setPen(Theme::textPrimary().resolve(scheme));
    // Names and details read in their own direction; only their place follows the layout.
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    painter->drawText(g.name, leading | Qt::AlignVCenter,
                      nameMetrics.elidedText(CleanableItemModel::shownName(*item), Qt::ElideMiddle, g.name.width()));
    painter->setFont(smallFont());
    painter->setPen(secondary);
    // Paths read left to right in every language; they sit at the leading edge.
    painter->setLayoutDirection(Qt::LeftToRight);
    painter->drawText(g.path, leading | Qt::AlignVCenter,
                      smallMetrics.elidedText(safeDisplayPath(item->url), Qt::ElideMiddle, g.path.width()));
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    if (!g.detail.isNull()) {
        qreal y = g.detail.top();
        // Wrapped by the same function and to the same width as in the height calculation, so the
        // lines fill the rectangle exactly.
        for (const QString& line : detailLines(*item->detail, g.detail.width())) {
            painter->drawText(QRectF(g.detail.left(), y, g.detail.width(), smallMetrics.height()),
                              leading | Qt::AlignVCenter, line);
            y += smallMetrics.height();
        }
    }

    painter->setLayoutDirection(direction);
    const QFontMetricsF sizeMetrics(sizeFont());
    // Size and age are centred together as one block of two lines. With heights of 15 and 12 the
    // block is 29, so around a centre of 40 it starts at 25.5.
    const qreal sizeTop = g.sizeBlock.center().y() - (sizeMetrics.height() + 2 + smallMetrics.height()) / 2;
    painter->setFont(sizeFont());
    painter->setPen(Theme::textPrimary().resolve(scheme));
    painter->drawText(QRectF(g.sizeBlock.left(), sizeTop, g.sizeBlock.width(), sizeMetrics.height()),
                      trailing | Qt::AlignVCenter, formatBytes(item->sizeBytes));
    painter->setFont(smallFont());
    painter->setPen(secondary);
    // The column has a fixed width, so a long age in some language is cut at its end instead of
    // running into the badge.
    painter->drawText(QRectF(g.sizeBlock.left(), sizeTop + sizeMetrics.height() + 2, g.sizeBlock.width(),
                             smallMetrics.height()),
                      trailing | Qt::AlignVCenter,
                      smallMetrics.elidedText(ageText(*item, QDateTime::currentDateTime()), Qt::ElideRight,
                                              g.sizeBlock.width()));

    SafetyBadge::paint(*painter, g.badge, item->safety, true, scheme, direction);
    // The view's hover state covers the whole row, so the cursor's position decides whether the
    // button itself is meant.
    const bool revealHovered = (option.state & QStyle::State_MouseOver) && option.widget &&
                               g.reveal.contains(option.widget->mapFromGlobal(QCursor::pos()));
    Symbols::draw(*painter, g.reveal, u"magnifyingglass"_sym,
                  revealHovered || revealFocused ? Theme::accent().resolve(scheme) : secondary, 15, direction);
    if (revealFocused)
        KeyboardAccess::paintFocusRing(*painter, g.reveal, g.reveal.height() / 2, scheme);
    painter->restore();
}

// Returning true tells the view that the event was used. The geometry is worked out afresh from
// the option, so the parts react where they were painted, mirrored rows included.
bool CleanableItemRow::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const CleanableItem* item = itemOf(index);
    if (!item || !model)
        return false;
    // Goes through the model instead of writing to the item, so that views and listeners hear of
    // the change.
    const auto toggle = [&] {
        model->setData(index, item->isSelected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Swallowed where a release acts; the release toggles, so a double click (press,
        // release, double click, release) toggles twice, like two clicks.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Geometry g = geometry(QRectF(option.rect), *item, option.direction);
        const QPointF at = mouse->position();
        return g.checkbox.contains(at) || g.nameBlock.contains(at) || g.reveal.contains(at);
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons are left to the view.
        if (mouse->button() != Qt::LeftButton)
            return false;
        const Geometry g = geometry(QRectF(option.rect), *item, option.direction);
        const QPointF at = mouse->position();
        // The size block, the badge and the gaps between columns are in none of these rectangles,
        // so a click there changes nothing.
        if (g.checkbox.contains(at) || g.nameBlock.contains(at)) {
            toggle();
            return true;
        }
        if (g.reveal.contains(at)) {
            m_reveal.reveal(item->url, const_cast<QWidget*>(option.widget));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Gives each part its own tip: the reveal button its action, the badge the meaning of its level,
// the text the full path that the row may show shortened.
bool CleanableItemRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const CleanableItem* item = itemOf(index);
    if (!item || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Geometry g = geometry(QRectF(option.rect), *item, option.direction);
    QString tip;
    if (g.reveal.contains(event->pos()))
        tip = localized(QStringLiteral("common.showInFinder"));
    else if (g.badge.contains(event->pos()))
        tip = explanation(item->safety);
    else if (g.nameBlock.contains(event->pos()))
        tip = plainToolTip(QString::fromUtf8(item->url.native()));
    // Over a part without a tip, one still showing from a neighbouring part is taken down.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// ---- the keyboard ----

void CleanableItemRow::handleKeysOf(QAbstractItemView& view)
{
    // The filter handles the left and right arrows, which move between the tick and the reveal
    // button; the two actions below handle the keys that press them.
    view.installEventFilter(this);
    // Space on the tick toggles the row, and Space or Return on the reveal button reveals the
    // item, each on a clean stroke on the same row and part, as a button would.
    const auto onReveal = [rows = QPointer<CleanableItemRow>(this), &view] {
        return rows && view.currentIndex().isValid() && rows->isRevealFocused(view.currentIndex());
    };
    KeyboardAccess::actOnRelease(
        view,
        [&view, onReveal](const QKeyEvent& key) -> std::optional<QVariant> {
            const bool space = key.key() == Qt::Key_Space && KeyboardAccess::isPressKey(key);
            if (!view.currentIndex().isValid() || onReveal() || !space)
                return std::nullopt;
            // The row is remembered as a persistent index. Should it vanish between press and
            // release, the index turns invalid, no item is found and nothing happens.
            return QVariant::fromValue(QPersistentModelIndex(view.currentIndex()));
        },
        [&view](const QVariant& pressed) {
            const QModelIndex index = pressed.value<QPersistentModelIndex>();
            if (const CleanableItem* item = itemOf(index))
                view.model()->setData(index, item->isSelected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        });
    KeyboardAccess::actOnRelease(
        view,
        [&view, onReveal](const QKeyEvent& key) -> std::optional<QVariant> {
            if (!onReveal() || !KeyboardAccess::isPressKey(key))
                return std::nullopt;
            // Remembered in the same way, so the item revealed is the one the key went down on.
            return QVariant::fromValue(QPersistentModelIndex(view.currentIndex()));
        },
        [rows = QPointer<CleanableItemRow>(this), &view](const QVariant& pressed) {
            if (const CleanableItem* item = itemOf(pressed.value<QPersistentModelIndex>()); item && rows)
                rows->m_reveal.reveal(item->url, &view);
        });
}

bool CleanableItemRow::isRevealFocused(const QModelIndex& index) const
{
    // An invalid persistent index equals an invalid index, so without the first test "no button
    // focused" would match "no row". Being tied to one row, the mark does not carry over when the
    // current row changes.
    return m_revealFocused.isValid() && m_revealFocused == index;
}

bool CleanableItemRow::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter is for editors; on the view it would take Tab and Return as an editor's.
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    // The base filter still gets the events of editors.
    if (!view)
        return QStyledItemDelegate::eventFilter(watched, event);
    const QModelIndex current = view->currentIndex();
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys can carry the keypad modifier on some platforms, so it does not count as a
    // modifier held down.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && current.isValid() && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        // Forward means towards the trailing edge, where the button stands. In a right-to-left
        // view the left arrow compares false with false and so moves forward.
        const bool forward = (key->key() == Qt::Key_Right) == (view->layoutDirection() == Qt::LeftToRight);
        m_revealFocused = forward ? QPersistentModelIndex(current) : QPersistentModelIndex();
        view->update(current);
        // Taken even when the focus is already at that end, so the view does not use the arrow for
        // its own navigation.
        return true;
    }
    return false;
}
