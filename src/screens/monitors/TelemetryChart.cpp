#include "screens/monitors/TelemetryChart.h"

#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "screens/monitors/TelemetryRow.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAccessibleWidget>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QEvent>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPen>
#include <QStackedLayout>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kMarks = 3;

// The chart's view takes a stop (a screen reader reads its name there) and draws the focus ring
// over the plot while it has the keyboard.
class RingedChartView : public QChartView {
public:
    using QChartView::QChartView;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        QChartView::drawForeground(painter, rect);
        if (!hasFocus())
            return;
        painter->save();
        painter->resetTransform();
        KeyboardAccess::paintFocusRing(*painter, QRectF(viewport()->rect()), 8, schemeOf(*this));
        painter->restore();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QChartView::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QChartView::focusOutEvent(event);
        viewport()->update();
    }
};

// Heard as a chart, by its title with its latest figure, rather than as the scroll area it is made of.
QAccessibleInterface* chartViewAccessible(const QString&, QObject* object)
{
    if (auto* view = dynamic_cast<RingedChartView*>(object))
        return new QAccessibleWidget(view, QAccessible::Chart);
    return nullptr;
}

// The smallest step of the 1, 2, 2.5, 5 series (times a power of ten) not below `at`.
double roundStep(double at)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(at)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= at * (1 - 1e-12))
            return factor * magnitude;
    }
    return 10 * magnitude;
}

// The fewest fraction digits (up to 3) that write the three marks exactly.
int fractionDigits(const TelemetryAxisRange& range)
{
    const double middle = (range.lower + range.upper) / 2;
    for (int digits = 0; digits < 3; ++digits) {
        const double scale = std::pow(10.0, digits);
        const auto whole = [&](double value) { return std::abs(value * scale - std::round(value * scale)) < 1e-6; };
        if (whole(range.lower) && whole(middle) && whole(range.upper))
            return digits;
    }
    return 3;
}

// The language's short time with seconds: five minutes of history would otherwise label two
// marks with the same minute.
QString timeFormatWithSeconds(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype minutes = format.indexOf(QLatin1String("mm"));
    if (minutes >= 0 && !format.contains(QLatin1Char('s')))
        format.insert(minutes + 2, QLatin1String(":ss"));
    return format;
}

} // namespace

std::vector<QPointF> telemetrySeries(const std::vector<TelemetryPoint>& points, double divisor)
{
    std::vector<QPointF> series;
    series.reserve(points.size());
    for (const TelemetryPoint& point : points)
        series.emplace_back(double(point.id.toMSecsSinceEpoch()), point.value / divisor);
    return series;
}

TelemetryAxisRange telemetryValueRange(const std::vector<QPointF>& series)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const QPointF& point : series) {
        if (std::isfinite(point.y())) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    }
    if (low > high)
        return {};
    const bool neverNegative = low >= 0;
    if (high - low <= std::max(std::abs(low), std::abs(high)) * 1e-9) {
        // A flat line would get an empty range and vanish: give it room on both sides.
        const double pad = low == 0 ? 1.0 : std::abs(low) * 0.1;
        low -= pad;
        high += pad;
        if (neverNegative)
            low = std::max(low, 0.0);
    }
    double step = roundStep((high - low) / (kMarks - 1));
    for (;;) {
        const double lower = std::floor(low / step) * step;
        const double upper = lower + step * (kMarks - 1);
        if (upper >= high - step * 1e-9)
            return {lower, upper};
        step = roundStep(step * 1.0001);
    }
}

TelemetryChart::TelemetryChart(const QString& title, double divisor, QWidget* parent)
    : QWidget(parent)
    , m_divisor(divisor)
{
    setFixedHeight(kHeight);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_waiting = new ThemedLabel(localized(QStringLiteral("telemetry.waiting")), Theme::fontCallout(),
                                Theme::textSecondary());
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setWordWrap(true);
    m_stack->addWidget(m_waiting);

    m_series = new QLineSeries;
    m_chart = new QChart;
    m_chart->legend()->hide();
    // A pixel at each side: the chart rounds an end label's place to whole pixels, which may
    // take its box a pixel past the room the chart left for it.
    m_chart->setMargins(QMargins(1, 4, 1, 0));
    m_chart->setBackgroundRoundness(0);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->addSeries(m_series);
    m_timeAxis = new QDateTimeAxis;
    m_timeAxis->setTickCount(kMarks);
    m_valueAxis = new QValueAxis;
    m_valueAxis->setTickCount(kMarks);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_timeAxis);
    m_series->attachAxis(m_valueAxis);
    static const bool heardAsChart = (QAccessible::installFactory(&chartViewAccessible), true);
    Q_UNUSED(heardAsChart);
    m_view = new RingedChartView(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->setAccessibleName(title);
    m_view->installEventFilter(this);
    m_stack->addWidget(m_view);

    applyLocale();
    applyTheme();
    applyDirection();
    setPoints({});
}

TelemetryChart::~TelemetryChart() = default;

bool TelemetryChart::isWaiting() const
{
    return m_stack->currentWidget() == m_waiting;
}

void TelemetryChart::setWaitingText(const QString& text)
{
    m_waiting->setText(text);
    describeLatest();
}

