/*
 * Shows how a home folder's space is divided: a card for the disk, a card with breadcrumbs, total
 * and bubble chart, and a panel of the largest entries. The widgets are built once in the
 * constructor, then each change signal of the model leads to a show method that reads the model's
 * current state again. Input runs the other way: crumbs, bubbles, rows and the header button call
 * the model, and the view changes when the model signals back. Measuring begins when the view is
 * first shown.
 */
#include "screens/spacemap/SpaceMapView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "platform/DesktopLocations.h"
#include "screens/spacemap/RoundIconButton.h"
#include "screens/spacemap/SpaceListRow.h"
#include "screens/spacemap/SpaceMapViewModel.h"
#include "services/SpaceMapping.h"
#include "services/StorageAnalyzerService.h"
#include "ui/Card.h"
#include "ui/DisplayText.h"
#include "ui/EmptyStateView.h"
#include "ui/FitLabel.h"
#include "ui/GradientBar.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/LetterSpacing.h"
#include "ui/RevealService.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/SpaceBubbleChart.h"
#include "ui/Spinner.h"
#include "ui/StatusEyebrow.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextOption>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {

// One breadcrumb: the home symbol on the first, the title, and for the current folder a
// tinted capsule and no action.
class CrumbButton : public QAbstractButton {
public:
    // The current folder's crumb is disabled, so it emits no click and takes no focus. The button
    // keeps the title as given; shownTitle() prepares it for display, and both measuring and
    // painting go through that.
    CrumbButton(const QString& title, bool first, bool current, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_first(first), m_current(current)
    {
        setText(title);
        setFont(Theme::font(13, current ? QFont::DemiBold : QFont::Medium));
        setEnabled(!current);
        setFocusPolicy(current ? Qt::NoFocus : Qt::TabFocus);
        setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(title);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // These paddings must agree with paintEvent: 8 on each side and, on the first crumb, the
        // glyph with a gap of 4. A title 40.2 wide with a glyph of 12 needs 40.2 + 16 + 16 = 72.2,
        // rounded up to 73.
        qreal width = metrics.horizontalAdvance(shownTitle()) + 16;
        if (m_first)
            width += glyph() + 4;
        return QSize(int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), glyph()) + 8)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = schemeOf(*this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Capsule and focus ring exclude each other because the current crumb cannot hold the
        // focus.
        if (m_current) {
            QPainterPath capsule;
            capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
            p.fillPath(capsule, Theme::accent().resolve(scheme, 0.1));
        } else if (hasFocus()) {
            KeyboardAccess::paintFocusRing(p, QRectF(rect()), height() / 2.0, scheme);
        }
        const QColor color = m_current ? Theme::textPrimary().resolve(scheme) : Theme::accent().resolve(scheme);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The running offset is where the text begins, counted from the leading edge. With the
        // 73-wide crumb and its glyph of 12 it grows from 8 to 24, which leaves 73 - 24 - 8 = 41
        // for the title.
        qreal x = 8;
        if (m_first) {
            const QRectF symbol(rtl ? width() - 8 - glyph() : 8, (height() - glyph()) / 2, glyph(), glyph());
            Symbols::draw(p, symbol, u"house.fill", color, glyph(), layoutDirection());
            x += glyph() + 4;
        }
        p.setPen(color);
        p.setFont(font());
        // Right to left, the symbol sits at the right end and the text starts at 8; its width is
        // the same in both directions, so the gap of 4 moves to the other side of the title.
        const QRectF text = rtl ? QRectF(8, 0, width() - x - 8, height()) : QRectF(x, 0, width() - x - 8, height());
        // A name reads in its own direction: ".local" keeps its dot in front in an Arabic strip.
        const QString title = shownTitle();
        QTextOption option(Qt::AlignVCenter | Qt::AlignHCenter);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        p.drawText(text, title, option);
    }

private:
    static qreal glyph() { return Symbols::glyphSizeForText(11); }
    QString shownTitle() const { return safeDisplayText(text()); }

