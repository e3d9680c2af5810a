/*
 * Builds and runs the dashboard screen. The constructor creates the fixed widgets and connects the
 * model's change signals to sync functions, which read the model again and rewrite their part of
 * the screen; clicks go back as calls on the model or through the open callback. While the screen
 * shows, one cancellable task drives the sampling: a finished sample arms a timer for the next.
 * The viewport's width decides whether the top cards and the tiles stand in a row or wrap. The
 * metric cards are built after the first paint or on request, and their sync does nothing until
 * then.
 */
#include "screens/dashboard/DashboardView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/NumberAndUnit.h"
#include "common/SettingsStore.h"
#include "models/UsedShare.h"
#include "screens/ToneColor.h"
#include "screens/UsageTone.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/MetricDetailSheet.h"
#include "services/AppServices.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ColorScheme.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/Divider.h"
#include "ui/FitLabel.h"
#include "ui/FirstPaint.h"
#include "ui/FixedWidthText.h"
#include "ui/GlanceTile.h"
#include "ui/InfoBanner.h"
#include "ui/MetricCard.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ProcessRow.h"
#include "ui/ScreenPage.h"
#include "ui/SettledLayout.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/SpaceBubbleChart.h"
#include "ui/Spinner.h"
#include "ui/StatusEyebrow.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ThemeHues.h"
#include "ui/ThemedLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <utility>

using namespace std::chrono_literals;
using DashboardRules::Tint;

namespace {

const QString kDash = QStringLiteral("\u2014");

ThemeColor tintColor(Tint tint)
{
    switch (tint) {
    case Tint::blue:
        return Theme::blue();
    case Tint::purple:
        return Theme::purple();
    case Tint::orange:
        return Theme::orange();
    case Tint::teal:
        return Theme::teal();
    case Tint::green:
        return Theme::green();
    case Tint::grey:
        return Theme::grey();
    case Tint::success:
        return Theme::success();
    case Tint::warning:
        return Theme::warning();
    case Tint::danger:
        return Theme::danger();
    }
    // Grey also serves a value outside the enumerators, which none of the cases would catch.
    return Theme::grey();
}

std::vector<QColor> colorsOf(const GradientPair& pair)
{
    return {pair[0], pair[1]};
}

// The home card: a standard elevated card with a soft pink glow rising from its bottom-trailing
// corner, a radial gradient clipped to the card (nothing is blurred while painting).
class HomeCard : public Card {
public:
    HomeCard() : Card(28, true) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The card paints first and the glow goes over it; child widgets paint after their parent,
        // so texts and buttons stay above the glow.
        Card::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The clip is what keeps the glow inside the rounded corners: the disc reaches 200 from a
        // centre that lies just 90 from the side and 70 from the bottom.
        clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        p.setClipPath(clip);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A disc 260 across at the bottom-trailing corner, moved 40 outwards and 60 down, with
        // its edge spread over 70 on each side.
        const qreal radius = 130;
        const qreal spread = 70;
        // In a card of 600 by 300 the centre is at x = 600 - 130 + 40 = 510 and y = 300 - 130 + 60
        // = 230; right to left it is mirrored to x = 90.
        const QPointF centre(rtl ? radius - 40 : width() - radius + 40, height() - radius + 60);
        QRadialGradient glow(centre, radius + spread);
        QColor pink = colorFromHex(u"F7B6D2");
        // The stops below are relative strengths; the factor turns them into the painted opacity,
        // so the centre gets 0.35 and the stop of 0.5 gets 0.175.
        const auto at = [&](qreal opacity) { return withOpacity(pink, 0.35 * opacity); };
        glow.setColorAt(0, at(1));
        // Stops are fractions of the outer radius of 200: this one falls at 60 / 200 = 0.3 and the
        // next at 130 / 200 = 0.65. The last is fully transparent, so the disc ends without a
        // visible edge.
        glow.setColorAt((radius - spread) / (radius + spread), at(0.92));
        glow.setColorAt(radius / (radius + spread), at(0.5));
        glow.setColorAt(1, at(0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius + spread, radius + spread);
    }
};

// "Health 82" with a heart, in the health colour on a faint capsule of it.
class HealthCapsule : public QWidget {
public:
    void set(const QString& text, const ThemeColor& color)
    {
        m_text = text;
        m_color = color;
        setAccessibleName(text);
        // The width in sizeHint follows the text, so the layout has to ask again; the repaint is
        // needed as well, for a change of colour that leaves the size alone.
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font11());
        const qreal glyph = Symbols::glyphSizeForText(11);
        // Padding of 10, the heart, a gap of 4, the text and again 10, rounded up so that a
        // fraction does not cut the text. paintEvent takes the same 24 off the width for its
        // label, so the two must change together.
        return QSize(int(std::ceil(10 + glyph + 4 + metrics.horizontalAdvance(m_text) + 10)),
                     int(std::ceil(std::max(metrics.height(), glyph) + 10)));
    }
    // The minimum equals the hint, so a narrow row does not squeeze the capsule and cut its text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = schemeOf(*this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve(scheme, 0.12));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The painter does not mirror coordinates for a right-to-left layout, so the places of the
        // heart and the label are worked out for both directions.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal glyph = Symbols::glyphSizeForText(11);
        const QColor ink = m_color.resolve(scheme);
        const QRectF heart(rtl ? r.width() - 10 - glyph : 10, (r.height() - glyph) / 2, glyph, glyph);
        Symbols::draw(p, heart, u"heart.fill"_sym, ink, glyph, layoutDirection());
        p.setFont(font11());
        p.setPen(ink);
        const QRectF label = rtl ? QRectF(10, 0, r.width() - 24 - glyph, r.height())
                                 : QRectF(14 + glyph, 0, r.width() - 24 - glyph, r.height());
        p.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
    }

private:
    static QFont font11() { return Theme::font(11, QFont::DemiBold); }

    QString m_text;
    ThemeColor m_color;
};

// The reclaimable figure: a large number filled with the hero gradient and its smaller unit on
// the same baseline, on one line, shrinking down to half size before it would not fit.
class ReclaimFigure : public QWidget {
public:
    // The widget takes the width on offer, so the figure shrinks when the card really is too
    // narrow. The fixed height is that of the full-size number font, so the card's height stays
    // the same when the figure shrinks.
    ReclaimFigure() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

