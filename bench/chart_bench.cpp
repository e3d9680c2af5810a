// Frame time of the monitors' live chart: 60 samples sliding on by one per frame (geometry and
// painting, offscreen), against a chart view of the toolkit's chart module drawing the same
// samples as a spline series over an area series. Median of 5 rounds of 300 frames each. The
// goal is under 1 ms a frame and below the chart view.
//
// Then the hardware monitors' telemetry chart (the chart view with a straight line over a time
// axis): 120 points replaced per update, offscreen, beside the live chart's painter drawing the
// same points. The goal is under 4 ms an update; past that the telemetry chart would move to
// the live chart's painter.
#include "BenchSupport.h"

#include "screens/monitors/TelemetryChart.h"
#include "ui/Appearance.h"
#include "ui/LiveChart.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSplineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPoints = 60;
constexpr int kFrames = 300;
constexpr int kRounds = 5;
constexpr QSize kSize(820, 180);
constexpr int kTelemetryPoints = 120;
constexpr QSize kTelemetrySize(420, 140);

// The load of sample `id`: a wave with some quicker ripples, 0…100.
double loadAt(qint64 id)
{
    const double t = double(id);
    return 40 + 25 * std::sin(t / 7.0) + 10 * std::sin(t / 1.9);
}

std::vector<LiveChartPoint> window(qint64 first)
{
    std::vector<LiveChartPoint> points;
    points.reserve(kPoints);
    for (qint64 id = first; id < first + kPoints; ++id)
        points.push_back(LiveChartPoint{id, loadAt(id)});
    return points;
}

// Milliseconds per frame over one round of `frame(n)` calls.
double msPerFrame(const std::function<void(int)>& frame)
{
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < kFrames; ++n)
        frame(n);
    return bench::msSince(timer) / kFrames;
}

using bench::median;

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    // Each frame is a new window of samples drawn at rest: the slide's frames cost the same
    // geometry and painting, only driven by the animation clock.
    Appearance::setReduceMotion(true);

    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);

    LiveChart live(Theme::accent());
    live.resize(kSize);
    live.show();
    std::vector<double> ours;
    qint64 first = 0;
    for (int r = 0; r < kRounds; ++r)
        ours.push_back(msPerFrame([&](int) {
            live.setPoints(window(++first));
            QCoreApplication::processEvents();
            image.fill(Qt::transparent);
            QPainter painter(&image);
            live.render(&painter);
        }));

    auto* chart = new QChart;   // the view below owns it
    auto* line = new QSplineSeries;
    auto* upper = new QSplineSeries;
    auto* area = new QAreaSeries(upper);
    chart->addSeries(area);
    chart->addSeries(line);
    chart->legend()->hide();
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(3);
    x->setVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignRight);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(line)}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(kSize);
    view.show();
    std::vector<double> peer;
    first = 0;
    for (int r = 0; r < kRounds; ++r)
        peer.push_back(msPerFrame([&](int) {
            QList<QPointF> points;
            points.reserve(kPoints);
            for (const LiveChartPoint& p : window(++first))
                points.append(QPointF(double(p.id), p.value));
            line->replace(points);
            upper->replace(points);
            x->setRange(points.front().x(), points.back().x());
            // The chart lays its items out from posted events: let it, so it draws this frame.
            QCoreApplication::processEvents();
            image.fill(Qt::transparent);
            QPainter painter(&image);
            view.render(&painter);
        }));

    // The telemetry chart: five minutes of points 2.5 s apart, all of them new at every update.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    auto telemetry = [&](qint64 first) {
        std::vector<TelemetryPoint> points;
        points.reserve(kTelemetryPoints);
        for (qint64 i = first; i < first + kTelemetryPoints; ++i)
            points.push_back(TelemetryPoint{start.addMSecs(i * 2500), 1'000'000 * (2 + std::sin(double(i) / 6.0))});
        return points;
    };
    TelemetryChart telemetryChart(QStringLiteral("Download speed"), 1'000'000);
    telemetryChart.resize(kTelemetrySize);
    telemetryChart.show();
    QImage telemetryImage(kTelemetrySize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> telemetryRounds;
    first = 0;
    for (int r = 0; r < kRounds; ++r)
        telemetryRounds.push_back(msPerFrame([&](int) {
            telemetryChart.setPoints(telemetry(++first));
            QCoreApplication::processEvents();
            telemetryImage.fill(Qt::transparent);
            QPainter painter(&telemetryImage);
            telemetryChart.render(&painter);
        }));

    LiveChart painted(Theme::accent());
    painted.resize(kTelemetrySize);
    painted.show();
    std::vector<double> paintedRounds;
    first = 0;
    for (int r = 0; r < kRounds; ++r)
        paintedRounds.push_back(msPerFrame([&](int) {
            std::vector<LiveChartPoint> points;
            points.reserve(kTelemetryPoints);
            ++first;
            for (const TelemetryPoint& p : telemetry(first))
                points.push_back(LiveChartPoint{p.id.toMSecsSinceEpoch(), p.value / 1'000'000 * 25});
            painted.setPoints(std::move(points));
            QCoreApplication::processEvents();
            telemetryImage.fill(Qt::transparent);
            QPainter painter(&telemetryImage);
            painted.render(&painter);
        }));

    const double ourFrame = median(ours);
    const double peerFrame = median(peer);
    std::printf("live chart, %d samples sliding, %dx%d offscreen, median of %d rounds of %d frames\n", kPoints,
                kSize.width(), kSize.height(), kRounds, kFrames);
    std::printf("  LiveChart                        %8.3f ms/frame\n", ourFrame);
    std::printf("  QChartView (spline + area)       %8.3f ms/frame\n", peerFrame);
    std::printf("  ratio                            %8.2fx  (goal: under 1 ms and below the chart view)\n",
                ourFrame / peerFrame);

    const double telemetryUpdate = median(telemetryRounds);
    const double paintedUpdate = median(paintedRounds);
    std::printf("\ntelemetry chart, %d points replaced per update, %dx%d offscreen, median of %d rounds of %d\n",
                kTelemetryPoints, kTelemetrySize.width(), kTelemetrySize.height(), kRounds, kFrames);
    std::printf("  TelemetryChart (chart view, line) %7.3f ms/update\n", telemetryUpdate);
    std::printf("  LiveChart painter, same points    %7.3f ms/update\n", paintedUpdate);
    std::printf("  ratio                            %8.2fx  (goal: under 4 ms an update)\n",
                telemetryUpdate / paintedUpdate);
    return 0;
}
