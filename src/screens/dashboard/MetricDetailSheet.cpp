/*
 * Builds the sheet for one metric and keeps it in step with the dashboard's samples. The
 * constructor runs build(), which creates just the widgets that metric needs, and then redraw(),
 * which fills them from m_data. Later samples come in through setData(), which stores them and
 * calls redraw() again. For storage, memory, processor and network, redraw() goes on to
 * rebuildRows(), which reuses the row labels while their number stays the same. Battery and
 * temperature pass their snapshot to an inspector widget instead.
 */
#include "screens/dashboard/MetricDetailSheet.h"

#include "common/Localized.h"
#include "models/UsedShare.h"
#include "screens/ToneColor.h"
#include "screens/UsageTone.h"
#include "screens/dashboard/DashboardRules.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/SensorInspector.h"
#include "ui/CoreLoadRows.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
#include "ui/LetterSpacing.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/RingGauge.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemeHues.h"
#include "ui/ThemedLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The symbol and tint of the header's icon tile. The gauge picks its own tint in build(): memory
// has a purple tile, while its gauge is coloured by pressure.
struct Presentation {
    QString symbol;
    ThemeColor tint;
};

Presentation presentationOf(DashboardMetric metric)
{
    switch (metric) {
    case DashboardMetric::storage:
        return {u"externaldrive.fill"_sym, Theme::blue()};
    case DashboardMetric::memory:
        return {u"memorychip.fill"_sym, Theme::purple()};
    case DashboardMetric::cpu:
        return {u"cpu.fill"_sym, Theme::orange()};
    case DashboardMetric::battery:
        return {u"battery.100"_sym, Theme::green()};
    case DashboardMetric::network:
        return {u"network"_sym, Theme::teal()};
    case DashboardMetric::temperature:
        return {u"thermometer.medium"_sym, Theme::pink()};
    }
    return {u"externaldrive.fill"_sym, Theme::accent()};
}

// The close symbol alone, in the secondary text colour, as a plain button.
class CloseIcon : public QAbstractButton {
public:
    // The button has no text, so the accessible name is what a screen reader can announce. Tab
    // reaches it, but a click doesn't move the keyboard focus to it.
    CloseIcon()
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(localized(QStringLiteral("common.close")));
    }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed is tested before hover, since the pointer is normally still over a button being
        // pressed: 0.6 while down, 0.85 under the pointer, 1.0 otherwise.
        const qreal opacity = isDown() ? 0.6 : underMouse() ? 0.85 : 1.0;
        const ColorScheme scheme = schemeOf(*this);
        Symbols::draw(painter, QRectF(rect()), u"xmark.circle.fill"_sym, Theme::textSecondary().resolve(scheme, opacity),
                      22);
        // Half the height as the corner radius makes the ring a circle: 14 for a button 28 high.
        if (hasFocus())
            KeyboardAccess::paintFocusRing(painter, QRectF(rect()), height() / 2.0, scheme);
    }
};

} // namespace

// The metric and the data are set before the body runs because build() reads both, the inspectors
// being constructed from m_data. redraw() must come second, as it uses the widgets build() creates
// without checking them for null.
MetricDetailSheet::MetricDetailSheet(DashboardMetric metric, MetricDetailData data,
                                     std::function<void(NavItem)> onOpenScreen, std::function<void()> onClose,
                                     QWidget* parent)
    : Sheet(std::move(onClose), parent)
    , m_metric(metric)
    , m_data(std::move(data))
    , m_onOpenScreen(std::move(onOpenScreen))
{
    build();
    redraw();
}

// Delegates to the other constructor, so the sheet is fully built and drawn once before the first
// signal can reach it. The model is captured by reference, and with the sheet as the connection's
// context Qt drops the connection when either the sheet or the model is destroyed.
MetricDetailSheet::MetricDetailSheet(DashboardMetric metric, const DashboardViewModel& model,
                                     std::function<void(NavItem)> onOpenScreen, std::function<void()> onClose,
                                     QWidget* parent)
    : MetricDetailSheet(metric, dataOf(model), std::move(onOpenScreen), std::move(onClose), parent)
{
    const auto follow = [this, &model] { setData(dataOf(model)); };
    // Whichever signal fires, the whole set of samples is read again, so the sheet can't mix old
    // and new parts. The scan signal is in the list because the reclaimable size depends on the
    // last scan as well as on the size itself. The list compiles only while the five signals have
    // the same signature.
    for (auto signal : {&DashboardViewModel::sampleChanged, &DashboardViewModel::batteryChanged,
                        &DashboardViewModel::temperatureChanged, &DashboardViewModel::reclaimableChanged,
                        &DashboardViewModel::lastScanChanged})
        connect(&model, signal, this, follow);
}

