/*
 * Builds the report of a removal run as widgets: a summary line and, when something failed, a
 * collapsed group with a list of paths and reasons. The banner's constructor reads the outcome
 * once and hands the model its own copy of the failures, which the delegate then draws in two
 * lines per row. A banner is not updated afterwards: the slot deletes it and builds a new one for
 * the next outcome, then makes sure the focused widget on the page is still in view.
 */
#include "ui/CleanOutcomeBanner.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/DisclosureButton.h"
#include "ui/FixedWidthText.h"
#include "ui/InfoBanner.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Counted into the row height by the size hint and taken off again when painting, so the gap
// belongs to the row and not to the view.
constexpr int kRowSpacing = 12;
// A longer list scrolls within this height, so many failures cannot push the rest of the page
// away.
constexpr int kListMaxHeight = 180;

QFont pathFont() { return Theme::monospaceFont(11); }

// Two lines per failure: the path in a fixed-width face (elided in the middle; the tooltip
// and the copy carry it whole), the reason below it in the secondary colour.
class FailureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height comes from the fonts alone and not from the index, which is what the list's
    // uniform row sizes rely on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The 3 is the gap between the two lines and has to match the offset used in paint. With
        // line heights of 14 and 15 the text takes 14 + 3 + 15 = 32, and the row 44.
        const int height = QFontMetrics(pathFont()).height() + 3 + QFontMetrics(Theme::fontCallout()).height();
        return QSize(200, height + kRowSpacing);
    }

    // Draws the whole row without the base class, so the selection highlight has to be painted
    // here as well.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* view = option.widget;
        const ColorScheme scheme = view ? schemeOf(*view) : ColorScheme::light;
        const bool rtl = option.direction == Qt::RightToLeft;
        // Placed on the leading edge, positions computed here: no mirroring by the painter.
        const Qt::Alignment align = Qt::AlignTop | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        // Font, pen and layout direction all change below, and the view goes on using the same
        // painter for other rows.
        painter->save();
        const QRect area = option.rect.adjusted(0, 0, 0, -kRowSpacing);
        // The highlight reaches 2 pixels above and below the text. Of the 12 pixels between two
        // rows, 8 therefore stay clear when both are selected.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(area.adjusted(-4, -2, 4, 2), Theme::accent().resolve(scheme, 0.15));
        // A path reads left to right in every language.
        const QFontMetricsF pathMetrics(pathFont());
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->setFont(pathFont());
        painter->setPen(Theme::textPrimary().resolve(scheme));
        const QString path = FixedWidthText::elided(pathFont(), index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                    area.width());
        FixedWidthText::draw(*painter, area, align, path);
        const QFontMetricsF reasonMetrics(Theme::fontCallout());
        // The reason is prose, so unlike the path it goes back to the direction of the view.
        painter->setLayoutDirection(option.direction);
        painter->setFont(Theme::fontCallout());
        painter->setPen(Theme::textSecondary().resolve(scheme));
        const QString reason = reasonMetrics.elidedText(index.data(CleanFailureModel::ReasonRole).toString(),
                                                        Qt::ElideRight, area.width());
        painter->drawText(area.adjusted(0, int(pathMetrics.height()) + 3, 0, 0), align, reason);
        painter->restore();
    }
};

} // namespace

// The failures are fixed for the life of the model, so it has no change or reset signals to send.
CleanFailureModel::CleanFailureModel(std::vector<CleanFailure> failures, QObject* parent)
    : QAbstractListModel(parent)
    , m_failures(std::move(failures))
{
}

// A list has no children: a valid parent must report zero rows, or the rows would seem to nest.
int CleanFailureModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_failures.size());
}

QVariant CleanFailureModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_failures.size()))
        return {};
    const CleanFailure& failure = m_failures[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayPath(failure);
    case ReasonRole:
        return failure.reason;
    case Qt::ToolTipRole:
        return displayPath(failure) + QLatin1Char('\n') + failure.reason;
    default:
        return {};
    }
}