    void set(const QString& number, const QString& unit)
    {
        // The same texts end here, so repeated syncs cost no new layout and no repaint.
        if (number == m_number && unit == m_unit)
            return;
        m_number = number;
        m_unit = unit;
        setAccessibleName(unit.isEmpty() ? number : number + u' ' + unit);
        updateGeometry();
        update();
    }
    QString text() const { return m_unit.isEmpty() ? m_number : m_number + u' ' + m_unit; }

    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(naturalWidth())), int(std::ceil(QFontMetricsF(numberFont()).height())));
    }
    // Half the natural width matches the smallest scale in paintEvent; a lower minimum would let
    // the layout give less room than the figure can shrink to.
    QSize minimumSizeHint() const override { return QSize(int(std::ceil(naturalWidth() * 0.5)), sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = schemeOf(*this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal natural = naturalWidth();
        // A natural width of 400 in 300 gives a scale of 0.75; in 150 the ratio is 0.375 and the
        // floor of 0.5 takes over.
        const qreal scale = natural > width() ? std::max(0.5, width() / natural) : 1.0;
        const QFontMetricsF numberMetrics(numberFont());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Number then unit from the leading edge; both sit on the number's baseline.
        p.scale(scale, scale);
        // The painter is already scaled, so the width is converted to its units: 300 at a scale of
        // 0.75 is 400. Without this a right-to-left figure would not start at the widget's right
        // edge.
        const qreal w = width() / scale;
        const qreal baseline = numberMetrics.ascent();
        const qreal numberWidth = numberMetrics.horizontalAdvance(m_number);
        const qreal unitWidth = QFontMetricsF(unitFont()).horizontalAdvance(m_unit);
        const qreal numberX = rtl ? w - numberWidth : 0;
        const qreal unitX = rtl ? numberX - 8 - unitWidth : numberWidth + 8;
        QPainterPath number;
        // The number is filled as an outline, so the gradient can span the number's own bounds
        // instead of the whole widget, and a short number shows all of its colours too.
        number.addText(numberX, baseline, numberFont(), m_number);
        p.fillPath(number, Theme::heroGradient().in(number.boundingRect(), layoutDirection()));
        if (!m_unit.isEmpty()) {
            p.setFont(unitFont());
            p.setPen(Theme::accent().resolve(scheme));
            p.drawText(QPointF(unitX, baseline), m_unit);
        }
    }

private:
    static QFont numberFont() { return Theme::font(72, QFont::Black); }
    static QFont unitFont() { return Theme::font(26, QFont::Bold); }
    qreal naturalWidth() const
    {
        // Must stay in step with paintEvent, which puts the same 8 between number and unit. A
        // number of 160 and a unit of 40 give 160 + 8 + 40 + 2 = 210.
        qreal width = QFontMetricsF(numberFont()).horizontalAdvance(m_number);
        if (!m_unit.isEmpty())
            width += 8 + QFontMetricsF(unitFont()).horizontalAdvance(m_unit);
        return width + 2;
    }

    QString m_number;
    QString m_unit;
};

// The Clean button: "Clean" over the size it frees, in small monospaced figures, after the
// sparkles, on the primary capsule.
class QuickCleanButton : public PrimaryGradientButton {
public:
    QuickCleanButton() : PrimaryGradientButton(localized(QStringLiteral("home.clean")), u"sparkles"_sym) {}

    void setSize(const QString& size)
    {
        m_size = size;
        // The size is painted separately and is not part of text(), so the accessible name has to
        // add it.
        setAccessibleName(text() + u' ' + size);
        updateGeometry();
        update();
    }
    const QString& size() const { return m_size; }

    QSize sizeHint() const override
    {
        // The two lines share one column as wide as the wider of them; paintEvent computes the
        // same value, and both must agree or the text would be cut.
        const qreal label = std::max(QFontMetricsF(font()).horizontalAdvance(text()),
                                     FixedWidthText::advance(sizeFont(), m_size));
        // The height comes from the two fonts alone, not from the texts, which lets buildHomeCard
        // read it before a size has been set.
        const qreal height = QFontMetricsF(font()).height() + QFontMetricsF(sizeFont()).height();
        return QSize(int(std::ceil(18 + 14 + 10 + label + 20)), int(std::ceil(height + 14)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = schemeOf(*this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setOpacity(paintOpacity());
        const QRectF bounds(rect());
        const qreal scale = paintScale();
        // Scaling happens about the centre: the centre is moved to the origin, scaled there and
        // moved back. A plain scale would pull the button towards its top-left corner.
        if (scale != 1.0) {
            p.translate(bounds.center());
            p.scale(scale, scale);
            p.translate(-bounds.center());
        }
        paintCapsule(p, bounds, scheme);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QFontMetricsF titleMetrics(font());
        const QFontMetricsF sizeMetrics(sizeFont());
        const qreal label = std::max(titleMetrics.horizontalAdvance(text()), FixedWidthText::advance(sizeFont(), m_size));
        // Icon, gap and label are centred as one group. With a label of 96 in a button 200 wide
        // the total is 120, so the group starts at 40 and the text at 64; right to left the text
        // starts at 40 and the icon at 146.
        const qreal total = 14 + 10 + label;
        const qreal start = bounds.center().x() - total / 2;
        const QRectF glyph(rtl ? start + total - 14 : start, bounds.center().y() - 7, 14, 14);
        Symbols::draw(p, glyph, symbol(), Qt::white, 14, layoutDirection());
        const qreal textX = rtl ? start : start + 24;
        // The two lines are centred as one block: the title takes the upper part and the size
        // starts where the title's height ends.
        const qreal top = bounds.center().y() - (titleMetrics.height() + sizeMetrics.height()) / 2;
        const Qt::Alignment edge = rtl ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRectF(textX, top, label, titleMetrics.height()), edge | Qt::AlignVCenter, text());
        p.setFont(sizeFont());
        p.setPen(withOpacity(Qt::white, 0.85));
        // Drawn by the same helper that measured it for the label's width, so the figures fit the
        // column reserved for them.
        FixedWidthText::draw(p, QRectF(textX, top + titleMetrics.height(), label, sizeMetrics.height()),
                             edge | Qt::AlignVCenter, m_size);
        // Painted last, so the ring lies over the capsule instead of under it.
        if (hasFocus())
            paintFocusRing(p, bounds, scheme);
    }

private:
    static QFont sizeFont() { return Theme::monospaceFont(10); }

    QString m_size;
};

// A borderless button of accent text with a trailing symbol (Review →).
class LinkButton : public CapsuleButton {
public:
    LinkButton(const QString& text, const QString& symbol)
        : CapsuleButton(text, symbol, Theme::font(13, QFont::DemiBold), 2, 6, nullptr)
    {
        setSymbolTrailing(true);
    }

protected:
    // Left empty so that no capsule is painted behind the text, which labelColor gives the accent
    // colour.
    void paintCapsule(QPainter&, const QRectF&, ColorScheme) override {}
    QColor labelColor(ColorScheme scheme) const override { return Theme::accent().resolve(scheme); }
};

// Lays widgets out in a line without margins; a null entry becomes a stretch. So row({a, nullptr,
// b}, 8) puts a and b at opposite ends, and row({a, nullptr}, 0) keeps a at the leading edge at
// its own width. The returned widget has no parent until a layout takes it in.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) {
        if (w)
            layout->addWidget(w);
        else
            layout->addStretch(1);
    }
    return widget;
}

} // namespace