    bool m_first;
    bool m_current;
};

// A strip that asks only for the width of its crumbs and scrolls them when it gets less; the
// newest crumb stays at the trailing edge whatever width it is given.
class CrumbScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The bar's maximum is the trailing edge in either direction.
    void showNewest() { horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); }
    QSize sizeHint() const override
    {
        // The full width of the crumbs is asked for, where QScrollArea's own hint would stop at an
        // upper bound. Without a widget the size stays invalid, which a layout reads as no
        // preference.
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return QSize(inner.width(), inner.height());
    }
    QSize minimumSizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        // The strip may be squeezed to 80, or to its crumbs when they are narrower: 300 of crumbs
        // gives 80, 50 gives 50. This is what lets the header keep the total figure whole.
        return QSize(std::min(inner.width(), 80), inner.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first because it recomputes the scroll range; showNewest() before it
        // would scroll to the old maximum.
        QScrollArea::resizeEvent(event);
        showNewest();
    }
};

QWidget* labelWithSymbol(const QString& symbol, const QString& text, const QFont& font, bool wraps)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // Beside wrapping text the symbol stays at the top with the first line instead of drifting to
    // the middle. The glyph size comes from pixelSize(), so the font passed in must be sized in
    // pixels, not points.
    line->addWidget(new SymbolView(symbol, Theme::textSecondary(), Symbols::glyphSizeForText(font.pixelSize())), 0,
                    wraps ? Qt::AlignTop : Qt::AlignVCenter);
    auto* label = new ThemedLabel(text, font, Theme::textSecondary());
    label->setWordWrap(wraps);
    line->addWidget(label, 1);
    return box;
}

} // namespace

// Picks one state by priority: a running measurement hides the other two, and a partial result is
// reported in place of the time it was taken. With none of them the line keeps its default kind
// and no text.
SpaceMapView::StatusLine SpaceMapView::statusLine(bool loading, int measured, int total, bool partial,
                                                  const std::optional<QDateTime>& lastMeasured)
{
    StatusLine line;
    if (loading) {
        line.kind = StatusLine::Kind::measuring;
        line.text = localizedFormat(QStringLiteral("spacemap.measuring"), {measured, total});
        // A total of 0, before the number of entries is known, gives 0 and avoids the division; 3
        // of 12 gives 0.25.
        line.fraction = total >= 1 ? double(measured) / double(total) : 0.0;
    } else if (partial) {
        line.kind = StatusLine::Kind::partial;
        line.text = localized(QStringLiteral("spacemap.partial"));
    } else if (lastMeasured) {
        line.kind = StatusLine::Kind::measured;
        line.text = localizedFormat(QStringLiteral("spacemap.measured"), {formatTime(*lastMeasured)});
    }
    return line;
}

SpaceMapView::SpaceMapView(std::shared_ptr<const SpaceMapping> service, const fs::path& root, RevealService& reveal,
                           QWidget* parent)
    : QWidget(parent)
    , m_reveal(reveal)
    , m_model(new SpaceMapViewModel(std::move(service), root, kLimit, this))
    , m_userFolders(userFolderNames(platform::DesktopLocations::forHome(root)))
{
    // The model is created in the initializer list, ahead of this body, because buildFolderCard()
    // already connects the up button to it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(buildVolumeCard());
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // The folder card takes all spare width; the panel beside it has a fixed one.
    row->addWidget(buildFolderCard(), 1);
    row->addWidget(buildLargestPanel());
    column->addLayout(row, 1);

    // The slots ask the model for its state instead of relying on signal arguments, so they can
    // also be called directly, as happens at the end of this constructor and between the show
    // methods.
    connect(m_model, &SpaceMapViewModel::pathChanged, this, &SpaceMapView::showPath);
    connect(m_model, &SpaceMapViewModel::listingChanged, this, &SpaceMapView::showListing);
    connect(m_model, &SpaceMapViewModel::loadingChanged, this, &SpaceMapView::showLoading);
    connect(m_model, &SpaceMapViewModel::progressChanged, this, &SpaceMapView::showProgress);
    connect(m_model, &SpaceMapViewModel::volumeChanged, this, &SpaceMapView::showVolume);
    connect(m_model, &SpaceMapViewModel::lastMeasuredChanged, this, &SpaceMapView::showStatus);
    m_action = new HeaderButton(HeaderFace::refreshOrStop(m_model->isLoading()), this);
    // What a click does is decided when it happens, from the same loading flag that showLoading()
    // uses for the button's face.
    connect(m_action, &HeaderButton::clicked, this, [this] {
        if (m_model->isLoading())
            m_model->stop();
        else
            m_model->refresh();
    });
    // Filled once by hand, since no signal has arrived yet: the view is complete before the model
    // is started.
    showPath();
    showListing();
    showLoading();
    showVolume();
}

