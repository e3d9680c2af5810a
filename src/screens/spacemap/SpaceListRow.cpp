/*
 * Shows one entry of a folder listing as a row whose widgets are built once and refilled for each
 * new entry. The constructor lays out the children and hands over to setNode, which derives the
 * texts, bar, tooltip, cursor and focus policy from the entry. Mouse, keyboard and context menu
 * all end in open(), which acts for folders only, or in revealEntry(). Hover and focus are painted
 * by the row itself, behind its children. An accessible interface, installed once per process,
 * presents the row as a button or a list item.
 */
#include "screens/spacemap/SpaceListRow.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/spacemap/RoundIconButton.h"
#include "ui/DisplayText.h"
#include "ui/FitLabel.h"
#include "ui/GradientBar.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/RevealService.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The style's tile, 30 across, following the row's entry.
class StyleTile : public QWidget {
public:
    StyleTile() { setFixedSize(30, 30); }
    void setStyle(const FolderStyle& style)
    {
        // Rows are refilled each time the listing changes, often with the same style, so an equal
        // one costs no repaint.
        if (style == m_style)
            return;
        m_style = style;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        IconTile::paint(p, QRectF(rect()), m_style.symbol, Theme::accent().resolve(schemeOf(*this)), m_style.colors,
                        layoutDirection());
    }

private:
    FolderStyle m_style;
};

ThemeGradient shareGradient(const GradientPair& colors)
{
    // The pair's first colour sits at stop 0 and its second at stop 1, running from corner {0, 0}
    // to corner {1, 1}.
    return ThemeGradient{{{0.0, colors[0]}, {1.0, colors[1]}}, {0, 0}, {1, 1}};
}

// A row reads as one element: a button when it opens a folder.
class SpaceListRowAccessible : public QAccessibleWidget {
public:
    explicit SpaceListRowAccessible(SpaceListRow* row)
        : QAccessibleWidget(row, row->node().isDirectory ? QAccessible::Button : QAccessible::ListItem)
    {
    }
    // The cast holds because rowAccessibleFactory builds this interface only for objects matched
    // by the SpaceListRow class name.
    SpaceListRow* row() const { return static_cast<SpaceListRow*>(widget()); }
    QAccessible::Role role() const override
    {
        // Asked of the entry each time: setNode may turn a file's row into a folder's after this
        // interface was made, and the role given to the base constructor would then be out of
        // date.
        return row()->node().isDirectory ? QAccessible::Button : QAccessible::ListItem;
    }
    QStringList actionNames() const override
    {
        // Only a folder offers the press action, because open() does nothing for other entries.
        return row()->node().isDirectory ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && row()->node().isDirectory) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(row(), &enter);
        }
    }
};

QAccessibleInterface* rowAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks installed factories by meta-object class name, so the string has to match the class
    // exactly; renaming SpaceListRow means changing it here too. A null result leaves the object
    // to other factories.
    if (className == QLatin1String("SpaceListRow") && object && object->isWidgetType())
        return new SpaceListRowAccessible(static_cast<SpaceListRow*>(object));
    return nullptr;
}

} // namespace

SpaceListRow::SpaceListRow(const SpaceNode& node, qint64 total, std::function<void()> onOpen, RevealService& reveal,
                           const UserFolderNames& userFolders, QWidget* parent)
    : QWidget(parent)
    , m_revealService(reveal)
    , m_userFolders(userFolders)
{
    // A function-local static runs its initializer once, so the factory is installed with the
    // first row and not again for later ones. The comma expression only supplies a value to store.
    static const bool factoryInstalled = (QAccessible::installFactory(&rowAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_Hover);
    // Return, Enter and Space open the row on a clean stroke, as a button would.
    KeyboardAccess::actOnRelease(
        *this,
        [this](const QKeyEvent& key) -> std::optional<QVariant> {
            // A key that does not press gives no value. Otherwise the value is the path of the
            // entry shown at this moment, since setNode can put a different entry into the same
            // row.
            if (!KeyboardAccess::isPressKey(key))
                return std::nullopt;
            return QVariant(QByteArray::fromStdString(m_node.url.native()));
        },
        [this](const QVariant&) { open(); });

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 7, 8, 7);
    line->setSpacing(8);
    m_tile = new StyleTile;
    line->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_name = new FitLabel(QString(), Theme::font(13, QFont::DemiBold), Theme::textPrimary());
    m_name->setMinimumScale(1);
    // Both ends stay: the start names the entry, the end tells apart names that share a start.
    m_name->setElideMode(Qt::ElideMiddle);
    // The ignored width hint keeps a long name from widening the row: the label takes whatever the
    // size text leaves, and the middle is elided to fit that.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    top->addWidget(m_name, 1);
    top->addSpacing(4);
    m_size = new ThemedLabel(QString(), Theme::monospaceFont(11, QFont::Medium), Theme::textSecondary());
    top->addWidget(m_size);
    column->addLayout(top);
    // The blue pair is only a starting fill; setNode replaces it with the colours of the entry's
    // folder style.
    m_bar = new GradientBar(4, 3, shareGradient(Theme::gradientBlue()));
    m_bar->setTrackOpacity(0.08);
    column->addWidget(m_bar);
    m_reclaimable = new ThemedLabel(QString(), Theme::fontCaption(), QColor(colorFromHex(u"E5486A")));
    column->addWidget(m_reclaimable);
    line->addLayout(column, 1);

    m_reveal = new RoundIconButton(u"magnifyingglass"_sym, 24, 11);
    m_reveal->setWash(0.06);
    m_reveal->setToolTip(localized(QStringLiteral("common.showInFinder")));
    m_reveal->setAccessibleName(localized(QStringLiteral("common.showInFinder")));
    connect(m_reveal, &QAbstractButton::clicked, this, &SpaceListRow::revealEntry);
    line->addWidget(m_reveal, 0, Qt::AlignVCenter);
    m_chevron = new SymbolView(u"chevron.right"_sym, fadedColor(Theme::textSecondary(), 0.7), Symbols::glyphSizeForText(10));
    line->addWidget(m_chevron, 0, Qt::AlignVCenter);

    // Last, because setNode writes to the tile, labels, bar and chevron created above.
    setNode(node, total, std::move(onOpen));
}