// ---- the screen ----

DashboardView::DashboardView(AppServices& services, Open open, bool automaticallyRefresh,
                             std::unique_ptr<DashboardViewModel> model, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_settings(*services.settings)
    , m_open(std::move(open))
    , m_automaticallyRefresh(automaticallyRefresh)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    // A model passed in is used as it is, otherwise the view makes its own. Either way ownership
    // leaves the smart pointer and passes to the view as QObject parent, so the model must not be
    // deleted anywhere else.
    m_model = model ? model.release() : new DashboardViewModel(&services);
    m_model->setParent(this);

    // One tick, one sample: the timer is started again by armNextSample when the sample reports
    // its end, so a slow sample cannot be overtaken by the next.
    m_loopTimer.setSingleShot(true);
    connect(&m_loopTimer, &QTimer::timeout, this, &DashboardView::sampleNow);

    QVBoxLayout* page = screenPage(this);
    m_body = page->parentWidget();
    // The width on offer is the viewport's: the page itself never gets narrower than what it
    // holds, which is what must change when the window narrows.
    m_viewport = m_body->parentWidget();
    m_viewport->installEventFilter(this);

    auto* top = new QWidget;
    // The volume's free space under the chart changes with each sample, its card's size hardly
    // ever: that stays in the card.
    m_topLayout = new Settled<QBoxLayout>(QBoxLayout::LeftToRight, top);
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(kSpacing);
    m_homeCard = buildHomeCard();
    m_diskCard = buildDiskCard();
    // The home card takes the spare width through its stretch of 1; the disk card's width and this
    // alignment are changed by arrange when the cards are stacked.
    m_topLayout->addWidget(m_homeCard, 1, Qt::AlignTop);
    m_topLayout->addWidget(m_diskCard, 0);
    page->addWidget(top);

    page->addWidget(buildTiles());
    // The live cards stand below the first screenful: they are built once the screen has been
    // painted (or when asked for), so their faces and figures do not hold up the first frame.
    m_system = new QWidget;
    auto* system = new QVBoxLayout(m_system);
    system->setContentsMargins(0, 0, 0, 0);
    system->setSpacing(page->spacing());
    page->addWidget(m_system);
    page->addWidget(buildProcesses());

    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);
    page->addStretch(1);

    // Built now so the window finds it; hidden until the header takes it over.
    m_refresh = new HeaderButton(HeaderFace::refresh(), this);
    m_refresh->button()->setToolTip(localized(QStringLiteral("common.refresh")));
    connect(m_refresh, &HeaderButton::clicked, this, [this] { m_model->refreshAndEstimate(); });

    DashboardViewModel* vm = m_model;
    connect(vm, &DashboardViewModel::busyChanged, this, &DashboardView::syncHome);
    // The last scan and the reclaimable amount both decide the cleanup tile as well as parts of
    // the home card, so each of the two signals has to refresh both places.
    connect(vm, &DashboardViewModel::lastScanChanged, this, [this] {
        syncHome();
        syncTiles();
    });
    connect(vm, &DashboardViewModel::reclaimableChanged, this, [this] {
        syncReclaimable();
        syncTiles();
    });
    connect(vm, &DashboardViewModel::healthChanged, this, &DashboardView::syncHealth);
    connect(vm, &DashboardViewModel::overviewChanged, this, [this] {
        syncChart();
        syncTiles();
    });
    connect(vm, &DashboardViewModel::sampleChanged, this, [this] {
        syncDisk();
        syncCards();
    });
    connect(vm, &DashboardViewModel::batteryChanged, this, &DashboardView::syncCards);
    connect(vm, &DashboardViewModel::temperatureChanged, this, &DashboardView::syncCards);
    connect(vm, &DashboardViewModel::historiesChanged, this, &DashboardView::syncCards);
    connect(vm, &DashboardViewModel::topProcessesChanged, this, &DashboardView::syncProcesses);
    m_outcome->follow(vm);
    // Each outcome is brought into sight where it stands, below the processes: an empty one too,
    // or a clean that found nothing would seem to have done nothing. It stays in sight while the
    // refresh and estimate that follow a clean regrow the cards above it, unless the person moves
    // first; a keyboard left above the view rests on the banner.
    connect(vm, &DashboardViewModel::lastOutcomeChanged, this, [this] {
        // The hold of an earlier outcome goes first, so two are not at work at the same time;
        // without a banner no new one is made.
        delete m_outcomeHold.data();
        if (CleanOutcomeBanner* banner = outcomeBanner())
            m_outcomeHold = new SightHold(banner, banner->banner(), this);
    });
    connect(vm, &DashboardViewModel::showConfirmChanged, this, &DashboardView::syncConfirm);
    // The mode can change from within the open sheet, which passes it to the model, or in the
    // model itself. Writing the model's value back keeps the two alike.
    connect(vm, &DashboardViewModel::modeChanged, this, [this] {
        if (m_sheet)
            m_sheet->setMode(m_model->mode());
    });
    // The source is a setting and not a field of the model, so none of the model's signals above
    // would tell the temperature card of its change.
    connect(&m_settings, &SettingsStore::temperatureSourceChanged, this, &DashboardView::syncCards);

    // The signals report changes from here on, so the model's present state has to be read once by
    // hand. syncTiles must come before arrange, which places the tiles it made; syncCards returns
    // at once, as the cards are not built yet.
    syncHome();
    syncReclaimable();
    syncHealth();
    syncDisk();
    syncChart();
    syncTiles();
    syncCards();
    syncProcesses();
    m_outcome->setOutcome(m_model->lastOutcome());
    // A provisional width, so the layout has a definite form before the viewport's first resize
    // brings the real one.
    arrange(960);
    afterFirstPaint(*m_homeCard, this, [this] { buildSystemSection(); });
}

DashboardView::~DashboardView()
{
    // Cancelled first, so that work still holding this token can see that the showing is over.
    if (m_task)
        m_task->cancel();
    // The widgets go first; the model, a child, follows without calling back into them.
    m_model->disconnect(this);
    // Both sheets work with the model: one holds callbacks into it, the other got a reference.
    // Deleting them here, before the base class deletes the view's children, keeps them from
    // outliving it.
    delete m_sheet.data();
    delete m_detail.data();
}

QWidget* DashboardView::headerActions()
{
    return m_refresh->button();
}

