/*
 * Builds the card of one scan group and keeps it in step with the view model, which holds the
 * entries, their ticks and the expanded state. SmartEntryModel looks the group up by id, and
 * SmartEntryRow paints its entries and turns clicks into a toggle with an entry's id. Clicks and
 * Space change the view model; the card shows the result when refresh() reads the group again. The
 * view model is held by reference, so it has to outlive the card and its list.
 */
#include "screens/smartscan/SmartGroupCard.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/CheckBox.h"
#include "ui/CheckListView.h"
#include "ui/ColorScheme.h"
#include "ui/Divider.h"
#include "ui/DisplayText.h"
#include "ui/FixedWidthText.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/SafetyBadge.h"
#include "ui/TextBlock.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVariantAnimation>
#include <QVBoxLayout>

// Lets EntryRole carry the entry through a QVariant to the delegate and the key handler. The
// pointer is borrowed from the group's vector, so it must not be kept across a change of the
// entries.
Q_DECLARE_METATYPE(const SmartEntry*)

namespace {

constexpr qreal kSpacing = 12;
constexpr qreal kCheckbox = 16;
// A fixed width, so the room left for the name does not depend on how long the size text is.
constexpr qreal kSizeWidth = 90;
constexpr qreal kVerticalPadding = 5;

QFont sizeFont() { return Theme::monospaceFont(12); }

// Scroll wheels pass through the list to the screen's scroll area: the list shows every row
// and never scrolls itself.
class FullHeightList : public CheckListView {
public:
    using CheckListView::CheckListView;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// The group's chevron: borderless, with the kit's ring while it has the keyboard.
class ChevronButton : public QPushButton {
public:
    ChevronButton()
    {
        setFlat(true);
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The button paints first so that the ring lies on top of it.
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter p(this);
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 7, schemeOf(*this));
    }
};

} // namespace

// A tint without a case of its own falls through to the accent colour. There is no default label,
// so a compiler that checks enum switches can point out a missing case.
ThemeColor resolveTint(SmartTint tint)
{
    switch (tint) {
    case SmartTint::blue:
        return Theme::info();
    case SmartTint::developer:
        return Theme::tint(CleanGroup::developer);
    case SmartTint::indigo:
        return ThemeColor(u"5E5CE6", u"5856D6");
    case SmartTint::teal:
        return ThemeColor(u"40C8E0", u"30B0C7");
    case SmartTint::gray:
        return ThemeColor(u"98989D", u"8E8E93");
    }
    return Theme::accent();
}

// ---- the entries ----

SmartEntryModel::SmartEntryModel(const SmartScanViewModel& model, QString groupId, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_groupId(std::move(groupId))
{
    // An unknown group id gives an empty list, not an error.
    const SmartGroup* group = m_model.group(m_groupId);
    m_rows = group ? int(group->entries.size()) : 0;
}

int SmartEntryModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_rows;
}

const SmartEntry* SmartEntryModel::entry(int row) const
{
    // The bounds come from the group as it is now, not from m_rows. If the group shrinks from 5
    // entries to 3 before refresh() runs, rows 3 and 4 give null here, and data(), flags() and the
    // delegate treat them as absent.
    const SmartGroup* group = m_model.group(m_groupId);
    if (!group || row < 0 || row >= int(group->entries.size()))
        return nullptr;
    return &group->entries[std::size_t(row)];
}