QString CleanFailureModel::displayPath(const CleanFailure& failure)
{
    // Raw bytes as the file system has them; names that are not UTF-8 show replacement marks
    // rather than disappearing.
    return QString::fromLocal8Bit(failure.url.native());
}

// The early return without failures leaves the toggle and the list null, which callers of their
// getters have to expect. Widgets created without a parent here get one when their layout is
// attached to the banner.
CleanOutcomeBanner::CleanOutcomeBanner(const CleanOutcome& outcome, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const bool failed = !outcome.failures.empty();
    // The summary is the same in both cases, so a run with failures still tells what was freed;
    // failures change just the kind of banner.
    m_banner = new InfoBanner(failed ? InfoBanner::Kind::warning : InfoBanner::Kind::info,
                              localizedFormat(QStringLiteral("stor.outcomeSuccess"),
                                              {formatBytes(outcome.processedBytes), outcome.removedCount}));
    column->addWidget(m_banner);
    if (!failed)
        return;

    auto* group = new QWidget;
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(12, 0, 12, 0);
    groupColumn->setSpacing(0);
    m_toggle = new DisclosureButton(
        localizedFormat(QStringLiteral("clean.failures"), {qint64(outcome.failures.size())}), Theme::fontBodyMedium());
    groupColumn->addWidget(m_toggle);

    m_list = new QListView;
    m_list->setAccessibleName(m_toggle->text());
    // A view does not take ownership of its model or delegate, so the list is made the parent of
    // both and they go with it.
    m_list->setModel(new CleanFailureModel(outcome.failures, m_list));
    m_list->setItemDelegate(new FailureDelegate(m_list));
    // Equal rows let the view lay out only what is visible, however many failures there are.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Needs the model and the delegate in place, since the row is measured through them. With rows
    // of 44, three failures give 3 * 44 + 2 = 134, while five would give 222 and are held at 180.
    const int rowHeight = m_list->sizeHintForRow(0);
    m_list->setFixedHeight(std::min(kListMaxHeight, rowHeight * int(outcome.failures.size()) + 2));

    auto* copy = new QAction(localized(QStringLiteral("comp.copyPath")), m_list);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut answers while the list itself has the focus, so copying elsewhere in the window
    // keeps its usual meaning.
    copy->setShortcutContext(Qt::WidgetShortcut);
    // With nothing selected the clipboard keeps what it had.
    connect(copy, &QAction::triggered, m_list, [list = m_list] {
        QModelIndexList rows = list->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end());   // in list order, not in the order they were picked
        QStringList paths;
        for (const QModelIndex& index : std::as_const(rows))
            paths << index.data(Qt::DisplayRole).toString();
        if (!paths.isEmpty())
            QApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
    });
    m_list->addAction(copy);
    // The same action thus serves as the list's context menu.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 8, 0, 0);
    contentColumn->addWidget(m_list);
    content->setVisible(false);   // the group starts collapsed
    groupColumn->addWidget(content);
    connect(m_toggle, &QAbstractButton::toggled, content, &QWidget::setVisible);
    column->addWidget(group);
}

CleanOutcomeSlot::CleanOutcomeSlot()
{
    setContentsMargins(0, 0, 0, 0);
}

// An empty outcome clears the slot.
void CleanOutcomeSlot::setOutcome(const std::optional<CleanOutcome>& outcome)
{
    // Deleting the widget also takes it out of the layout, so the old and the new banner do not
    // stand there together.
    delete m_banner;
    m_banner = nullptr;
    if (outcome) {
        m_banner = new CleanOutcomeBanner(*outcome);
        addWidget(m_banner);
        // The banner pushes down what stands below it: the place the keyboard rests on there
        // (seen or not: a sheet may still be closing) is brought back into sight on the page.
        const QWidget* page = parentWidget();
        // The window's focus widget is asked because it is remembered while the window is
        // inactive. Focus outside this page is left alone, as the banner does not move it.
        if (QWidget* focused = page ? page->window()->focusWidget() : nullptr; focused && page->isAncestorOf(focused))
            KeyboardAccess::focusInView(*focused);
    }
}