// ---- the periodic task ----

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A live task means sampling already runs; starting another for a second show event would
    // leave two chains sampling side by side.
    if (!m_automaticallyRefresh || (m_task && !m_task->isCancelled()))
        return;
    // After the first paint a later showing has nothing to wait for and starts its task at once.
    if (m_painted) {
        startTask();
        return;
    }
    // The screen can be shown, hidden and shown again before it is ever painted. The flag lets the
    // first of these register the callback and keeps the others from adding more.
    if (std::exchange(m_awaitingPaint, true))
        return;
    afterFirstPaint(*m_homeCard, this, [this] {
        m_painted = true;
        // The paint callback can arrive when the screen is hidden again or a task already runs, so
        // both are checked anew. If it is hidden, the next showEvent finds m_painted set and
        // starts the task itself.
        if (isVisible() && !(m_task && !m_task->isCancelled()))
            startTask();
    });
}

void DashboardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_task)
        m_model->endTask(m_task);
    // A tick may already be armed for the next sample; stopping the timer keeps it from firing
    // while the screen is hidden.
    m_loopTimer.stop();
}

void DashboardView::startTask()
{
    // Each showing gets a token of its own, which is what lets armNextSample tell a late callback
    // of an earlier showing from one of the present.
    m_task = std::make_shared<CancellationToken>();
    const CancellationTokenPtr task = m_task;
    // The callback captures its own copy of the token and not m_task, which may belong to a later
    // showing by the time the callback runs.
    m_model->appear(m_settings.autoScanOnLaunch(), task, [this, task] { armNextSample(task); });
}

// Called back when appear and each later sample are done; it closes the loop of timer, sampleNow
// and sampleLive. If the screen was hidden and shown again meanwhile, the token differs from
// m_task and the old chain ends here. The pause counts from the end of a sample: one that takes 3
// seconds is followed by the next 5 seconds after its own start.
void DashboardView::armNextSample(const CancellationTokenPtr& task)
{
    // Two seconds after the previous sample ended, while the same showing lasts.
    if (task == m_task && !task->isCancelled())
        m_loopTimer.start(2s);
}

void DashboardView::sampleNow()
{
    // A copy, so that the token checked here, the one given to the model and the one captured in
    // the callback are the same object even if m_task is replaced while the sample runs.
    const CancellationTokenPtr task = m_task;
    if (!task || task->isCancelled())
        return;
    m_model->sampleLive([this, task] { armNextSample(task); }, task);
}

// ---- layout by width ----

bool DashboardView::topCardsInRow(int width)
{
    // Both cards at their least width and the gap between them; a width of exactly this sum still
    // gives a row, one pixel less stacks them.
    return width >= kHomeCardMinimumWidth + kSpacing + kDiskCardWidth;
}

bool DashboardView::tilesInRow(int width)
{
    // Four tiles have three gaps between them. Below this width they stand two by two, so the form
    // never has three in a row.
    return width >= 4 * kTileMinimumWidth + 3 * kSpacing;
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event)
{
    // The page's padding on both sides is taken off to get the width the cards can use. The event
    // is merely observed here and goes on to the viewport through the base class.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        arrange(m_viewport->width() - 2 * kPadding);
    return QWidget::eventFilter(watched, event);
}