SpaceMapView::~SpaceMapView() = default;

QWidget* SpaceMapView::headerActions()
{
    // Gives out the widget to be placed in a header, while m_action stays here and goes on
    // handling its clicks and its face.
    return m_action->button();
}

QWidget* SpaceMapView::buildVolumeCard()
{
    auto* card = new Card(16, false);
    auto* line = new QHBoxLayout(card);
    line->setSpacing(16);
    line->addWidget(new IconTile(u"internaldrive.fill"_sym, Theme::accent(), 40, Theme::gradientTeal()), 0,
                    Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    const QString caption = localized(QStringLiteral("spacemap.homeDisk"));
    top->addWidget(new ThemedLabel(caption, withLetterSpacing(Theme::fontCaptionBold(), 0.2, caption),
                                   Theme::textSecondary()),
                   0, Qt::AlignBaseline);
    // The name, the usage text and the bar's fraction stay blank until showVolume() fills them.
    m_volumeName = new ThemedLabel(QString(), Theme::fontBodyMedium(), Theme::textPrimary());
    top->addWidget(m_volumeName, 0, Qt::AlignBaseline);
    top->addStretch(1);
    top->addSpacing(12);
    m_volumeUsage = new ThemedLabel(QString(), Theme::monospaceFont(12, QFont::Medium), Theme::textSecondary());
    top->addWidget(m_volumeUsage, 0, Qt::AlignBaseline);
    column->addLayout(top);
    m_volumeBar = new GradientBar(8, 6, Theme::heroGradient());
    m_volumeBar->setTrackOpacity(0.1);
    m_volumeBar->setAccessibleName(caption);
    column->addWidget(m_volumeBar);
    line->addLayout(column, 1);
    return card;
}

QWidget* SpaceMapView::buildFolderCard()
{
    auto* card = new Card(20, true);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_up = new RoundIconButton(u"chevron.left"_sym, 28, 13);
    m_up->setToolTip(localized(QStringLiteral("spacemap.up")));
    m_up->setAccessibleName(localized(QStringLiteral("spacemap.up")));
    // The desktop's own "up one folder" chord in file managers.
    m_up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    connect(m_up, &QAbstractButton::clicked, m_model, &SpaceMapViewModel::goUp);
    // Off at the top: the keyboard that went up waits beside it, not on the chart or a row,
    // where the next Return would open a folder.
    KeyboardAccess::keepFocusThroughWork(*m_up);
    header->addWidget(m_up);

    m_crumbScroll = new CrumbScroll;
    m_crumbScroll->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not switch scrolling off: the horizontal bar still holds range and
    // position, which showNewest() uses.
    m_crumbScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_crumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_crumbScroll->setWidgetResizable(true);
    // The width may shrink below the hint, down to the strip's minimum, while the height follows
    // the crumbs.
    m_crumbScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_crumbScroll->viewport()->setAutoFillBackground(false);
    // The crumbs are the stops; the strip scrolls to the one with the keyboard.
    m_crumbScroll->setFocusPolicy(Qt::NoFocus);
    m_crumbStrip = new QWidget;
    m_crumbLayout = new QHBoxLayout(m_crumbStrip);
    m_crumbLayout->setContentsMargins(0, 0, 0, 0);
    m_crumbLayout->setSpacing(4);
    m_crumbScroll->setWidget(m_crumbStrip);
    // After setWidget, which turns the fill on: the crumbs lie on the card itself.
    m_crumbStrip->setAutoFillBackground(false);
    header->addWidget(m_crumbScroll);
    header->addStretch(1);
    header->addSpacing(12);

    m_total = new FitLabel(formatBytes(0), Theme::font(28, QFont::Bold), Theme::accent());
    m_total->setGradient(Theme::heroGradient());
    m_total->setMinimumScale(1);
    m_total->setAnimatesChanges(true);
    // The figure is never cut: deep in a folder tree the crumbs give way and scroll instead.
    m_total->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    header->addWidget(m_total);
    column->addLayout(header);

    // This line and the eyebrow below share one role; showStatus() shows one of them at a time, or
    // neither.
    m_measuringLine = new QWidget;
    auto* measuring = new QHBoxLayout(m_measuringLine);
    measuring->setContentsMargins(0, 0, 0, 0);
    measuring->setSpacing(8);
    m_measuringBar = new UsageBar(0, 6, Theme::accent());
    m_measuringBar->setMaximumWidth(200);
    measuring->addWidget(m_measuringBar, 1);
    m_measuringText = new FitLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_measuringText->setAnimatesChanges(true);
    measuring->addWidget(m_measuringText, 2);
    column->addWidget(m_measuringLine);
    m_eyebrow = new StatusEyebrow(QString(), Theme::success());
    column->addWidget(m_eyebrow, 0, Qt::AlignLeading);

    // Three pages take turns here: the chart, the spinner and the empty state. showLoading() picks
    // one, and mapPage() tells which by comparing the current widget.
    m_map = new QStackedWidget;
    // Small enough that the card's whole column fits the least window in every language (the
    // Arabic and CJK faces stand taller); the map takes all the height there is beyond it.
    m_map->setMinimumHeight(kLeastMapHeight);
    m_chart = new SpaceBubbleChart;
    m_chart->setUserFolderNames(m_userFolders);
    // Bubbles go through openNode(), which reveals an entry that is not a folder. List rows use
    // openFolder() instead, as they carry a reveal button of their own.
    m_chart->setOnSelect([this](const SpaceNode& node) { openNode(node); });
    m_chart->setAccessibleName(localized(QStringLiteral("spacemap.largest")));
    m_map->addWidget(m_chart);
    m_spinnerPage = new QWidget;
    auto* spinning = new QVBoxLayout(m_spinnerPage);
    spinning->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    m_map->addWidget(m_spinnerPage);
    m_empty = new EmptyStateView(u"folder"_sym, localized(QStringLiteral("spacemap.empty.title")),
                                 localized(QStringLiteral("spacemap.empty.message")));
    m_map->addWidget(m_empty);
    column->addWidget(m_map, 1);

    // Wrapping: a hint of one long line would widen the card past its place beside the list.
    m_hint = labelWithSymbol(u"hand.tap"_sym, localized(QStringLiteral("spacemap.hint")), Theme::fontCallout(), true);
    column->addWidget(m_hint);
    m_folderCard = card;
    return card;
}

QWidget* SpaceMapView::buildLargestPanel()
{
    auto* card = new Card(16, false);
    // The fixed width keeps long names from taking space away from the chart.
    card->setFixedWidth(300);
    auto* column = new QVBoxLayout(card);
    // The card's padding is the whole margin, without the style's layout margin inside it: the
    // rows' names need every pixel of the 300 (at the window's first size the list scrolls, and
    // its bar takes its share).
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new ThemedLabel(localized(QStringLiteral("spacemap.largest")), Theme::fontHeadline(), Theme::textPrimary());
    title->setObjectName(QStringLiteral("largestTitle"));
    // The panel is 300 wide: a longer title (French says "Éléments les plus volumineux") takes a
    // second line rather than being cut.
    title->setWordWrap(true);
    column->addWidget(title);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The rows are the stops and the list scrolls to them.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget;
    m_rowLayout = new QVBoxLayout(list);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    m_remainder = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_remainder->setContentsMargins(8, 8, 8, 0);
    m_remainder->setWordWrap(true);
    // The remainder line and the stretch must stay behind the rows. showListing() inserts row i at
    // index i, so with three rows the remainder is at index 3 and the stretch at 4.
    m_rowLayout->addWidget(m_remainder);
    m_rowLayout->addStretch(1);
    scroll->setWidget(list);
    // After setWidget, which turns the fill on: the rows lie on the card itself.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    column->addWidget(labelWithSymbol(u"lock.shield"_sym, localized(QStringLiteral("spacemap.readOnly")),
                                      Theme::fontCaption(), true));
    return card;
}

void SpaceMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Measuring waits for the view to be shown, so building it costs no scan. Qt sends this event
    // at every show, which means start() is called again whenever the view comes back.
    m_model->start();
}

void SpaceMapView::openNode(const SpaceNode& node)
{
    // Packages (applications among them) are not folders here: they are shown, not entered.
    if (!node.isDirectory) {
        m_reveal.reveal(node.url, this);
        return;
    }
    m_model->open(node.url);
}

void SpaceMapView::openFolder(const SpaceNode& node)
{
    // An entry that is not a folder is ignored here; its row offers the reveal button and the menu
    // for it.
    if (node.isDirectory)
        m_model->open(node.url);
}

// Rebuilds the breadcrumb strip from the model's path and scrolls it to the current folder. The
// steps after the loop have to run in their order, because each one uses sizes settled by the one
// before.
void SpaceMapView::showPath()
{
    const std::vector<fs::path>& path = m_model->path();
    // The path starts with the root itself, so one element means there is nothing above.
    const bool atRoot = path.size() < 2;
    m_up->setEnabled(!atRoot);
    m_up->setWash(atRoot ? 0.04 : 0.1);
    m_up->setSymbolColor(atRoot ? Theme::textSecondary() : Theme::accent());

    while (QLayoutItem* item = m_crumbLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deferred: the crumb that was clicked is still in its own click handler.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting it does not delete the widget
        // it held; the two are released separately.
        delete item;
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A separator goes in front of each crumb but the first, so three folders give five
        // widgets.
        if (i > 0)
            m_crumbLayout->addWidget(new SymbolView(u"chevron.right"_sym, fadedColor(Theme::textSecondary(), 0.7), Symbols::glyphSizeForText(9)),
                                     0, Qt::AlignVCenter);
        // For a path of three, crumb 0 carries the house, crumbs 0 and 1 can be clicked, and crumb
        // 2 is the current folder.
        auto* crumb = new CrumbButton(m_model->crumbTitle(path[i]), i == 0, i + 1 == path.size());
        // The index is captured by value and stays right because a changed path rebuilds the
        // crumbs. With the model as context, the connection ends when the model does.
        connect(crumb, &QAbstractButton::clicked, m_model, [model = m_model, i] { model->goTo(int(i)); });
        m_crumbLayout->addWidget(crumb, 0, Qt::AlignVCenter);
    }
    // Laid out here and now, not on the next turn of the event loop: a strip still at its old
    // width would be scrolled to the old end and show nothing until the next resize. New
    // crumbs would also wait for a queued show.
    for (int i = 0; i < m_crumbLayout->count(); ++i)
        if (QWidget* widget = m_crumbLayout->itemAt(i)->widget())
            widget->setVisible(true);
    // First the strip's own layout settles, which gives the new size hint; then the header is told
    // that the hint changed and lays itself out, which gives the viewport its new width.
    m_crumbLayout->activate();
    m_crumbScroll->updateGeometry();
    if (QLayout* header = m_crumbScroll->parentWidget() ? m_crumbScroll->parentWidget()->layout() : nullptr)
        header->activate();
    // At least as wide as the crumbs, and never narrower than the viewport. Crumbs of 300 in a
    // viewport of 180 leave 120 to scroll; crumbs of 100 are stretched to 180. Resizing the strip
    // is also what makes the scroll area update its range.
    m_crumbStrip->resize(std::max(m_crumbStrip->sizeHint().width(), m_crumbScroll->viewport()->width()),
                         m_crumbScroll->viewport()->height());
    // Only now is the maximum the new trailing edge; any earlier it would belong to the old path.
    static_cast<CrumbScroll*>(m_crumbScroll)->showNewest();
}