QVariant SmartEntryModel::data(const QModelIndex& index, int role) const
{
    const SmartEntry* found = entry(index.row());
    if (!found)
        return {};
    switch (role) {
    case EntryRole:
        return QVariant::fromValue(found);
    case IsLastRole:
        return index.row() == m_rows - 1;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return found->name;
    case Qt::CheckStateRole:
        return found->isSelected ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

Qt::ItemFlags SmartEntryModel::flags(const QModelIndex& index) const
{
    // An invalid index has row -1, for which entry() gives null, so it gets no flags.
    return entry(index.row()) ? QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

void SmartEntryModel::refresh()
{
    const SmartGroup* group = m_model.group(m_groupId);
    const int rows = group ? int(group->entries.size()) : 0;
    // Only the number of rows is compared. Going from 5 to 4 resets the list; 5 other entries in
    // place of 5 need just dataChanged, because data() reads the entries live.
    if (rows != m_rows) {
        beginResetModel();
        // The count changes between the begin and end calls, as Qt requires, so that views never
        // see a new row count outside a reset.
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        emit dataChanged(index(0), index(rows - 1));
    }
}

// ---- one row ----

SmartEntryRow::SmartEntryRow(std::function<void(const QUuid&)> toggle, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_toggle(std::move(toggle))
{
}

// Shared by paint() and editorEvent(), so clicks land on what is drawn. In a left-to-right row 600
// wide and 46 high with a badge 60 wide, the checkbox spans x 0 to 16, the badge starts at 540,
// the size at 540 - 12 - 90 = 438 and the name at 28, with a width of 438 - 8 - 28 = 402.
SmartEntryRow::Geometry SmartEntryRow::geometry(const QRectF& row, const SmartEntry& entry, Qt::LayoutDirection direction)
{
    // Laid out left to right, then mirrored for a right-to-left row.
    const QRectF inner = row.adjusted(0, kVerticalPadding, 0, -kVerticalPadding);
    Geometry g;
    const QSizeF badge = SafetyBadge::sizeFor(entry.safety, true);
    g.checkbox = QRectF(inner.left(), inner.center().y() - kCheckbox / 2, kCheckbox, kCheckbox);
    g.badge = QRectF(inner.right() - badge.width(), inner.center().y() - badge.height() / 2, badge.width(),
                     badge.height());
    g.size = QRectF(g.badge.left() - kSpacing - kSizeWidth, inner.top(), kSizeWidth, inner.height());
    const qreal nameLeft = g.checkbox.right() + kSpacing;
    // In a very narrow row the name keeps 20 and may run into the size column; without the floor
    // its width could turn negative.
    const qreal nameWidth = std::max<qreal>(20, g.size.left() - 8 - nameLeft);
    const bool hasDetail = entry.detail && !entry.detail->isEmpty();
    const qreal nameHeight = QFontMetricsF(Theme::fontBody()).height();
    const qreal detailHeight = QFontMetricsF(Theme::fontCaption()).height();
    // Name and detail are centred as one block with a gap of 1 between them; a name without a
    // detail is centred alone.
    const qreal blockTop = inner.center().y() - (nameHeight + (hasDetail ? 1 + detailHeight : 0)) / 2;
    g.name = QRectF(nameLeft, blockTop, nameWidth, nameHeight);
    // Without a detail the rectangle keeps its null default: paint() then skips the line, and no
    // click can fall inside it.
    if (hasDetail)
        g.detail = QRectF(nameLeft, g.name.bottom() + 1, nameWidth, detailHeight);
    if (direction == Qt::RightToLeft) {
        // Reflects a rectangle about the middle of the row. In a row from 0 to 600, a checkbox
        // ending at 16 moves to 600 - 16 = 584 and so ends at the right edge.
        const auto mirror = [&](QRectF& r) {
            if (!r.isNull())
                r.moveLeft(row.left() + row.right() - r.right());
        };
        for (QRectF* r : {&g.checkbox, &g.name, &g.detail, &g.size, &g.badge})
            mirror(*r);
    }
    return g;
}

// Rows with and without a detail get the same height. The list's uniform item sizes and the fixed
// height set in fitList() both depend on that.
int SmartEntryRow::rowHeight()
{
    const qreal block = TextBlock::height({Theme::fontBody(), Theme::fontCaption()}, 1);
    return TextBlock::rowHeight(block, kVerticalPadding, kMinimumHeight);
}

QSize SmartEntryRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight());
}

void SmartEntryRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The entry can be gone if the group shrank and the list has not been refreshed yet; the row
    // then stays blank.
    const auto* entry = index.data(SmartEntryModel::EntryRole).value<const SmartEntry*>();
    if (!entry)
        return;
    const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    // The rectangles are already mirrored, so the alignment has to be absolute. Otherwise Qt could
    // swap left and right a second time for right-to-left text.
    const Qt::Alignment leading = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment trailing = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    const Geometry g = geometry(QRectF(option.rect), *entry, direction);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!index.data(SmartEntryModel::IsLastRole).toBool()) {
        painter->setPen(QPen(Theme::stroke().resolve(scheme, 0.35), 1));
        // QRect::bottom() is the last pixel row inside the rectangle, so adding 0.5 centres the
        // one-pixel line on it: a row from 0 with height 46 has bottom 45 and gets its line at
        // 45.5.
        const qreal y = option.rect.bottom() + 0.5;
        painter->drawLine(QPointF(option.rect.left(), y), QPointF(option.rect.right(), y));
    }
    // A running browser's data is shown, dimmed, and cannot be ticked.
    painter->setOpacity(entry->isEnabled ? 1.0 : 0.55);
    // The opacity set above lasts until restore(), so it dims the texts and the badge too, while
    // the divider, drawn earlier, keeps its strength. The indicator is inset by 1 on each side,
    // which leaves 14 of the 16 that react to clicks.
    CheckBox::paintIndicator(*painter, g.checkbox.adjusted(1, 1, -1, -1), entry->isSelected, entry->isEnabled,
                             option.state & QStyle::State_HasFocus, scheme);

    // Names and details take their reading direction from their own characters, so a Latin name
    // still reads correctly in a right-to-left row.
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    const QFont nameFont = Theme::fontBody();
    painter->setFont(nameFont);
    painter->setPen(Theme::textPrimary().resolve(scheme));
    // The text is elided after safeDisplayText(), so the string measured is the string drawn. The
    // cut falls in the middle and keeps both the start and the end of the name.
    painter->drawText(g.name, leading | Qt::AlignVCenter,
                      QFontMetricsF(nameFont).elidedText(safeDisplayText(entry->name), Qt::ElideMiddle, g.name.width()));
    if (!g.detail.isNull()) {
        const QFont detailFont = Theme::fontCaption();
        painter->setFont(detailFont);
        painter->setPen(Theme::textSecondary().resolve(scheme));
        painter->drawText(g.detail, leading | Qt::AlignVCenter,
                          QFontMetricsF(detailFont).elidedText(safeDisplayText(*entry->detail), Qt::ElideRight,
                                                               g.detail.width()));
    }
    // The size goes back to the row's direction, which the automatic setting for the name would
    // otherwise override.
    painter->setLayoutDirection(direction);
    painter->setFont(sizeFont());
    painter->setPen(Theme::textSecondary().resolve(scheme));
    FixedWidthText::draw(*painter, g.size, trailing | Qt::AlignVCenter, formatBytes(entry->sizeBytes));
    SafetyBadge::paint(*painter, g.badge, entry->safety, true, scheme, direction);
    painter->restore();
}