MetricDetailSheet::~MetricDetailSheet() = default;

MetricDetailData MetricDetailSheet::dataOf(const DashboardViewModel& model)
{
    return MetricDetailData{
        MetricDetailValues{model.disk(), model.memory(), model.cpu(), model.network(),
                           DashboardRules::knownReclaimable(model.lastScan(), model.reclaimable())},
        model.battery(),
        model.temperature(),
    };
}

// Runs once, from the constructor. Widgets are created without a parent and get one when their
// layout is attached to the sheet or to the scrolled body, which then owns them. The pointers of
// parts this metric doesn't use stay null.
void MetricDetailSheet::build()
{
    setFixedSize(kSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const Presentation look = presentationOf(m_metric);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 24, 24, 24);
    header->setSpacing(12);
    header->addWidget(new IconTile(look.symbol, look.tint, 40), 0, Qt::AlignVCenter);
    m_title = new ThemedLabel(localized(titleKey(m_metric)), Theme::fontTitle(), Theme::textPrimary());
    m_title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    setHeading(m_title->text());
    m_closeIcon = new CloseIcon;
    // The icon and the footer's button both end in reject(), so closing has a single path through
    // the base class.
    connect(m_closeIcon, &QAbstractButton::clicked, this, &MetricDetailSheet::reject);
    header->addWidget(m_closeIcon, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new Divider);

    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width. With the sheet 620 wide and margins of 24 on both
    // sides, the content has 572 less the scroll bar, and anything wider is cut off because the
    // horizontal bar is disabled.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeping the bar shown holds the viewport's width steady when rows or cores come and go.
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The body scrolls to the control that has the keyboard and takes no stop of its own, where
    // the keyboard would rest unseen.
    scroller->setFocusPolicy(Qt::NoFocus);
    // The viewport and the body each have a fill of their own, and both must be off for the
    // background from paintEvent() to show.
    scroller->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    scroller->setWidget(body);
    body->setAutoFillBackground(false);   // after setWidget, which turns the fill on: the sheet's surface shows
    m_section = new QVBoxLayout(body);
    m_section->setContentsMargins(24, 24, 24, 24);
    m_section->setSpacing(16);
    column->addWidget(scroller, 1);

    // The cases here must match those in redraw(): whatever redraw() touches for a metric has to
    // be created for it here.
    switch (m_metric) {
    case DashboardMetric::storage:
    case DashboardMetric::memory:
    case DashboardMetric::cpu: {
        // For memory this tint is just a start. redraw() replaces it with the pressure's tone
        // before the constructor returns, while storage and processor keep theirs.
        m_gaugeTint = m_metric == DashboardMetric::storage ? Theme::blue()
                    : m_metric == DashboardMetric::cpu     ? Theme::orange()
                                                           : Theme::success();
        m_gauge = new RingGauge(0, 6, std::nullopt, localized(titleKey(m_metric)), m_gaugeTint);
        m_gauge->setFixedSize(130, 130);
        m_section->addWidget(m_gauge, 0, Qt::AlignHCenter);
        // Left empty here; rebuildRows() fills it on the first redraw().
        m_rowsBox = new QVBoxLayout;
        m_rowsBox->setSpacing(0);
        m_section->addLayout(m_rowsBox);
        if (m_metric == DashboardMetric::cpu) {
            // The heading and the core lines share one widget so that redraw() can hide them
            // together when a sample has no per-core loads.
            m_cores = new QWidget;
            auto* cores = new QVBoxLayout(m_cores);
            cores->setContentsMargins(0, 0, 0, 0);
            cores->setSpacing(6);
            const QString perCore = localized(QStringLiteral("cpu.perCore"));
            auto* heading = new ThemedLabel(perCore, withLetterSpacing(Theme::fontCaptionBold(), 0.2, perCore),
                                            Theme::textSecondary());
            heading->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            cores->addWidget(heading);
            m_coreLines = new CoreLoadRows({Theme::monospaceFont(11), 52, 40, 5, 6, 8});
            cores->addLayout(m_coreLines);
            m_section->addWidget(m_cores);
        }
        break;
    }
    case DashboardMetric::network:
        m_rowsBox = new QVBoxLayout;
        m_rowsBox->setSpacing(0);
        m_section->addLayout(m_rowsBox);
        break;
    case DashboardMetric::battery:
        m_battery = new BatteryInspector(m_data.battery);
        m_section->addWidget(m_battery);
        break;
    case DashboardMetric::temperature:
        m_sensors = new SensorInspector(m_data.temperature, {});
        m_section->addWidget(m_sensors);
        break;
    }
    // Pushes short content to the top of the scrolled area.
    m_section->addStretch(1);

    column->addWidget(new Divider);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 24, 24, 24);
    m_open = new PrimaryGradientButton(localized(QStringLiteral("detail.openFull")), u"arrow.up.forward.app"_sym);
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the test. The sheet doesn't close itself
        // here; that is left to the owner's callback.
        if (m_onOpenScreen)
            m_onOpenScreen(metricDestination(m_metric));
    });
    footer->addWidget(m_open);
    footer->addStretch(1);
    m_close = new SoftCapsuleButton(localized(QStringLiteral("common.close")));
    connect(m_close, &QAbstractButton::clicked, this, &MetricDetailSheet::reject);
    footer->addWidget(m_close);
    column->addLayout(footer);
}