// Brings total, chart, rows and remainder in line with the model's listing. It may run many times
// while a listing grows, so rows are refilled in place and keep their hover and their position in
// the focus order.
void SpaceMapView::showListing()
{
    const SpaceListing& listing = m_model->listing();
    m_total->setText(formatBytes(listing.totalBytes));
    m_chart->setNodes(listing.nodes);

    // The rows' shares are divided by this, so an empty folder must not give 0.
    const qint64 total = std::max<qint64>(listing.totalBytes, 1);
    const std::size_t count = listing.nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const SpaceNode& node = listing.nodes[i];
        // The node is captured as a copy: the reference points into the model's listing, which can
        // be replaced long before the row is clicked.
        auto open = [this, node] { openFolder(node); };
        if (i < m_rows.size()) {
            m_rows[i]->setNode(node, total, open);
            continue;
        }
        auto* row = new SpaceListRow(node, total, open, m_reveal, m_userFolders);
        // Index i is right after the existing rows and before the remainder line, because m_rows
        // holds exactly i rows at this point.
        m_rowLayout->insertWidget(int(i), row);
        m_rows.push_back(row);
    }
    // Surplus rows go from the end: five rows for three nodes lose indexes 4 and 3. They leave
    // m_rows at once, although their deletion is deferred, so that the next listing cannot refill
    // a row about to disappear.
    while (m_rows.size() > count) {
        // Deferred: the row that opened a folder is still in its own handler.
        m_rows.back()->hide();
        m_rows.back()->deleteLater();
        m_rows.pop_back();
    }
    // The entries left out of the list are summed up in one line. When there are none it is hidden
    // with its old text, which is why remainderText() checks visibility first.
    m_remainder->setVisible(listing.remainderCount >= 1);
    if (listing.remainderCount >= 1)
        m_remainder->setText(localizedFormat(QStringLiteral("spacemap.more"),
                                             {listing.remainderCount, formatBytes(listing.remainderBytes)}));
    // The page on show depends on whether there are nodes, and the status on whether the listing
    // is partial, so both are brought up to date with it.
    showLoading();
}