// A press on the checkbox, name or detail is only claimed; the toggle follows on a left release
// inside one of them. Clicks on the size or the badge return false and are left to the view.
bool SmartEntryRow::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    const auto* entry = index.data(SmartEntryModel::EntryRole).value<const SmartEntry*>();
    if (!entry)
        return false;
    // A copy, so the id passed to the toggle does not refer into an entry that the toggle may
    // change.
    const QUuid id = entry->id;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const Geometry g = geometry(QRectF(option.rect), *entry, option.direction);
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        return g.checkbox.contains(at) || g.name.contains(at) || g.detail.contains(at);
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Geometry g = geometry(QRectF(option.rect), *entry, option.direction);
        const QPointF at = mouse->position();
        if (mouse->button() != Qt::LeftButton || !(g.checkbox.contains(at) || g.name.contains(at) || g.detail.contains(at)))
            return false;
        // A disabled entry still consumes the release but changes nothing.
        if (entry->isEnabled && m_toggle)
            m_toggle(id);
        return true;
    }
    default:
        return false;
    }
}

// ---- the card ----

SmartGroupCard::SmartGroupCard(SmartScanViewModel& model, QString groupId, QWidget* parent)
    : Card(20, false, parent)
    , m_model(model)
    , m_groupId(std::move(groupId))
{
    const SmartGroup* group = m_model.group(m_groupId);
    // For a group the model does not know, makeGroup() supplies the title, icon and tint. The
    // count and total then stay empty, because refresh() returns early.
    const SmartGroup shown = group ? *group : SmartScanViewModel::makeGroup(m_groupId);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_selectAll = new CheckBox(QString());
    m_selectAll->setAccessibleName(localized(QStringLiteral("common.selectAll")));
    header->addWidget(m_selectAll);
    header->addWidget(new IconTile(shown.icon, resolveTint(shown.tint), 32));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new ThemedLabel(localized(shown.titleKey), Theme::fontHeadline(), Theme::textPrimary()));
    m_count = new ThemedLabel(QString(), Theme::fontCaption(), Theme::textSecondary());
    titles->addWidget(m_count);
    header->addLayout(titles);
    header->addStretch(1);
    m_total = new ThemedLabel(QString(), Theme::monospaceFont(15, QFont::DemiBold), Theme::textPrimary());
    header->addWidget(m_total);
    auto* expand = new ChevronButton;
    expand->setAccessibleName(localized(shown.titleKey));
    KeyboardAccess::activateOnReturn(*expand);
    m_expand = expand;
    header->addWidget(expand);
    column->addLayout(header);

    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* dividerBox = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerBox);
    dividerLayout->setContentsMargins(0, 8, 0, 8);
    dividerLayout->addWidget(new Divider);
    m_divider = dividerBox;
    body->addWidget(dividerBox);

    // Setting a model or a delegate on a view does not hand over ownership, so each gets a parent
    // that deletes it.
    m_entries = new SmartEntryModel(m_model, m_groupId, this);
    auto* list = new FullHeightList;
    m_list = list;
    // The group's list and the group itself (around its own "Select all") go by the group's title.
    m_list->setAccessibleName(localized(shown.titleKey));
    setAccessibleName(localized(shown.titleKey));
    m_list->setModel(m_entries);
    // The one route from the list to the view model, for mouse, Space and setToggle() alike. It
    // looks the entry up afresh and flips its current tick; an id no longer in the group does
    // nothing. It does not check isEnabled, so its callers must.
    const auto toggle = [this](const QUuid& id) {
        if (const SmartGroup* current = m_model.group(m_groupId))
            for (const SmartEntry& entry : current->entries)
                if (entry.id == id) {
                    // The loop has to end here, since the call may change the entries being
                    // walked.
                    m_model.setEntrySelected(m_groupId, id, !entry.isSelected);
                    return;
                }
    };
    m_list->setItemDelegate(new SmartEntryRow(toggle, m_list));
    // An entry's tick is ticked through the group, as Space does; a running browser's stays.
    list->setToggle([toggle](const QModelIndex& index) {
        const auto* entry = index.data(SmartEntryModel::EntryRole).value<const SmartEntry*>();
        if (entry && entry->isEnabled)
            toggle(entry->id);
    });
    // Space toggles the current entry on a clean stroke on the same entry, as a tick would.
    KeyboardAccess::actOnRelease(
        *m_list,
        [this](const QKeyEvent& key) -> std::optional<QVariant> {
            const QModelIndex current = m_list->currentIndex();
            if (key.key() != Qt::Key_Space || !KeyboardAccess::isPressKey(key) || !current.isValid())
                return std::nullopt;
            const auto* entry = current.data(SmartEntryModel::EntryRole).value<const SmartEntry*>();
            if (!entry || !entry->isEnabled)
                return std::nullopt;
            // The press hands on the id, not the index or the pointer, so the release finds the
            // same entry even if the rows have changed meanwhile.
            return QVariant(entry->id);
        },
        [toggle](const QVariant& pressed) { toggle(pressed.toUuid()); });
    m_list->setUniformItemSizes(true);
    // The ticks are the selection, so the view keeps none of its own.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setMouseTracking(true);
    body->addWidget(m_list);
    column->addWidget(m_body);
    // Set before the refresh() below, so that showBody() finds nothing to change and a new card
    // appears in its final state.
    m_bodyShown = shown.isExpanded;
    m_divider->setVisible(m_bodyShown);
    m_list->setVisible(m_bodyShown);

    // Connected to clicked, which setChecked() does not emit, so refreshing the box cannot toggle
    // the group again.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] {
        m_model.toggleGroupSelection(m_groupId);
        // A group without enabled entries changes nothing; the box shows the group, not the click.
        refresh();
    });
    // This changes only the model; the rows open or close when refresh() reads isExpanded.
    connect(expand, &QPushButton::clicked, this, [this] { m_model.toggleExpanded(m_groupId); });
    refresh();
}