// Picks the form of the top cards and of the tiles for a content width. The two decisions are
// independent, so the cards may be stacked while the tiles still stand in one row.
void DashboardView::arrange(int width)
{
    // Everything below depends on the width alone, so a resize that changes just the height ends
    // here.
    if (width == m_arrangedWidth)
        return;
    m_arrangedWidth = width;
    const bool topRow = topCardsInRow(width);
    // The layout's real direction is compared as well as the flag, so the two cannot stay apart
    // when the flag's first value differs from the direction the layout was built with.
    if (topRow != m_topInRow || m_topLayout->direction() != (topRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom)) {
        m_topInRow = topRow;
        m_topLayout->setDirection(topRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // In a row the home card keeps its own height at the top beside the disk card. Stacked,
        // the alignment must go, because an aligned item is not stretched to fill its cell.
        m_topLayout->setAlignment(m_homeCard, topRow ? Qt::AlignTop : Qt::Alignment());
    }
    if (topRow)
        m_diskCard->setFixedWidth(kDiskCardWidth);
    else {
        // setFixedWidth set both the minimum and the maximum, so both have to be lifted before the
        // disk card can fill the width of the stacked layout.
        m_diskCard->setMinimumWidth(0);
        m_diskCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const bool tileRow = tilesInRow(width);
    if (tileRow != m_tilesInRow || m_tileGrid->count() == 0) {
        m_tilesInRow = tileRow;
        // The tiles leave the grid before they are placed anew, so each of them ends up in a
        // single cell. The widgets themselves live on.
        for (GlanceTile* tile : m_tiles)
            m_tileGrid->removeWidget(tile);
        for (std::size_t i = 0; i < m_tiles.size(); ++i) {
            // In two columns the index 3 gives row 3 / 2 = 1 and column 3 % 2 = 1; in a row it
            // gives row 0 and column 3. syncTiles places new tiles by the same rule.
            const int r = tileRow ? 0 : int(i) / 2;
            const int c = tileRow ? int(i) : int(i) % 2;
            m_tileGrid->addWidget(m_tiles[i], r, c);
        }
        // Columns 2 and 3 keep existing in the grid after a change from one row to two; with a
        // stretch of 0 they take no share of the width from the two columns in use.
        for (int c = 0; c < 4; ++c)
            m_tileGrid->setColumnStretch(c, tileRow || c < 2 ? 1 : 0);
    }
}

// ---- the home card ----

QWidget* DashboardView::buildHomeCard()
{
    // All alternatives of the card are created here at once: spinner row, prompt and figure, and
    // the two rows of buttons. syncHome then shows and hides them, so it must not run before this
    // function has set the members.
    auto* card = new HomeCard;
    card->setMinimumHeight(300);
    card->setMinimumWidth(kHomeCardMinimumWidth);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(18);

    m_eyebrow = new StatusEyebrow(QString(), Theme::warning());
    auto* health = new HealthCapsule;
    m_health = health;
    // The null entry is a stretch that pushes the health capsule to the trailing edge, away from
    // the status text.
    column->addWidget(row({m_eyebrow, nullptr, health}, 8));

    auto* headlineBlock = new QVBoxLayout;
    headlineBlock->setSpacing(2);
    m_headline = new ThemedLabel(localized(QStringLiteral("home.ready")), Theme::font(22, QFont::DemiBold),
                                 Theme::textPrimary());
    headlineBlock->addWidget(m_headline);

    auto* spinner = new Spinner(14);
    auto* scanningLabel =
        new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontCallout(), Theme::textSecondary());
    m_scanning = new QWidget;
    auto* scanningRow = new QHBoxLayout(m_scanning);
    scanningRow->setContentsMargins(0, 0, 0, 0);
    scanningRow->setSpacing(12);
    scanningRow->addWidget(spinner);
    scanningRow->addWidget(scanningLabel);
    scanningRow->addStretch(1);
    // The fixed height keeps the block from shrinking to the spinner's own height while the larger
    // prompt or figure is hidden.
    m_scanning->setFixedHeight(80);
    headlineBlock->addWidget(m_scanning);

    m_prompt = new FitLabel(localized(QStringLiteral("home.scanPrompt")), Theme::font(46, QFont::Black),
                            Theme::textPrimary());
    m_prompt->setObjectName(QStringLiteral("scanPrompt"));
    m_prompt->setGradient(Theme::heroGradient());
    // The prompt may take two lines and then shrink: at the minimum scale its size of 46 becomes
    // 46 * 0.6 = 27.6.
    m_prompt->setMaximumLines(2);
    m_prompt->setShrinksForWords(true);
    m_prompt->setMinimumScale(0.6);
    headlineBlock->addWidget(m_prompt);

    m_figure = new ReclaimFigure;
    headlineBlock->addWidget(m_figure);
    // The figure counts the Trash, which Clean leaves alone: this line keeps the two apart.
    m_trashNote = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_trashNote->setWordWrap(true);
    m_trashNote->setVisible(false);
    headlineBlock->addWidget(m_trashNote);
    column->addLayout(headlineBlock);

    auto* body = new ThemedLabel(localized(QStringLiteral("home.quickCleanBody")), Theme::fontBody(), Theme::textSecondary());
    body->setWordWrap(true);
    body->setMaximumWidth(420);
    // In a row of its own: a column measures a wrapped label's height at the column's full width,
    // not at the 420 it is held to, and in a wide card (the cards stacked) its last lines were cut.
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->addWidget(body, 1);
    bodyRow->addStretch(0);
    column->addLayout(bodyRow);
    column->addStretch(1);

    m_scanNow = new PrimaryGradientButton(localized(QStringLiteral("home.scanNow")), u"sparkle.magnifyingglass"_sym);
    connect(m_scanNow, &QAbstractButton::clicked, this, [this] { m_model->runScan(); });
    m_scanNowRow = row({m_scanNow, nullptr}, 0);
    column->addWidget(m_scanNowRow);

    m_clean = new QuickCleanButton;
    // The click just asks the model to prepare. The confirmation sheet appears through
    // syncConfirm, once the model reports that it wants one.
    connect(m_clean, &QAbstractButton::clicked, this, [this] { m_model->prepareClean(); });
    m_review = new LinkButton(localized(QStringLiteral("home.review")), u"arrow.right"_sym);
    connect(m_review, &QAbstractButton::clicked, this, [this] { navigate(NavItem::smartScan); });
    m_scanAgain = new SoftCapsuleButton(localized(QStringLiteral("home.scanAgain")), u"arrow.clockwise"_sym);
    // Clean has two lines of text and Scan again one; taking over the height of the first makes
    // the two capsules in this row match.
    m_scanAgain->setMinimumCapsuleHeight(m_clean->sizeHint().height());
    connect(m_scanAgain, &QAbstractButton::clicked, this, [this] { m_model->runScan(); });
    // This row and m_scanNowRow stand at the same place in the column, and syncHome shows exactly
    // one of them.
    m_postScanRow = new QWidget;
    auto* actions = new QHBoxLayout(m_postScanRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(14);
    actions->addWidget(m_clean);
    actions->addWidget(m_review);
    actions->addStretch(1);
    actions->addSpacing(8);
    actions->addWidget(m_scanAgain);
    column->addWidget(m_postScanRow);
    return card;
}

DashboardRules::HomeState DashboardView::homeState() const
{
    return DashboardRules::homeState(m_model->isEstimating(), m_model->lastScan());
}

QString DashboardView::healthText() const
{
    // HealthCapsule is known in this source file alone, so the member holds it through a base
    // pointer. The cast is valid because buildHomeCard assigns nothing else to it; the same goes
    // for the figure and the Clean button below.
    return static_cast<HealthCapsule*>(m_health)->text();
}

QString DashboardView::figureText() const
{
    return static_cast<ReclaimFigure*>(m_figure)->text();
}

QString DashboardView::cleanButtonSize() const
{
    return static_cast<QuickCleanButton*>(m_clean)->size();
}

// Refreshes what depends on the busy flags and the last scan. The amounts and the health score
// have syncs of their own, but the Trash line depends on both state and amount and is therefore
// shown or hidden here and in syncReclaimable.
void DashboardView::syncHome()
{
    const DashboardViewModel& vm = *m_model;
    // Filled by position, so the order must stay that of the members in Flags: loading,
    // estimating, preparing, cleaning. All four are bool, and a swapped pair would compile without
    // a word.
    const DashboardRules::Flags flags{vm.isLoading(), vm.isEstimating(), vm.isPreparingClean(), vm.isCleaning()};
    m_eyebrow->setText(DashboardRules::statusText(vm.lastScan()));
    m_eyebrow->setColor(toneColor(DashboardRules::statusTone(vm.lastScan())));
    m_headline->setVisible(DashboardRules::showsHeadline(vm.lastScan()));
    const DashboardRules::HomeState state = homeState();
    // The three lines compare one state with three values, so exactly one of spinner, prompt and
    // figure is visible.
    m_scanning->setVisible(state == DashboardRules::HomeState::estimating);
    m_prompt->setVisible(state == DashboardRules::HomeState::notScanned);
    m_figure->setVisible(state == DashboardRules::HomeState::ready);
    m_trashNote->setVisible(state == DashboardRules::HomeState::ready && vm.trashBytes() > 0);
    const bool scanNow = DashboardRules::showsScanNow(vm.lastScan(), vm.isEstimating());
    m_scanNowRow->setVisible(scanNow);
    // During a repeated scan the row of Clean, Review and Scan again stays, with Scan again
    // disabled by the estimating flag. Before any scan Scan now shows, and it gives way to this
    // row as soon as an estimate starts.
    m_postScanRow->setVisible(!scanNow);
    m_scanNow->setEnabled(DashboardRules::scanNowEnabled(flags));
    m_clean->setEnabled(DashboardRules::cleanEnabled(flags));
    m_scanAgain->setEnabled(DashboardRules::scanAgainEnabled(flags));
    // Refresh looks at the loading flag alone, so it stays available while an estimate or a clean
    // runs without loading.
    if (m_refresh)
        m_refresh->setEnabled(!vm.isLoading());
}

void DashboardView::syncReclaimable()
{
    const DashboardRules::SizeParts figure = DashboardRules::heroFigure(m_model->reclaimable());
    static_cast<ReclaimFigure*>(m_figure)->set(figure.number.value_or(QStringLiteral("0")), figure.unit.value_or(QString()));
    // The button carries its own amount, quickCleanBytes, which is separate from the reclaimable
    // total of the large figure; the two need not be equal.
    static_cast<QuickCleanButton*>(m_clean)->setSize(formatBytes(m_model->quickCleanBytes()));
    m_trashNote->setText(localizedFormat(QStringLiteral("home.inTrash"), {formatBytes(m_model->trashBytes())}));
    // The amount can change without a change of state, so the line's visibility is decided again
    // here by the same condition as in syncHome.
    m_trashNote->setVisible(homeState() == DashboardRules::HomeState::ready && m_model->trashBytes() > 0);
}

void DashboardView::syncHealth()
{
    const HealthScore& health = m_model->health();
    // The capsule's text and colour are set even while it is hidden, so it is up to date when a
    // score with components arrives.
    m_health->setVisible(DashboardRules::showsHealth(health));
    static_cast<HealthCapsule*>(m_health)->set(DashboardRules::healthText(health.score),
                                               toneColor(DashboardRules::healthTone(health.score)));
}

// ---- the disk card ----

QWidget* DashboardView::buildDiskCard()
{
    auto* card = new Card(22, true);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(12);
    auto* title = new ThemedLabel(localized(QStringLiteral("home.spaceMap")), Theme::fontHeadline(), Theme::textPrimary());
    auto* open = new TextButton(localized(QStringLiteral("home.open")) + QStringLiteral(" \u203A"), Theme::accent(),
                                Theme::font(12, QFont::DemiBold));
    connect(open, &QAbstractButton::clicked, this, [this] { navigate(NavItem::spaceMap); });
    column->addWidget(row({title, nullptr, open}, 8));

    // The chart and the placeholder below share the stretch and the least height of 240; syncChart
    // shows one of them at a time, so the card keeps its shape when the first nodes arrive.
    m_chart = new SpaceBubbleChart;
    m_chart->setAccessibleName(title->text());
    m_chart->setMinimumHeight(240);
    // Whatever bubble is chosen, the space map opens at the home folder.
    m_chart->setOnSelect([this](const SpaceNode&) { navigate(NavItem::spaceMap); });
    column->addWidget(m_chart, 1);

    m_chartPlaceholder = new QWidget;
    m_chartPlaceholder->setMinimumHeight(240);
    auto* waiting = new QVBoxLayout(m_chartPlaceholder);
    waiting->setSpacing(10);
    waiting->addStretch(1);
    m_chartSpinner = new Spinner(14);
    waiting->addWidget(m_chartSpinner, 0, Qt::AlignHCenter);
    m_chartWaitText =
        new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontCallout(), Theme::textSecondary());
    m_chartWaitText->setAlignment(Qt::AlignCenter);
    m_chartWaitText->setWordWrap(true);
    waiting->addWidget(m_chartWaitText);
    waiting->addStretch(1);
    column->addWidget(m_chartPlaceholder, 1);

    m_diskSummary = new ThemedLabel(QString(), Theme::monospaceFont(10), Theme::textSecondary());
    m_diskSummary->setWordWrap(true);
    column->addWidget(m_diskSummary);
    return card;
}

QString DashboardView::diskSummaryText() const
{
    return m_diskSummary->text();
}

void DashboardView::syncDisk()
{
    const DiskSnapshot& disk = m_model->disk();
    // Runs with each sample. Only the text changes here; the bubbles are handled by syncChart,
    // which follows the overview signal instead.
    m_diskSummary->setText(localizedFormat(QStringLiteral("home.diskSummary"),
                                           {formatBytes(disk.freeBytes), formatBytes(disk.totalBytes)}));
}

void DashboardView::syncChart()
{
    const std::vector<SpaceNode>& nodes = m_model->spaceNodes();
    m_chart->setVisible(!nodes.empty());
    m_chartPlaceholder->setVisible(nodes.empty());
    // Three cases: with nodes the chart shows; without nodes and not yet listed, the spinner and
    // the scanning text; without nodes although listed, the message for an empty result and no
    // spinner.
    const bool listed = m_model->spaceListed();
    m_chartSpinner->setVisible(!listed);
    m_chartWaitText->setText(localized(listed ? QStringLiteral("spacemap.empty.message")
                                              : QStringLiteral("common.scanning")));
    // The chart gets new nodes just when they differ, so an overview signal with the same content
    // does not make it lay out its bubbles again.
    if (nodes != m_chart->nodes())
        m_chart->setNodes(nodes);
}

// ---- the tiles ----

QWidget* DashboardView::buildTiles()
{
    auto* grid = new QWidget;
    // The grid stays empty here: syncTiles makes the tiles, and arrange moves them when the width
    // calls for another form.
    m_tileGrid = new QGridLayout(grid);
    m_tileGrid->setContentsMargins(0, 0, 0, 0);
    m_tileGrid->setHorizontalSpacing(kSpacing);
    m_tileGrid->setVerticalSpacing(kSpacing);
    return grid;
}

void DashboardView::syncTiles()
{
    const DashboardViewModel& vm = *m_model;
    // The order of these figures must match that of the tiles table below, because both are read
    // with the same index. A count that is not known yet shows a dash but keeps its unit, as in
    // "—" with "/ 100".
    std::vector<DashboardRules::TileFigure> figures{
        DashboardRules::cleanupTile(vm.lastScan(), vm.reclaimable()),
        DashboardRules::countTile(vm.startupCount(), localized(QStringLiteral("tile.speed.unit"))),
        DashboardRules::countTile(vm.protectionScore(), QStringLiteral("/ 100")),
        DashboardRules::countTile(vm.appCount(), localized(QStringLiteral("tile.apps.unit"))),
    };
    // The kit's tile is drawn from fixed texts: a changed figure makes a new one.
    if (figures == m_tileFigures && vm.unusedAppCount() == m_tileUnused && !m_tiles.empty())
        return;
    m_tileFigures = figures;
    // Remembered apart from the figures, because the number of unused apps appears in a caption
    // only: a change from 3 to 4 leaves all figures equal and must still renew the tiles.
    m_tileUnused = vm.unusedAppCount();
    // The old tiles leave the layout and are deleted at once, and the list is then cleared, so no
    // pointer to a deleted tile is left for arrange to use.
    for (GlanceTile* tile : m_tiles) {
        m_tileGrid->removeWidget(tile);
        delete tile;
    }
    m_tiles.clear();

    struct Tile {
        const char* key;
        QString icon;
        const GradientPair& colors;
        QString caption;
        NavItem opens;
    };
    const Tile tiles[] = {
        {"cleanup", u"trash.fill"_sym, Theme::gradientRed(), localized(QStringLiteral("tile.cleanup.caption")),
         NavItem::storage},
        {"speed", u"bolt.fill"_sym, Theme::gradientGreen(), localized(QStringLiteral("tile.speed.caption")),
         NavItem::speed},
        {"protection", u"checkmark.shield.fill"_sym, Theme::gradientIndigo(),
         localized(QStringLiteral("tile.protection.caption")), NavItem::protection},
        {"apps", u"square.grid.2x2.fill"_sym, Theme::gradientBlue(),
         localizedFormat(QStringLiteral("tile.apps.caption"), {vm.unusedAppCount()}), NavItem::applications},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const Tile& t = tiles[i];
        // The key is the stem of the text names: "cleanup" leads to "tile.cleanup.title" and
        // "tile.cleanup.action". A new tile therefore needs both texts in the localization.
        const QString prefix = QStringLiteral("tile.") + QLatin1String(t.key);
        // The callback copies the destination out of the table entry: the table is a local of this
        // function and is gone by the time a tile is clicked.
        auto* tile = new GlanceTile(localized(prefix + QStringLiteral(".title")), t.icon, colorsOf(t.colors),
                                    figures[i].value, figures[i].unit, t.caption,
                                    localized(prefix + QStringLiteral(".action")),
                                    [this, opens = t.opens] { navigate(opens); });
        tile->setMinimumWidth(kTileMinimumWidth);
        m_tiles.push_back(tile);
    }
    m_tileGrid->setColumnStretch(0, 1);
    const bool inRow = m_tilesInRow;
    // Placed here by the rule arrange uses, since arrange returns early when the width has not
    // changed and would leave new tiles without a cell.
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_tileGrid->addWidget(m_tiles[i], inRow ? 0 : int(i) / 2, inRow ? int(i) : int(i) % 2);
}

// ---- the live cards ----

void DashboardView::buildSystemSection()
{
    // Asked for twice in a normal run, by metricCards and after the first paint; whichever comes
    // second finds the cards and leaves, so the section is not added again.
    if (!m_cards.empty())
        return;
    auto* section = static_cast<QVBoxLayout*>(m_system->layout());
    section->addWidget(new SectionTitle(localized(QStringLiteral("dash.systemSection"))));
    section->addWidget(buildMetricGrid());
    // The cards come out of buildMetricGrid with a title and an action alone, and earlier calls of
    // syncCards had no cards to fill, so the current values are written now.
    syncCards();
}

const std::vector<MetricCard*>& DashboardView::metricCards()
{
    // A caller that comes before the first paint makes the cards appear now, so the returned list
    // is not empty; the deferred build then does nothing.
    buildSystemSection();
    return m_cards;
}

QWidget* DashboardView::buildMetricGrid()
{
    auto* grid = new QWidget;
    auto* layout = new AdaptiveGridLayout(250, kSpacing, kSpacing, grid);
    layout->setContentsMargins(0, 0, 0, 0);
    // syncCards addresses the cards by position, 0 for storage up to 5 for temperature, so a
    // change of this order has to be made there as well.
    const DashboardMetric order[] = {DashboardMetric::storage, DashboardMetric::memory,  DashboardMetric::cpu,
                                     DashboardMetric::battery, DashboardMetric::network, DashboardMetric::temperature};
    for (const DashboardMetric metric : order) {
        MetricCard::Fields fields;
        fields.title = localized(titleKey(metric));
        fields.action = [this, metric] { showDetail(metric); };
        auto* card = new MetricCard(fields);
        layout->addWidget(card);
        m_cards.push_back(card);
    }
    return grid;
}

void DashboardView::syncCards()
{
    if (m_cards.empty())
        return;   // not built yet: they are filled when they are
    const DashboardViewModel& vm = *m_model;
    // Each sync hands a card a fresh set of fields, so the title and the click action from
    // buildMetricGrid have to be filled in again or they would be blank in the new set.
    const auto base = [this](DashboardMetric metric) {
        MetricCard::Fields fields;
        fields.title = localized(titleKey(metric));
        fields.action = [this, metric] { showDetail(metric); };
        return fields;
    };
    // A fraction that is NaN or infinite is formatted as 0 instead of reaching the formatter.
    const auto percent = [](double fraction) { return formatPercent(std::isfinite(fraction) ? fraction : 0, 0); };

    MetricCard::Fields storage = base(DashboardMetric::storage);
    // The large figure is the free space, while the bar, the percentage and the colour follow the
    // used share; a fuller disk shows a smaller number and a longer bar.
    const double storageUsed = usedFraction(vm.disk());
    storage.icon = u"externaldrive.fill"_sym;
    storage.tint = Theme::blue();
    storage.value = formatBytes(vm.disk().freeBytes);
    storage.unit = localized(QStringLiteral("dash.unit.free"));
    storage.progress = storageUsed;
    storage.statusText = localizedFormat(QStringLiteral("dash.storage.usedStatus"), {percent(storageUsed)});
    storage.statusColor = toneColor(usageTone(storageUsed));
    m_cards[0]->setFields(std::move(storage));

    MetricCard::Fields memory = base(DashboardMetric::memory);
    memory.icon = u"memorychip.fill"_sym;
    memory.tint = Theme::purple();
    memory.value = formatBytes(vm.memory().usedBytes);
    memory.unit = localized(QStringLiteral("dash.unit.used"));
    memory.progress = usedFraction(vm.memory());
    memory.samples = vm.memHistory();
    memory.statusText = localizedFormat(QStringLiteral("dash.memory.pressure"), {title(vm.memory().pressure)});
    memory.statusColor = toneColor(pressureTone(vm.memory().pressure));
    m_cards[1]->setFields(std::move(memory));

    MetricCard::Fields cpu = base(DashboardMetric::cpu);
    cpu.icon = u"cpu.fill"_sym;
    cpu.tint = Theme::orange();
    cpu.value = percent(vm.cpu().totalUsage);
    // The bar is held between 0 and 1: a usage of 1.04 gives a full bar, while the text above
    // formats the value as it is. The finite test has to come first, as a clamp does not turn NaN
    // into a number.
    cpu.progress = std::isfinite(vm.cpu().totalUsage) ? std::clamp(vm.cpu().totalUsage, 0.0, 1.0) : 0.0;
    cpu.samples = vm.cpuHistory();
    cpu.statusText = localizedFormat(QStringLiteral("dash.cpu.coresUser"), {vm.cpu().coreCount, percent(vm.cpu().userUsage)});
    cpu.statusColor = toneColor(usageTone(vm.cpu().totalUsage));
    m_cards[2]->setFields(std::move(cpu));

    // Carries a look from DashboardRules over to a card's fields: the tint becomes a theme colour,
    // and the parts that the rules left unset stay unset on the card.
    const auto fromLook = [&](DashboardMetric metric, const DashboardRules::CardLook& look) {
        MetricCard::Fields fields = base(metric);
        fields.icon = look.icon;
        fields.tint = tintColor(look.tint);
        fields.value = look.value;
        fields.unit = look.unit;
        fields.caption = look.caption;
        fields.progress = look.progress;
        fields.statusText = look.statusText;
        // Without a battery, and on the temperature card, the rules give no tone; the status
        // colour then keeps the default of the fields.
        if (look.statusTone)
            fields.statusColor = toneColor(*look.statusTone);
        return fields;
    };
    m_cards[3]->setFields(fromLook(DashboardMetric::battery, DashboardRules::batteryCard(vm.battery())));

    MetricCard::Fields network = base(DashboardMetric::network);
    network.icon = u"network"_sym;
    network.tint = Theme::teal();
    // The number large and its unit whole beside it ("MB/s ↓"): split after the "MB", the unit
    // would read apart from its "/s" in a right-to-left layout.
    const NumberAndUnit down = formatRateParts(vm.network().downBytesPerSec);
    network.value = down.number;
    // A rate without a unit shows the arrow alone, with no space before it; otherwise the arrow
    // follows the unit.
    network.unit = down.unit.isEmpty() ? QStringLiteral("\u2193") : down.unit + QStringLiteral(" \u2193");
    network.caption = localizedFormat(QStringLiteral("dash.network.upCaption"),
                                      {formatRate(vm.network().upBytesPerSec), vm.network().primaryInterface});
    network.samples = vm.netHistory();
    m_cards[4]->setFields(std::move(network));

    m_cards[5]->setFields(
        fromLook(DashboardMetric::temperature, DashboardRules::temperatureCard(vm.temperature(), m_settings.temperatureSource())));
}

// ---- the busiest processes ----

QWidget* DashboardView::buildProcesses()
{
    auto* section = new QWidget;
    // The rows change their figures every sample but not their size: that stays in the card.
    auto* column = new SettledVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionTitle(localized(QStringLiteral("dash.topProcesses"))));
    auto* card = new Card(20, false);
    m_processColumn = new QVBoxLayout(card);
    m_processColumn->setSpacing(0);
    column->addWidget(card);
    return section;
}

