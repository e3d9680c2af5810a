#include "ui/ProcessTable.h"

#include "ui/CountingFigure.h"
#include "ui/KeyboardAccess.h"
#include "ui/KeyHolds.h"
#include "ui/ProcessTableModel.h"
#include "ui/Symbols.h"
#include "ui/TextBlock.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowHeight = 36;   // the least; a taller face (Arabic's) makes rows taller
constexpr int kButton = 22;
constexpr int kCellPadding = 8;

// A row holds the name over its detail line, in the fonts of the moment.
int twoLineRowHeight()
{
    return TextBlock::rowHeight(TextBlock::height({Theme::font(13), Theme::fontCaption()}, 1), 3, kRowHeight);
}

class ProcessCells : public QStyledItemDelegate {
public:
    ProcessCells(ProcessTable::TerminateAction action, QObject* parent)
        : QStyledItemDelegate(parent), m_action(std::move(action)) {}

    static QRect buttonRect(const QRect& cell)
    {
        return QRect(cell.center().x() - kButton / 2 + 1, cell.center().y() - kButton / 2 + 1, kButton, kButton);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(60, twoLineRowHeight()); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
        const auto sample = index.data(ProcessTableModel::SampleRole).value<ProcessSample>();
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect cell = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        const Qt::Alignment leading = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment trailing = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(option.direction);
        switch (ProcessTableModel::Column(index.column())) {
        case ProcessTableModel::Process: {
            const qreal glyph = 16;
            QRectF icon(cell.left(), cell.center().y() - glyph / 2, glyph, glyph);
            if (rtl)
                icon.moveRight(cell.right());
            Symbols::draw(*painter, icon, u"app.dashed"_sym, Theme::textSecondary().resolve(scheme), glyph, option.direction);
            QRect text = cell;
            if (rtl)
                text.setRight(int(icon.left()) - 8);
            else
                text.setLeft(int(icon.right()) + 8);
            const QFont nameFont = Theme::font(13);
            const QFontMetricsF nameMetrics(nameFont);
            const QFontMetricsF detailMetrics(Theme::fontCaption());
            const qreal top = text.center().y() - (nameMetrics.height() + 1 + detailMetrics.height()) / 2;
            painter->setFont(nameFont);
            painter->setPen(Theme::textPrimary().resolve(scheme));
            painter->setLayoutDirection(Qt::LayoutDirectionAuto);
            painter->drawText(QRectF(text.left(), top, text.width(), nameMetrics.height()), leading | Qt::AlignVCenter,
                              nameMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
            painter->setLayoutDirection(option.direction);
            painter->setFont(Theme::fontCaption());
            painter->setPen(Theme::textSecondary().resolve(scheme));
            painter->drawText(QRectF(text.left(), top + nameMetrics.height() + 1, text.width(), detailMetrics.height()),
                              leading | Qt::AlignVCenter,
                              detailMetrics.elidedText(index.data(ProcessTableModel::DetailRole).toString(),
                                                       Qt::ElideRight, text.width()));
            break;
        }
        case ProcessTableModel::Cpu:
        case ProcessTableModel::Memory:
        case ProcessTableModel::Threads: {
            const ThemeColor& color = index.column() == ProcessTableModel::Cpu
                ? (ProcessTableModel::cpuIsHigh(sample.cpuPercent) ? Theme::danger() : Theme::textPrimary())
                : index.column() == ProcessTableModel::Threads ? Theme::textSecondary() : Theme::textPrimary();
            const QFont font = Theme::font(13);
            painter->setFont(font);
            painter->setPen(color.resolve(scheme));
            // A figure reads in its own direction: "1.84 GB" stays one left-to-right run in an
            // Arabic table, as it does in every other label. Digits of one width, so a figure
            // that changes every sample keeps its place.
            painter->setLayoutDirection(Qt::LayoutDirectionAuto);
            const QString text = index.data().toString();
            if (!TabularFigures::draw(*painter, cell, trailing | Qt::AlignVCenter, text))
                painter->drawText(cell, trailing | Qt::AlignVCenter,
                                  QFontMetricsF(font).elidedText(text, Qt::ElideRight, cell.width()));
            break;
        }
        case ProcessTableModel::Terminate:
            if (index.data(ProcessTableModel::CanTerminateRole).toBool()) {
                const QRect button = buttonRect(option.rect);
                const bool hovered = (option.state & QStyle::State_MouseOver) && option.widget &&
                                     button.contains(option.widget->mapFromGlobal(QCursor::pos()));
                Symbols::draw(*painter, QRectF(button), u"xmark.circle"_sym,
                              Theme::danger().resolve(scheme, hovered ? 1.0 : 0.8), 18, option.direction);
            }
            break;
        case ProcessTableModel::ColumnCount:
            break;
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (index.column() != ProcessTableModel::Terminate || !index.data(ProcessTableModel::CanTerminateRole).toBool())
            return false;
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !buttonRect(option.rect).contains(mouse->position().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonRelease && m_action)
            m_action(index.data(ProcessTableModel::SampleRole).value<ProcessSample>());
        return true;
    }

private:
    ProcessTable::TerminateAction m_action;
};

// Column titles in the secondary colour, aligned as their cells are, over a hairline.
class ProcessHeader : public QHeaderView {
public:
    explicit ProcessHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override { return QSize(QHeaderView::sizeHint().width(), 28); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const ColorScheme scheme = schemeOf(*this);
        painter->save();
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Theme::stroke().resolve(scheme));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const bool numeric = logicalIndex != ProcessTableModel::Process;
        const Qt::Alignment side = Qt::AlignAbsolute | ((numeric != rtl) ? Qt::AlignRight : Qt::AlignLeft);
        painter->setFont(Theme::fontCaptionBold());
        painter->setPen(Theme::textSecondary().resolve(scheme));
        const QRect text = rect.adjusted(kCellPadding, 0, -kCellPadding, -1);
        painter->drawText(text, side | Qt::AlignVCenter,
                          QFontMetrics(Theme::fontCaptionBold()).elidedText(
                              model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString(),
                              Qt::ElideRight, text.width()));
        painter->restore();
    }
};

} // namespace