QString SmartGroupCard::countText() const
{
    return m_count->text();
}

QString SmartGroupCard::totalText() const
{
    return m_total->text();
}

void SmartGroupCard::fitList()
{
    // The list never scrolls, so it must be as tall as its rows: 5 rows of 46 need 230.
    m_list->setFixedHeight(m_entries->rowCount() * SmartEntryRow::rowHeight());
}

void SmartGroupCard::refresh()
{
    const SmartGroup* group = m_model.group(m_groupId);
    if (!group)
        return;
    {
        // Keeps the box from signalling a change that came from the model and not from the user.
        const QSignalBlocker blocker(m_selectAll);
        m_selectAll->setChecked(group->allSelected());
    }
    m_count->setText(localizedFormat(QStringLiteral("comp.review.selectedCount"),
                                     {qint64(group->selectedEntries().size()), qint64(group->entries.size())}));
    m_total->setText(formatBytes(group->totalBytes()));
    const QString chevron = group->isExpanded ? u"chevron.up"_sym : u"chevron.down"_sym;
    m_expand->setIcon(Symbols::icon(chevron, Theme::textSecondary().resolve(schemeOf(*this)), 14));
    // The order matters: the row count must be current before fitList() multiplies it, and the
    // list must have its new height before showBody() measures the body.
    m_entries->refresh();
    fitList();
    showBody(group->isExpanded);
}