void DashboardView::syncProcesses()
{
    const std::vector<ProcessSample>& processes = m_model->topProcesses();
    // As many rows as before: the same rows show the new figures, and only what changed is drawn.
    if (!processes.empty() && processes.size() == m_processRows.size()) {
        // setProcess reports whether the row could take the process. The first refusal stops the
        // loop and leads to a full rebuild below, which also discards the rows already updated, so
        // old and new rows are not mixed.
        bool placed = true;
        for (std::size_t i = 0; i < processes.size() && placed; ++i)
            placed = m_processRows[i]->setProcess(processes[i]);
        if (placed)
            return;
    }
    // takeAt hands over the layout item alone, so the widget and the item are deleted one after
    // the other. The loop clears rows, dividers and the measuring label alike.
    while (QLayoutItem* item = m_processColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_processRows.clear();
    // The label was deleted with the other widgets just now, so the pointer must not survive it.
    m_measuring = nullptr;
    // An empty list gets a text in place of rows. It is also kept out of the reuse path above:
    // with no rows yet, 0 would equal 0 and the function would return before this label was ever
    // made.
    if (processes.empty()) {
        m_measuring = new ThemedLabel(localized(QStringLiteral("dash.measuring")), Theme::fontCallout(),
                                      Theme::textSecondary());
        m_measuring->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        m_processColumn->addWidget(m_measuring);
        return;
    }
    for (const ProcessSample& process : processes) {
        // Looking only: no row offers to end its process here.
        auto* processRow = new ProcessRow(process, ProcessRow::Metric::cpu, false, {});
        m_processColumn->addWidget(processRow);
        m_processRows.push_back(processRow);
        // Compared by pid with the last process, so a divider follows every row but the final one:
        // five processes with distinct pids get four dividers.
        if (process.pid != processes.back().pid)
            m_processColumn->addWidget(new Divider(0.4));
    }
}

// ---- the outcome and the confirmation ----

CleanOutcomeBanner* DashboardView::outcomeBanner() const
{
    return m_outcome->banner();
}

CapsuleButton* DashboardView::refreshButton() const
{
    return m_refresh->button();
}

ConfirmCleanSheet* DashboardView::confirmSheet() const
{
    return m_sheet;
}

void DashboardView::syncConfirm()
{
    // The model's flag decides whether the sheet exists; this function brings the screen in line
    // with it, so it may be called again without harm when nothing changed.
    if (!m_model->showConfirm()) {
        if (m_sheet) {
            // It may be the sender of the click being handled: hidden now, deleted later.
            m_sheet->done(QDialog::Rejected);
            m_sheet->deleteLater();
        }
        // Cleared now and not when the deferred deletion happens, so a new request arriving in
        // between opens a new sheet instead of finding the old one.
        m_sheet = nullptr;
        return;
    }
    // An open sheet stays as it is: its items were handed over when it was made, and later changes
    // of mode reach it through the modeChanged connection in the constructor.
    if (m_sheet)
        return;
    DashboardViewModel* vm = m_model;
    m_sheet = new ConfirmCleanSheet(
        vm->pendingItems(), vm->mode(), false, false, [vm] { vm->performClean(); }, [vm] { vm->cancelConfirm(); }, this);
    // The sheet sends the chosen mode to the model; together with the connection the other way,
    // this keeps one value in both.
    connect(m_sheet, &ConfirmCleanSheet::modeChanged, vm, &DashboardViewModel::setMode);
    m_sheet->open();
}

// ---- navigation and the detail ----

void DashboardView::showDetail(DashboardMetric metric)
{
    // One detail at a time: an open sheet is closed before the next is made. It is deleted later,
    // since the call may come from one of its own handlers.
    if (m_detail) {
        m_detail->close();
        m_detail->deleteLater();
    }
    m_detailMetric = metric;
    // It follows the samples while open and goes with the screen.
    m_detail = new MetricDetailSheet(
        metric, *m_model,
        [this](NavItem item) {
            // Closed before the navigation, so the detail does not stay open above the screen that
            // comes next.
            closeDetail();
            navigate(item);
        },
        [this] { closeDetail(); }, this);
    m_detail->open();
    // Sent once the new metric is stored and its sheet is open, so a listener finds both in place.
    emit detailMetricChanged();
}

void DashboardView::closeDetail()
{
    if (m_detail) {
        m_detail->close();
        m_detail->deleteLater();
    }
    // With no metric chosen nothing is announced: a second call after the first has cleared the
    // metric sends no second signal.
    if (!m_detailMetric)
        return;
    m_detailMetric.reset();
    emit detailMetricChanged();
}

void DashboardView::navigate(NavItem item)
{
    // The handler may be empty, as for a view used on its own; navigation then does nothing, where
    // calling an empty std::function would throw.
    if (m_open)
        m_open(item);
}