int ProcessTable::minimumWidth(int column)
{
    static constexpr int widths[] = {180, 60, 70, 50, 40};
    return column >= 0 && column < ProcessTableModel::ColumnCount ? widths[column] : 0;
}

int ProcessTable::idealWidth(int column)
{
    static constexpr int widths[] = {240, 70, 90, 60, 40};
    return column >= 0 && column < ProcessTableModel::ColumnCount ? widths[column] : 0;
}

int ProcessTable::titleWidth(int column) const
{
    const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (title.isEmpty())
        return 0;
    return int(std::ceil(QFontMetricsF(Theme::fontCaptionBold()).horizontalAdvance(title))) + 2 * kCellPadding;
}

int ProcessTable::leastWidth(int column) const
{
    return std::max(minimumWidth(column), titleWidth(column));
}

ProcessTable::ProcessTable(int height, TerminateAction onTerminate, QWidget* parent)
    : ProcessTable(height, std::move(onTerminate), QCoreApplication::applicationPid(), parent)
{
}

ProcessTable::ProcessTable(int height, TerminateAction onTerminate, qint64 ownPid, QWidget* parent)
    : QTableView(parent)
    , m_model(new ProcessTableModel(ownPid, this))
    , m_onTerminate(std::move(onTerminate))
{
    m_model->setHasTerminateAction(bool(m_onTerminate));
    KeyHolds::instance();   // a held key presses no row's button
    setModel(m_model);
    setItemDelegate(new ProcessCells(m_onTerminate, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    // Only a table that offers to end processes has anything for the keyboard to do; Tab leaves
    // it rather than walking its cells.
    setFocusPolicy(m_onTerminate ? Qt::TabFocus : Qt::NoFocus);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(height);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalHeader(new ProcessHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(twoLineRowHeight());
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setMinimumSectionSize(40);
    header->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    for (int column = 0; column < ProcessTableModel::ColumnCount; ++column)
        header->resizeSection(column, std::max(idealWidth(column), titleWidth(column)));
    // The name column takes whatever width is left; the others keep their ideal width and can
    // be dragged wider, never narrower than their minimum. The button column is fixed.
    header->setSectionResizeMode(ProcessTableModel::Process, QHeaderView::Stretch);
    for (int column : {ProcessTableModel::Cpu, ProcessTableModel::Memory, ProcessTableModel::Threads})
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->setSectionResizeMode(ProcessTableModel::Terminate, QHeaderView::Fixed);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int, int size) {
        if (size < leastWidth(column))
            header->resizeSection(column, leastWidth(column));
    });
    setMinimumWidth([this] {
        int total = 0;
        for (int column = 0; column < ProcessTableModel::ColumnCount; ++column)
            total += leastWidth(column);
        return total;
    }());
    viewport()->setAutoFillBackground(false);
}

void ProcessTable::setProcesses(const std::vector<ProcessSample>& processes)
{
    const QModelIndex before = currentIndex();
    const qint32 pid = currentPid();
    const bool wasInView = before.isValid() && viewport()->rect().intersects(visualRect(before));
    m_model->setProcesses(processes);
    // The current row's process ended: the row that took its place is another process, which
    // the next key must not offer to end. No row is current until the person picks one.
    if (pid && currentPid() != pid) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // The current row went with its process: a row the person could see stays in the table's
    // view. A row scrolled away, or one that kept its place, leaves the view where the person put it.
    const QModelIndex current = currentIndex();
    if (hasFocus() && wasInView && current.isValid() && current.row() != before.row())
        scrollTo(current);
}

void ProcessTable::holdOrder()
{
    // Only the pointer holds the order: it aims at a place, the keyboard at a process.
    m_model->setOrderHeld(m_pointerInside && isVisible());
}

void ProcessTable::enterEvent(QEnterEvent* event)
{
    QTableView::enterEvent(event);
    m_pointerInside = true;
    holdOrder();
}

void ProcessTable::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    m_pointerInside = false;
    holdOrder();
}