// Refills the row in place. Everything that depends on the entry has to be set here in both
// directions, shown and hidden, folder and file, or a reused row would keep traces of the entry
// before it.
void SpaceListRow::setNode(const SpaceNode& node, qint64 total, std::function<void()> onOpen)
{
    m_node = node;
    m_total = std::max<qint64>(total, 1);
    m_onOpen = std::move(onOpen);
    const FolderStyle style = folderStyle(node, m_userFolders);
    static_cast<StyleTile*>(m_tile)->setStyle(style);
    m_name->setText(node.name);
    // A name is a run of its own, in the direction of its own letters, whatever the layout's:
    // ".local" keeps its dot in front in an Arabic list.
    m_name->setTextDirection(node.name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    m_size->setText(formatBytes(node.bytes));
    m_bar->setFill(shareGradient(style.colors));
    m_bar->setFraction(share());
    const QString reclaim = reclaimableText();
    m_reclaimable->setText(reclaim);
    m_reclaimable->setVisible(!reclaim.isEmpty());
    m_chevron->setVisible(node.isDirectory);
    // Only folders are keyboard stops, matching open(), which has nothing to do for a file.
    setFocusPolicy(node.isDirectory ? Qt::TabFocus : Qt::NoFocus);
    setCursor(node.isDirectory ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Both values go into one arg() call on purpose. Chained calls would scan the inserted name
    // again, so a file called "50%2" would have its "%2" replaced by the size.
    QString description = QStringLiteral("%1, %2").arg(safeDisplayText(node.name), formatBytes(node.bytes));
    if (!reclaim.isEmpty())
        description += QStringLiteral(", ") + reclaim;
    setAccessibleName(description);
    // The whole name first: the row may show only part of it.
    setPlainToolTip(*this, {node.name, safeDisplayPath(node.url)});
    update();
}

QString SpaceListRow::shownName() const
{
    return m_name->currentFit().text;
}

double SpaceListRow::share(qint64 bytes, qint64 total)
{
    // The floor of 1 avoids a division by zero in an empty folder. With 250 bytes of 1000 the
    // quotient is 0.25; with 5 bytes of 0 it is 5 / 1, which the limit brings down to 1.
    return shownFraction(double(bytes) / double(std::max<qint64>(total, 1)));
}

double SpaceListRow::share() const
{
    return share(m_node.bytes, m_total);
}

QString SpaceListRow::reclaimableText() const
{
    // An unknown amount and one below a byte are treated alike. setNode relies on the empty string
    // to hide the line and to leave it out of the accessible name.
    if (!m_node.reclaimableBytes || *m_node.reclaimableBytes < 1)
        return {};
    return localizedFormat(QStringLiteral("spacemap.reclaimable"), {formatBytes(*m_node.reclaimableBytes)});
}

// Mirrors the entries and the order built in contextMenuEvent; a change to one belongs in the
// other as well.
QStringList SpaceListRow::menuActions() const
{
    QStringList actions;
    if (m_node.isDirectory)
        actions << localized(QStringLiteral("spacemap.open"));
    actions << localized(QStringLiteral("common.showInFinder"));
    return actions;
}

// The shared end of click, key stroke and menu. The first two arrive here for files too, so the
// folder check is made here and not by the callers.
void SpaceListRow::open()
{
    if (m_node.isDirectory && m_onOpen) {
        // A copy: opening replaces the list this row belongs to.
        const std::function<void()> action = m_onOpen;
        action();
    }
}

void SpaceListRow::revealEntry()
{
    m_revealService.reveal(m_node.url, this);
}

void SpaceListRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The reveal button's wash doubles with the row's hover, so it stands out before the pointer
    // reaches it.
    m_reveal->setWash(hovering ? 0.12 : 0.06);
    update();
}

void SpaceListRow::paintEvent(QPaintEvent*)
{
    // A row at rest paints nothing of its own and lets the card show through.
    if (!m_hovering && !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(*this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (m_hovering)
        p.fillPath(shape, Theme::accent().resolve(scheme, 0.06));
    if (hasFocus())
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 10, scheme);
}

void SpaceListRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void SpaceListRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void SpaceListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release decides: dragging off the row before letting go cancels the click. A click on
    // the reveal button is taken by that button and does not arrive here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        // The event is accepted beforehand and left alone afterwards, since opening may replace
        // the list that this row belongs to.
        open();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SpaceListRow::keyPressEvent(QKeyEvent* event)
{
    // Moving between rows is tried first; a key that is not such a move goes on to the default
    // handling.
    if (KeyboardAccess::moveFocusInList(*this, *event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpaceListRow::contextMenuEvent(QContextMenuEvent* event)
{
    // exec() blocks until the menu closes, so a menu on the stack lives long enough. Open is
    // offered for folders only.
    QMenu menu(this);
    if (m_node.isDirectory)
        menu.addAction(localized(QStringLiteral("spacemap.open")), this, &SpaceListRow::open);
    menu.addAction(localized(QStringLiteral("common.showInFinder")), this, &SpaceListRow::revealEntry);
    menu.exec(event->globalPos());
}
