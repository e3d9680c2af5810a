// Usage bars, ring gauges and sparklines.
#include "gallery/GalleryPage.h"
#include "ui/RingGauge.h"
#include "ui/Sparkline.h"
#include "ui/Theme.h"
#include "ui/UsageBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace gaugepages {
namespace {

// Builds three boxes of small chart widgets, with ordinary values beside awkward ones (out of
// range, flat, not a number), so that a change in how the widgets draw them shows in the gallery.
// Each function returns a box without a parent, whose layout takes ownership of what is added.
QWidget* bars()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (double f : {-0.2, 0.25, 0.69, 0.7, 0.89, 0.9, 1.3})
        column->addWidget(new UsageBar(f, 8));
    column->addWidget(new UsageBar(0.95, 8, Theme::accent()));
    column->addWidget(new UsageBar(0.4, 3));
    column->addWidget(new UsageBar(0.6, 4));
    column->addWidget(new UsageBar(std::nan(""), 8));
    return box;
}

QWidget* rings()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(20);
    // The side is fixed because the gauges are compared at set sizes, 130 and 170, whatever room
    // the row has.
    const auto ring = [&](RingGauge* gauge, int side) {
        gauge->setFixedSize(side, side);
        line->addWidget(gauge);
    };
    ring(new RingGauge(0.42, 6, std::nullopt, QStringLiteral("CPU")), 130);
    ring(new RingGauge(0.78, 6, std::nullopt, QStringLiteral("RAM")), 130);
    ring(new RingGauge(1.3, 6), 130);
    ring(new RingGauge(0.0, 6, QStringLiteral("61 °C"), QStringLiteral("GPU")), 130);
    ring(new RingGauge(0.55, 6, std::nullopt, std::nullopt, Theme::accent()), 170);
    return box;
}

QWidget* sparklines()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    std::vector<double> wave;
    // A sine on a rising line: one wave takes about 25 steps, so 40 points show just over one and
    // a half.
    for (int i = 0; i < 40; ++i)
        wave.push_back(std::sin(i / 4.0) * 10 + i * 0.4);
    const auto add = [&](Sparkline* s) {
        s->setFixedHeight(28);
        column->addWidget(s);
    };
    add(new Sparkline(wave, Theme::accent(), 1.5));
    add(new Sparkline({1, 3, 2}, Theme::success(), 1.5));
    // All values are equal, so the range from lowest to highest is zero.
    add(new Sparkline({5, 5, 5, 5}, Theme::warning(), 1.5));
    // The gaps sit between finite values, so the line has to cope with them midway.
    add(new Sparkline({2, std::nan(""), 4, INFINITY, 3}, Theme::danger(), 2));
    return box;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("usage-bars"), bars, 320},
    {QStringLiteral("ring-gauges"), rings},
    {QStringLiteral("sparklines"), sparklines, 320},
});

} // namespace
} // namespace gaugepages