void ProcessTable::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Arriving by Tab lands on the first row; the row last visited is kept. The window handing
    // the keyboard back (an alert closed) picks no row on its own.
    const Qt::FocusReason reason = event->reason();
    const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (byTab && !currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, ProcessTableModel::Terminate));
    revealCurrentRow();
    viewport()->update();
}

void ProcessTable::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    m_pressedKey = 0;
    viewport()->update();
}

qint32 ProcessTable::currentPid() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.data(ProcessTableModel::SampleRole).value<ProcessSample>().pid : 0;
}

bool ProcessTable::currentRowOffersTerminate() const
{
    const QModelIndex current = currentIndex();
    return m_onTerminate && current.isValid()
           && m_model->index(current.row(), ProcessTableModel::Terminate).data(ProcessTableModel::CanTerminateRole).toBool();
}

namespace {

bool pressesRowButton(const QKeyEvent& key)
{
    const bool space = key.key() == Qt::Key_Space && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return space || KeyboardAccess::isActivationKey(key);
}

} // namespace

bool ProcessTable::event(QEvent* event)
{
    // The row's button takes its keys ahead of the screen's shortcuts, as a focused button does.
    if (event->type() == QEvent::ShortcutOverride && pressesRowButton(*static_cast<QKeyEvent*>(event))
        && currentRowOffersTerminate()) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void ProcessTable::keyPressEvent(QKeyEvent* event)
{
    if (!pressesRowButton(*event) || !currentRowOffersTerminate()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Down on the press, acted on at the release of the same key: a held key repeats presses
    // only (its unmarked repeats never get here, see KeyHolds), and a release whose press arrived
    // before the focus did is never taken for this one.
    if (!event->isAutoRepeat()) {
        m_pressedKey = event->key();
        m_pressedPid = currentPid();
    }
    event->accept();
}

void ProcessTable::keyReleaseEvent(QKeyEvent* event)
{
    if (!pressesRowButton(*event) || event->isAutoRepeat() || event->key() != m_pressedKey) {
        QTableView::keyReleaseEvent(event);
        return;
    }
    m_pressedKey = 0;
    event->accept();
    // A key down on one process is no press on another, however the rows moved meanwhile.
    if (!currentRowOffersTerminate() || currentPid() != m_pressedPid)
        return;
    revealCurrentRow();
    // The same call a click makes: the caller asks for confirmation, nothing ends here.
    m_onTerminate(currentIndex().data(ProcessTableModel::SampleRole).value<ProcessSample>());
}

void ProcessTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A key down on one process is not a press on another; its row moving with it is no change.
    if (currentPid() != m_pressedPid)
        m_pressedKey = 0;
    if (hasFocus())
        revealCurrentRow();
    viewport()->update();
}

QModelIndex ProcessTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The keys walk rows, not cells: Home and End go to the first and last row, and the
    // sideways keys stay where they are.
    const int column = currentIndex().isValid() ? currentIndex().column() : int(ProcessTableModel::Terminate);
    switch (action) {
    case MoveHome:
        return m_model->index(0, column);
    case MoveEnd:
        return m_model->index(m_model->rowCount() - 1, column);
    case MoveLeft:
    case MoveRight:
    case MoveNext:
    case MovePrevious:
        return currentIndex();
    case MoveUp:
    case MoveDown:
    case MovePageUp:
    case MovePageDown:
        break;
    }
    return QTableView::moveCursor(action, modifiers);
}