void SpaceMapView::showLoading()
{
    const bool loading = m_model->isLoading();
    if (m_action)
        m_action->setFace(HeaderFace::refreshOrStop(loading));
    const bool hasNodes = !m_model->listing().nodes.empty();
    // Nodes win over loading, so a listing that is still growing is already drawn. The spinner
    // appears only while there is nothing to draw, and the empty state only once loading has ended
    // without nodes.
    m_map->setCurrentWidget(hasNodes ? static_cast<QWidget*>(m_chart) : loading ? m_spinnerPage : m_empty);
    showStatus();
}

void SpaceMapView::showProgress()
{
    // Progress changes neither the page nor the header button, so the status line is enough for
    // this frequent signal.
    showStatus();
}

void SpaceMapView::showVolume()
{
    const std::optional<VolumeSummary>& volume = m_model->volume();
    // A volume without a name of its own carries the stand-in "home disk", which the caption
    // beside it already says.
    m_volumeName->setVisible(volume && volume->name != StorageAnalyzerService::defaultVolumeName());
    m_volumeUsage->setVisible(volume.has_value());
    double fraction = 0;
    if (volume) {
        // Never negative, even if more is reported available than the volume holds. With 500 in
        // total and 200 available, 300 are used and the bar stands at 0.6.
        const qint64 used = std::max<qint64>(volume->totalBytes - volume->availableBytes, 0);
        fraction = volume->totalBytes >= 1 ? double(used) / double(volume->totalBytes) : 0.0;
        m_volumeName->setText(safeDisplayText(volume->name));
        m_volumeUsage->setText(localizedFormat(QStringLiteral("spacemap.volumeUsage"),
                                               {formatBytes(used), formatBytes(volume->availableBytes),
                                                formatBytes(volume->totalBytes)}));
    }
    // Set outside the branch, so that a volume that has gone resets the bar to 0 instead of
    // leaving the last figure.
    m_volumeBar->setFraction(fraction);
    m_volumeBar->setAccessibleDescription(formatPercent(fraction));
}