// The metric is fixed for the sheet's life. The data carries samples of the other metrics too,
// which are stored but not shown.
void MetricDetailSheet::setData(const MetricDetailData& data)
{
    m_data = data;
    redraw();
}

void MetricDetailSheet::redraw()
{
    switch (m_metric) {
    case DashboardMetric::storage:
        m_gauge->setFraction(usedFraction(m_data.values.disk));
        break;
    case DashboardMetric::memory:
        m_gauge->setFraction(usedFraction(m_data.values.memory));
        // The memory gauge shows two things: its length is the used share and its colour the
        // pressure, so two samples with equal use can differ in colour.
        m_gaugeTint = toneColor(pressureTone(m_data.values.memory.pressure));
        m_gauge->setTint(m_gaugeTint);
        break;
    case DashboardMetric::cpu:
        m_gauge->setFraction(m_data.values.cpu.totalUsage);
        m_cores->setVisible(!m_data.values.cpu.coreUsages.empty());
        m_coreLines->setLoads(m_data.values.cpu.coreUsages);
        break;
    case DashboardMetric::network:
        break;
    case DashboardMetric::battery:
        m_battery->setBattery(m_data.battery);
        // Returns rather than breaks, because m_rowsBox is null for the two inspector metrics and
        // rebuildRows() would use it.
        return;
    case DashboardMetric::temperature:
        m_sensors->setSnapshot(m_data.temperature);
        return;
    }
    rebuildRows();
}

// Creates labels only when the number of rows changes. A storage sheet starts with none, gets six
// on its first pass, and after that just has its values and colours updated. Titles are set at
// creation, so a metric's rows must keep their order and meaning while their count is the same.
void MetricDetailSheet::rebuildRows()
{
    std::vector<MetricDetailRow> rows = metricDetailRows(m_metric, m_data.values);
    if (rows.size() != m_rowValues.size()) {
        // takeAt() hands over the layout item but leaves its widget alive, so both are deleted.
        // The old value labels go with their lines, which is why m_rowValues is cleared before it
        // is filled again.
        while (QLayoutItem* item = m_rowsBox->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_rowValues.clear();
        for (const MetricDetailRow& row : rows) {
            auto* line = new QWidget;
            auto* column = new QVBoxLayout(line);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto* texts = new QHBoxLayout;
            texts->setContentsMargins(0, 7, 0, 7);
            auto* title = new ThemedLabel(row.title, Theme::fontBody(), Theme::textSecondary());
            title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            texts->addWidget(title, 1);
            // Starts empty; the loop below sets the text for new and reused labels alike.
            auto* value = new ThemedLabel({}, Theme::monospaceFont(14, QFont::Medium), Theme::textPrimary());
            value->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            texts->addWidget(value);
            column->addLayout(texts);
            column->addWidget(new Divider(0.35));
            m_rowsBox->addWidget(line);
            m_rowValues.push_back(value);
        }
    }
    // Both paths arrive here with one label per row. The colour is set on each pass because a tone
    // can come and go: the reclaimable row has one only while its size is known.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_rowValues[i]->setText(rows[i].value);
        m_rowValues[i]->setColor(rows[i].tone ? toneColor(*rows[i].tone) : Theme::textPrimary());
    }
    // Moved last, since the loop above still reads the rows.
    m_rows = std::move(rows);
}

QString MetricDetailSheet::title() const
{
    return m_title->text();
}

QStringList MetricDetailSheet::coreLabels() const
{
    QStringList labels;
    // isHidden() reports the explicit hiding done in redraw(). isVisible() would also be false
    // while the sheet itself isn't shown yet.
    if (m_cores && !m_cores->isHidden()) {
        for (const ThemedLabel* label : m_coreLines->labels())
            labels << label->text();
    }
    return labels;
}

void MetricDetailSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is resolved at paint time, so a repaint picks up a changed colour scheme.
    painter.fillRect(rect(), Theme::background().resolve(schemeOf(*this)));
}