QString TelemetryChart::waitingText() const
{
    return m_waiting->text();
}

void TelemetryChart::setPoints(const std::vector<TelemetryPoint>& points)
{
    if (points.size() < 2) {
        m_plotted.clear();
        m_series->clear();
        m_stack->setCurrentWidget(m_waiting);
        describeLatest();
        return;
    }
    m_plotted = telemetrySeries(points, m_divisor);
    // One replace redraws once; appending point by point would redraw for each.
    m_series->replace(QList<QPointF>(m_plotted.begin(), m_plotted.end()));
    const TelemetryAxisRange range = telemetryValueRange(m_plotted);
    m_valueAxis->setRange(range.lower, range.upper);
    m_valueAxis->setLabelFormat(QStringLiteral("%.%1f").arg(fractionDigits(range)));
    m_timeAxis->setRange(points.front().id, points.back().id);
    m_stack->setCurrentWidget(m_view);
    describeLatest();
}

void TelemetryChart::setUnit(const QString& unit)
{
    m_unit = unit;
    describeLatest();
}

void TelemetryChart::describeLatest()
{
    if (m_plotted.empty()) {
        m_view->setAccessibleDescription(m_waiting->text());
        return;
    }
    // As precise as a person reads a figure: two digits under one, one under a hundred.
    const double latest = m_plotted.back().y();
    const int digits = std::abs(latest) >= 100 ? 0 : std::abs(latest) >= 1 ? 1 : 2;
    m_view->setAccessibleDescription(formatMeasurement(latest, m_unit, digits));
}

void TelemetryChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTheme();
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange)
        applyLocale();
    if (event->type() == QEvent::LayoutDirectionChange)
        applyDirection();
}

bool TelemetryChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        measureTimeLabelsAgain();
    return QWidget::eventFilter(watched, event);
}

void TelemetryChart::measureTimeLabelsAgain()
{
    // The chart measures its time labels anew on a range change only while it is laid out. The
    // first points arrive while the view is hidden (the waiting text shows, or the whole screen
    // is not shown yet), so it would keep the measure of labels it never shows, and an end label
    // wider than those (right to left the newest, at the edge without the value axis) finds no
    // room there and is dropped. Changing how labels are cut has the axis measure them again.
    const bool truncate = m_timeAxis->truncateLabels();
    m_timeAxis->setTruncateLabels(!truncate);
    m_timeAxis->setTruncateLabels(truncate);
}

void TelemetryChart::applyDirection()
{
    // Time runs in the reading direction, the values stand at the leading edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_timeAxis->setReverse(rtl);
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    if (m_valueAxis->alignment() != side) {
        m_series->detachAxis(m_valueAxis);
        m_chart->removeAxis(m_valueAxis);
        m_chart->addAxis(m_valueAxis, side);
        m_series->attachAxis(m_valueAxis);
    }
}

void TelemetryChart::applyLocale()
{
    const QLocale locale(rawValue(LanguageState::shared().value()));
    m_chart->setLocale(locale);
    m_chart->setLocalizeNumbers(true);
    m_timeAxis->setFormat(timeFormatWithSeconds(locale));
}

void TelemetryChart::applyTheme()
{
    m_applying = true;
    const ColorScheme scheme = schemeOf(*this);
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    QPen line(Theme::accent().resolve(scheme));
    line.setWidthF(1.5);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    m_series->setPen(line);

    const QColor labels = Theme::textSecondary().resolve(scheme);
    QPen grid(Theme::stroke().resolve(scheme));
    grid.setWidthF(1);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_timeAxis), static_cast<QAbstractAxis*>(m_valueAxis)}) {
        axis->setLabelsFont(Theme::fontCaption());
        axis->setLabelsColor(labels);
        axis->setGridLinePen(grid);
        axis->setLinePen(grid);
        axis->setLineVisible(false);
        axis->setTitleVisible(false);
    }
    m_applying = false;
}

TelemetryCard::TelemetryCard(const QString& title, const QString& unit, double divisor, QWidget* parent)
    : Card(20, false, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    m_title = new ThemedLabel(title, Theme::fontHeadline(), Theme::textPrimary());
    m_title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    header->addWidget(m_title, 1);
    m_unit = new ThemedLabel(unit, TelemetryRow::valueFont(unit, 11, QFont::Normal), Theme::textSecondary());
    header->addWidget(m_unit, 0, Qt::AlignVCenter);
    column->addLayout(header);
    m_chart = new TelemetryChart(title, divisor);
    m_chart->setUnit(unit);
    column->addWidget(m_chart);
    auto* caption = new ThemedLabel(localized(QStringLiteral("telemetry.history")), Theme::fontCallout(),
                                    Theme::textSecondary());
    caption->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(caption);
}

void TelemetryCard::setPoints(const std::vector<TelemetryPoint>& points) const
{
    m_chart->setPoints(points);
}

void TelemetryCard::setWaitingText(const QString& text) const
{
    m_chart->setWaitingText(text);
}

QString TelemetryCard::title() const
{
    return m_title->text();
}

QString TelemetryCard::unit() const
{
    return m_unit->text();
}
