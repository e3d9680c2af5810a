// Frame time of the monitors' live chart: 60 samples sliding on by one per frame (geometry and
// painting, offscreen), against a chart view of the toolkit's chart module drawing the same
// samples as a spline series over an area series. Median of 5 rounds of 300 frames each. The
// goal is under 1 ms a frame and below the chart view.
#include "BenchSupport.h"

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
    return double(timer.nsecsElapsed()) / 1e6 / kFrames;
}

using bench::median;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

    const double ourFrame = median(ours);
    const double peerFrame = median(peer);
    std::printf("live chart, %d samples sliding, %dx%d offscreen, median of %d rounds of %d frames\n", kPoints,
                kSize.width(), kSize.height(), kRounds, kFrames);
    std::printf("  LiveChart                        %8.3f ms/frame\n", ourFrame);
    std::printf("  QChartView (spline + area)       %8.3f ms/frame\n", peerFrame);
    std::printf("  ratio                            %8.2fx  (goal: under 1 ms and below the chart view)\n",
                ourFrame / peerFrame);
    return 0;
}