void SmartGroupCard::showBody(bool expanded)
{
    // refresh() calls this after every change, so a mere tick must not disturb an animation that
    // is under way.
    if (expanded == m_bodyShown)
        return;
    m_bodyShown = expanded;
    if (m_expandAnimation)
        m_expandAnimation->stop();
    // Reads m_bodyShown when it runs, so it settles on the latest wish.
    const auto settle = [this] {
        m_divider->setVisible(m_bodyShown);
        m_list->setVisible(m_bodyShown);
        // Lifts the limit left by the animation; otherwise the body would stay clipped at that
        // height when the list grows.
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    };
    if (Appearance::reduceMotion() || !isVisible()) {
        settle();
        return;
    }
    if (!m_expandAnimation) {
        m_expandAnimation = new QVariantAnimation(this);
        m_expandAnimation->setDuration(180);
        // Ease in and out: the standard cubic (0.42, 0) (0.58, 1).
        QEasingCurve easeInOut(QEasingCurve::BezierSpline);
        easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        m_expandAnimation->setEasingCurve(easeInOut);
        connect(m_expandAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { m_body->setMaximumHeight(value.toInt()); });
    }
    // Without this each opening or closing would add another settle connection. The valueChanged
    // connection is left in place.
    disconnect(m_expandAnimation, &QVariantAnimation::finished, this, nullptr);
    connect(m_expandAnimation, &QVariantAnimation::finished, this, settle);
    // From the height shown now, so a click during the motion turns it round where it is.
    const int from = m_list->isVisible() ? m_body->height() : 0;
    // Both must be shown before the measurement, because a layout leaves hidden widgets out of its
    // size hint. This holds for closing too.
    m_divider->setVisible(true);
    m_list->setVisible(true);
    const int full = m_body->sizeHint().height();
    // Clips the body to its starting height before the first step, so that it does not flash at
    // full height.
    m_body->setMaximumHeight(from);
    m_expandAnimation->setStartValue(from);
    // If a click comes while an opening body is 100 high, the closing runs from 100 to 0.
    m_expandAnimation->setEndValue(expanded ? full : 0);
    m_expandAnimation->start();
}