void SpaceMapView::showStatus()
{
    // Kept in a member because statusWidget() answers from it later, without asking the model
    // again.
    m_status = statusLine(m_model->isLoading(), m_model->measured(), m_model->total(), m_model->listing().isPartial,
                          m_model->lastMeasured());
    using Kind = StatusLine::Kind;
    // Visibility follows from the kind alone: measuring shows the bar, partial and measured share
    // the eyebrow in different colours, and none hides both.
    m_measuringLine->setVisible(m_status.kind == Kind::measuring);
    m_eyebrow->setVisible(m_status.kind == Kind::partial || m_status.kind == Kind::measured);
    switch (m_status.kind) {
    case Kind::measuring:
        m_measuringBar->setFraction(m_status.fraction);
        m_measuringText->setText(m_status.text);
        break;
    case Kind::partial:
        m_eyebrow->setText(m_status.text);
        m_eyebrow->setColor(Theme::warning());
        break;
    case Kind::measured:
        m_eyebrow->setText(m_status.text);
        m_eyebrow->setColor(Theme::success());
        break;
    case Kind::none:
        break;
    }
}

std::vector<SpaceListRow*> SpaceMapView::rows() const
{
    // The vector is a copy, but the rows still belong to the view; a pointer is good only until a
    // shorter listing removes its row.
    return m_rows;
}

QString SpaceMapView::remainderText() const
{
    // isVisibleTo() asks whether the label would show if this view did, so the answer is right
    // even before the window opens. A hidden label still holds its last text, which must not be
    // reported.
    return m_remainder->isVisibleTo(this) ? m_remainder->text() : QString();
}

QStringList SpaceMapView::crumbTitles() const
{
    QStringList titles;
    // Built from the model's path, the same source showPath() uses, and not read back from the
    // buttons.
    for (const fs::path& element : m_model->path())
        titles << m_model->crumbTitle(element);
    return titles;
}

QString SpaceMapView::totalText() const
{
    return m_total->text();
}

QString SpaceMapView::volumeText() const
{
    return m_volumeUsage->isVisibleTo(this) ? m_volumeUsage->text() : QString();
}

QString SpaceMapView::volumeName() const
{
    // isHidden() looks at the label's own flag, set by showVolume(), and not at whether its
    // parents are on screen.
    return m_volumeName->isHidden() ? QString() : m_volumeName->text();
}

double SpaceMapView::volumeFraction() const
{
    return m_volumeBar->fraction();
}

SpaceMapView::MapPage SpaceMapView::mapPage() const
{
    if (m_map->currentWidget() == m_chart)
        return MapPage::chart;
    // The empty page is the answer for whatever is neither chart nor spinner, so a fourth page
    // would need a case of its own here.
    return m_map->currentWidget() == m_spinnerPage ? MapPage::spinner : MapPage::empty;
}

QWidget* SpaceMapView::statusWidget() const
{
    // Names the widget that showStatus() made visible for the stored state; null means that no
    // status is shown.
    switch (m_status.kind) {
    case StatusLine::Kind::measuring:
        return m_measuringLine;
    case StatusLine::Kind::partial:
    case StatusLine::Kind::measured:
        return m_eyebrow;
    case StatusLine::Kind::none:
        return nullptr;
    }
    // The cases above return for each named kind; without a default label, a compiler can warn
    // when a new kind is added and not handled.
    return nullptr;
}
