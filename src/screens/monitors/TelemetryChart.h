#pragma once

#include "screens/monitors/TelemetryPoint.h"
#include "ui/Card.h"

#include <QPointF>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QStackedLayout;
class QValueAxis;
class ThemedLabel;

// The value axis of a telemetry chart: three marks, at `lower`, halfway and `upper`, each a
// round number.
struct TelemetryAxisRange {
    double lower = 0;
    double upper = 1;

    bool operator==(const TelemetryAxisRange&) const = default;
};

// What the chart plots: x the point's time in milliseconds since the epoch, y its value divided
// by `divisor` (bytes per second shown as megabytes per second).
std::vector<QPointF> telemetrySeries(const std::vector<TelemetryPoint>& points, double divisor);

// A range of round numbers holding every y of `series`, split by three marks. A flat series
// (an idle network at 0) is padded so its line shows inside the plot rather than on its edge;
// a series that never goes below 0 keeps its range from doing so.
TelemetryAxisRange telemetryValueRange(const std::vector<QPointF>& series);

// A history as a straight line over time: the toolkit's chart view with a time axis (short
// local time) and a value axis, three marks each, drawn in the theme's colours and drawn again
// when the scheme changes. Under two points it shows "telemetry.waiting" instead.
class TelemetryChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 140;

    TelemetryChart(const QString& title, double divisor, QWidget* parent = nullptr);
    ~TelemetryChart() override;

    void setPoints(const std::vector<TelemetryPoint>& points);
    // The unit of the plotted figures: a screen reader hears the chart's title with its latest
    // figure in that unit.
    void setUnit(const QString& unit);

    bool isWaiting() const;
    // What shows in place of a chart under two points ("telemetry.waiting" unless set): a source
    // that will never give a point says so instead.
    void setWaitingText(const QString& text);
    QString waitingText() const;
    // What is plotted now.
    const std::vector<QPointF>& plotted() const { return m_plotted; }
    QChartView* chartView() const { return m_view; }
    QLineSeries* series() const { return m_series; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void applyLocale();
    void applyDirection();
    void measureTimeLabelsAgain();
    void describeLatest();

    double m_divisor = 1;
    QString m_unit;
    std::vector<QPointF> m_plotted;
    QStackedLayout* m_stack = nullptr;
    ThemedLabel* m_waiting = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QLineSeries* m_series = nullptr;
    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    bool m_applying = false;
};

// A titled card around a telemetry chart: the title with the unit at the trailing end, the
// chart (or its waiting text) and the caption "telemetry.history".
class TelemetryCard : public Card {
    Q_OBJECT
public:
    TelemetryCard(const QString& title, const QString& unit, double divisor, QWidget* parent = nullptr);

    void setPoints(const std::vector<TelemetryPoint>& points) const;
    void setWaitingText(const QString& text) const;
    TelemetryChart* chart() const { return m_chart; }
    QString title() const;
    QString unit() const;

private:
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_unit = nullptr;
    TelemetryChart* m_chart = nullptr;
};