void ProcessTable::revealCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    scrollTo(current);
    // The table stands in a page that scrolls too, and may reach below its end.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* page = qobject_cast<QScrollArea*>(ancestor);
        if (!page)
            continue;
        if (page->widget() && page->widget()->isAncestorOf(this)) {
            const QRect row = visualRect(m_model->index(current.row(), 0));
            const QPoint middle = viewport()->mapTo(page->widget(), row.center());
            page->ensureVisible(middle.x(), middle.y(), 0, row.height() / 2 + 8);
        }
        break;
    }
}

void ProcessTable::hideEvent(QHideEvent* event)
{
    QTableView::hideEvent(event);
    // A hidden table gets no leave event; it shows the current order when it comes back.
    m_pointerInside = false;
    holdOrder();
}

QRect ProcessTable::terminateRect(int row) const
{
    return ProcessCells::buttonRect(visualRect(m_model->index(row, ProcessTableModel::Terminate)));
}

QRectF ProcessTable::focusRingRect() const
{
    if (!hasFocus())
        return {};
    // No row is the keyboard's yet (none listed, or none chosen since Tab came in): the ring goes
    // round the whole table.
    if (!currentIndex().isValid())
        return QRectF(viewport()->rect()).adjusted(1, 1, -1, -1);
    const int row = currentIndex().row();
    if (currentRowOffersTerminate())
        return QRectF(terminateRect(row)).adjusted(-2, -2, 2, 2);
    const QRect first = visualRect(m_model->index(row, 0));
    const QRect last = visualRect(m_model->index(row, ProcessTableModel::ColumnCount - 1));
    return QRectF(first.united(last)).adjusted(3, 2, -3, -2);
}

void ProcessTable::paintEvent(QPaintEvent* event)
{
    {
        // The inset table's own ground: a rounded panel of the surface colour.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(viewport()->rect()), 8, 8);
        p.fillPath(panel, Theme::surface().resolve(schemeOf(*this), 0.6));
        // Hairlines between rows.
        const QColor line = Theme::stroke().resolve(schemeOf(*this), 0.5);
        for (int row = 0; row + 1 < m_model->rowCount(); ++row) {
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            if (y >= 0 && y < viewport()->height())
                p.fillRect(QRect(8, y, viewport()->width() - 16, 1), line);
        }
    }
    QTableView::paintEvent(event);
    if (const QRectF ring = focusRingRect(); !ring.isEmpty()) {
        QPainter p(viewport());
        const bool onButton = currentRowOffersTerminate();
        KeyboardAccess::paintFocusRing(p, ring, onButton ? ring.height() / 2 : 8, schemeOf(*this));
    }
}

void ProcessTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The whole table, header included, is cut to a rounded rectangle.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
