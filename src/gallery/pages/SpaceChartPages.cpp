// The packed-circle chart of a folder's largest entries: the space map's twelve, with every
// content tier, the cache's reclaim badge and one bubble under the pointer; and the seven the
// dashboard's disk card shows in its smaller frame.
#include "gallery/GalleryPage.h"
#include "gallery/SampleItems.h"
#include "ui/SpaceBubbleChart.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace spacechartpages {
namespace {

QWidget* chart(std::size_t count, std::optional<int> hovered)
{
    auto* chart = new SpaceBubbleChart;
    chart->setOnSelect([](const SpaceNode&) {});
    chart->setNodes(sampleSpaceNodes(count));
    if (hovered) {
        // The pointer arrives once the chart is laid out in its frame.
        QTimer::singleShot(0, chart, [chart, index = *hovered] {
            const QPointF at = chart->restingCircle(index).center;
            QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chart, &move);
        });
    }
    return chart;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("space-chart"), [] { return chart(12, 3); }, 440, 260},
    {QStringLiteral("space-chart-dashboard"), [] { return chart(7, std::nullopt); }, 460, 240},
});

} // namespace
} // namespace spacechartpages
