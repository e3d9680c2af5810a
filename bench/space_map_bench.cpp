// The space map's three costs beside their peers, machine at rest:
//
//   space_map_bench [--tree FOLDER] [--skip-progress]
//
// Layout: packCircles at 7 bubbles in the dashboard's 460 × 240 and at 12 in the map area of
// the smallest window and of a 1920 × 1080 one, sizes from 4 KiB to 50 GB (seeded), median of
// 10,000 calls, beside d3-hierarchy's packSiblings on the same radii timed inside node (Debian's
// node-d3-hierarchy); 50 bubbles printed too. Goal: under 0.1 ms at 12.
// Frame: 12 bubbles at 700 × 450, one hovered, median of 300 frames, and the frames of one
// appear animation, at pixel ratio 1 and 2 (a child run with QT_SCALE_FACTOR=2), beside a
// QPieSeries of the same values in a chart view of the same size and 12 plain ellipses (the
// floor). Goal: at most 1.5 × the pie, under 8 ms at ratio 2.
// Progress: a measurement through the view model, progress and all, of a folder of 20,000
// equal small files (and of space_bench's tree with --tree: `space_bench --keep` leaves one),
// beside the engine's listing without progress; the longest the main thread went without
// running its events meanwhile. Goal: within 1.2 ×, no stall over 50 ms.

#include "BenchSupport.h"

#include "screens/spacemap/SpaceMapView.h"
#include "screens/spacemap/SpaceMapViewModel.h"
#include "services/SpaceMapService.h"
#include "ui/Appearance.h"
#include "ui/CirclePacker.h"
#include "ui/RevealService.h"
#include "ui/SpaceBubbleChart.h"
#include "app/Sidebar.h"
#include "ui/ScreenHeader.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench::median;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Bytes spread evenly on a log scale from 4 KiB to 50 GB (splitmix64 from `seed`); the
// tests' golden layout uses the twelve of seed 12.
std::vector<double> seededSizes(int count, std::uint64_t seed)
{
    // Each step adds a fixed odd constant to the seed and scrambles a copy of it. The unsigned
    // arithmetic wraps, which is well defined, so a given seed yields the same sizes on every run.
    std::vector<double> sizes;
    for (int i = 0; i < count; ++i) {
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Dropping the low 11 bits leaves 53, as many as a double holds exactly, so the scaled
        // value lies in [0, 1) and never reaches 1.
        const double unit = double(z >> 11) * 0x1p-53;
        // The unit value is an exponent between the two ends: 0 gives 4,096 bytes, 0.5 gives their
        // geometric mean of about 14.3 MB, and values near 1 approach 50 GB. Rounding keeps whole
        // bytes.
        sizes.push_back(double(std::llround(4096.0 * std::pow(50e9 / 4096.0, unit))));
    }
    return sizes;
}

// The radii the packer works with: square roots, raised to 12 % of the largest.
std::vector<double> radiiOf(const std::vector<double>& sizes)
{
    // Two passes, because the floor depends on the largest radius. For sizes 4,096 and 50e9 the
    // roots are 64 and about 223,607; the floor is then about 26,833, so the small one is raised
    // to that. No sizes give no radii.
    std::vector<double> radii;
    double largest = 0;
    for (double s : sizes)
        largest = std::max(largest, std::sqrt(s));
    for (double s : sizes)
        radii.push_back(std::max(std::sqrt(s), 0.12 * largest));
    return radii;
}

// packSiblings on the same radii, timed per call inside node; -1 when node or the module is missing.
double d3Median(const std::vector<double>& radii, int calls)
{
    // The stream prints six significant digits by default, so a root of 223606.798 reaches node as
    // 223607. That is close enough for a timing, since the positions are never compared.
    std::ostringstream list;
    for (std::size_t i = 0; i < radii.size(); ++i)
        list << (i ? "," : "") << radii[i];
    // packSiblings writes positions into the objects it is given, so each timed call gets its own
    // set, built before the clock runs. The clock counts nanoseconds, hence the division by 1e6.
    // The sort needs its comparator because JavaScript sorts numbers as text by default.
    const QString script = QStringLiteral(
        "const h = require('d3-hierarchy'); const radii = [%1]; const n = %2;"
        "const sets = []; for (let k = 0; k < n; ++k) sets.push(radii.map(r => ({r})));"
        "const t = [];"
        "for (let k = 0; k < n; ++k) { const s = process.hrtime.bigint(); h.packSiblings(sets[k]);"
        " t.push(Number(process.hrtime.bigint() - s) / 1e6); }"
        "t.sort((a, b) => a - b); console.log(t[Math.floor(n / 2)]);")
                               .arg(QString::fromStdString(list.str()))
                               .arg(calls);
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets require find the module where Debian installs it; the rest of the environment is passed
    // on unchanged.
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral("/usr/share/nodejs"));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("/usr/bin/node"), {QStringLiteral("-e"), script});
    // The wait also returns false when node cannot be started, so a missing program, a run over
    // two minutes and a script error such as a missing module all end in -1.
    if (!node.waitForFinished(120'000) || node.exitCode() != 0)
        return -1;
    bool ok = false;
    const double value = node.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? value : -1;
}

// Fills the reveal parameter of SpaceMapView when only the view's layout is wanted; it opens
// nothing.
class NoReveal final : public RevealService {
public:
    void reveal(const fs::path&, QWidget*) override {}
};

// Lets mapArea build the real screen without reading a disk: each query answers at once with an
// empty listing or no volume.
class EmptyMap final : public SpaceMapping {
public:
    SpaceListing listing(const fs::path&, int, qint64, const CancellationToken&, const Progress&) const override
    {
        return {};
    }
    QFuture<SpaceListing> listingInBackground(fs::path, int, CancellationTokenPtr) const override
    {
        // The future is already finished, so no worker thread is started and nothing is left
        // running when the view is destroyed.
        return QtFuture::makeReadyFuture(SpaceListing{});
    }
    std::optional<VolumeSummary> volumeSummary(const fs::path&) const override { return std::nullopt; }
};

// The chart's size in the space map screen of a window of `window`.
QSize mapArea(QSize window)
{
    // Static, so it outlives each view that is handed a reference to it.
    static NoReveal reveal;
    ScreenHeader header(NavItem::spaceMap);
    SpaceMapView view(std::make_shared<EmptyMap>(), "/nonexistent", reveal);
    // The view gets what the window has left beside the sidebar and below the header. The header
    // is built only to ask for its height and is never shown.
    view.resize(window.width() - Sidebar::kIdealWidth, window.height() - header.sizeHint().height());
    view.show();
    // Layouts settle while events are handled after the show; read earlier, the chart's size might
    // not yet be the one it has on screen.
    QApplication::processEvents();
    return view.chart()->size();
}

void layoutPart()
{
    std::printf("layout: median of 10,000 calls (ms)\n");
    struct Case {
        const char* name;
        int count;
        QSize area;
    };
    // Building this table creates and shows widgets through mapArea, so a QApplication must exist
    // before layoutPart is called.
    const Case cases[] = {
        {"7 in the dashboard card", 7, QSize(460, 240)},
        {"12 at the smallest window", 12, mapArea(QSize(1080, 720))},
        {"12 at 1920 x 1080", 12, mapArea(QSize(1920, 1080))},
        {"50", 50, QSize(700, 450)},
    };
    for (const Case& c : cases) {
        // The count is also the seed, so both cases of 12 pack identical sizes and differ only in
        // the area.
        const std::vector<double> sizes = seededSizes(c.count, std::uint64_t(c.count));
        std::vector<double> times;
        // Adding up the result sizes gives each call a visible use, so it cannot be dropped as
        // dead code, and a total of 0 shows that nothing was packed.
        std::size_t sink = 0;
        for (int i = 0; i < 10'000; ++i) {
            const Clock::time_point start = Clock::now();
            sink += packCircles(sizes, c.area.width(), c.area.height(), 6, 0.12).size();
            times.push_back(ms(Clock::now() - start));
        }
        const double ours = median(times);
        // The peer gets ready radii, while packCircles starts from the sizes inside its timed
        // call. The 0.12 passed there matches the floor in radiiOf.
        const double peer = d3Median(radiiOf(sizes), 10'000);
        std::printf("  %-28s %4d x %-4d  packCircles %.4f   d3 packSiblings %s", c.name, c.area.width(), c.area.height(),
                    ours, peer < 0 ? "not run (node-d3-hierarchy missing)" : QByteArray::number(peer, 'f', 4).constData());
        // Skips both the -1 of a peer that did not run and a median of 0, which would divide by
        // zero.
        if (peer > 0)
            std::printf("   ratio %.2f", ours / peer);
        std::printf("%s\n", sink == 0 ? " (nothing packed)" : "");
    }
}

std::vector<SpaceNode> benchNodes()
{
    std::vector<SpaceNode> nodes;
    const std::vector<double> sizes = seededSizes(12, 12);
    const char* names[] = {"Videos", "Downloads", ".cache", "Documents", "Pictures", ".local",
                           "Music", ".config", "Tool.app", "thesis.pdf", "notes.txt", ".bashrc"};
    for (int i = 0; i < 12; ++i) {
        SpaceNode node;
        node.url = fs::path("/home/user") / names[i];
        node.name = QString::fromUtf8(names[i]);
        node.bytes = qint64(sizes[std::size_t(i)]);
        node.isDirectory = true;
        // One node is wholly reclaimable, so the chart is also given a bubble of that kind to
        // draw.
        if (i == 2)
            node.reclaimableBytes = node.bytes;
        nodes.push_back(node);
    }
    // Sorting comes after names and sizes are paired, so each node keeps its own size and the
    // chart and pie both receive them largest first.
    std::sort(nodes.begin(), nodes.end(), [](const SpaceNode& a, const SpaceNode& b) { return a.bytes > b.bytes; });
    return nodes;
}

// Median milliseconds of painting `widget` into an image of its size at the screen's ratio.
double frameMedian(QWidget& widget, int frames, const std::function<void()>& beforeFrame = {})
{
    const qreal ratio = widget.devicePixelRatioF();
    // The image holds device pixels while the widget paints in logical ones: at ratio 2 a 700 ×
    // 450 widget needs 1400 × 900. Setting the ratio on the image makes the painter scale to
    // match.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        if (beforeFrame)
            beforeFrame();
        // Clearing happens before the clock starts. Without it, translucent edges would build up
        // from frame to frame.
        image.fill(Qt::white);
        const Clock::time_point start = Clock::now();
        widget.render(&image);
        times.push_back(ms(Clock::now() - start));
    }
    return median(times);
}

// Paints circles packed beforehand, in one colour and without outlines or text, so its frame time
// holds little beyond the antialiased fills.
class Ellipses : public QWidget {
public:
    explicit Ellipses(std::vector<PackedCircle> circles) : m_circles(std::move(circles)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5B, 0x4F, 0xE0));
        for (const PackedCircle& c : m_circles)
            p.drawEllipse(c.center, c.radius, c.radius);
    }

private:
    std::vector<PackedCircle> m_circles;
};

void framePart()
{
    const QSize size(700, 450);
    const std::vector<SpaceNode> nodes = benchNodes();

    // Motion is switched on before the nodes arrive, so that setting them can start the appear
    // animation timed below.
    Appearance::setReduceMotion(false);
    SpaceBubbleChart chart;
    chart.resize(size);
    chart.setOnSelect([](const SpaceNode&) {});
    chart.show();
    QApplication::processEvents();
    chart.setNodes(nodes);
    std::vector<double> appear;
    {
        const qreal ratio = chart.devicePixelRatioF();
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // Time is moved by hand, 16 ms a frame, and no events run in between, so the frame count
        // does not depend on how fast the machine paints. Each state is painted before the step,
        // which includes the very first one.
        while (chart.isAnimating()) {
            image.fill(Qt::white);
            const Clock::time_point start = Clock::now();
            chart.render(&image);
            appear.push_back(ms(Clock::now() - start));
            chart.advanceAnimations(16);
        }
    }
    const QPointF hovered = chart.restingCircle(3).center;
    // A made-up mouse move at the centre of a resting circle puts the chart in its hovered state;
    // sendEvent delivers it before returning.
    QMouseEvent move(QEvent::MouseMove, hovered, chart.mapToGlobal(hovered), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    // Two seconds of animation time carry the hover effect past its transition, so the 300 frames
    // measure a steady picture.
    chart.advanceAnimations(2000);
    const double bubbles = frameMedian(chart, 300);

    auto* series = new QPieSeries;
    for (const SpaceNode& node : nodes)
        series->append(node.name, double(node.bytes));
    // The chart takes ownership of the series and the view that of the chart, so both go when the
    // view leaves scope.
    auto* pieChart = new QChart;
    pieChart->addSeries(series);
    pieChart->setAnimationOptions(QChart::NoAnimation);
    QChartView pie(pieChart);
    pie.setRenderHint(QPainter::Antialiasing);
    pie.resize(size);
    pie.show();
    QApplication::processEvents();
    const double pieTime = frameMedian(pie, 300);

    std::vector<double> sizes;
    for (const SpaceNode& node : nodes)
        sizes.push_back(double(node.bytes));
    // Packed with the same sizes, area and settings as in the layout part, outside the timed
    // painting.
    Ellipses plain(packCircles(sizes, size.width(), size.height(), 6, 0.12));
    plain.resize(size);
    plain.show();
    QApplication::processEvents();
    const double floor = frameMedian(plain, 300);

    std::printf("frame at ratio %.0f, 700 x 450, 12 bubbles (ms, median):\n", chart.devicePixelRatioF());
    std::printf("  bubbles, one hovered      %.3f\n", bubbles);
    std::printf("  appear animation          %.3f (%zu frames; slowest %.3f)\n", median(appear), appear.size(),
                appear.empty() ? 0.0 : *std::max_element(appear.begin(), appear.end()));
    std::printf("  pie series                %.3f   bubbles / pie %.2f\n", pieTime, bubbles / pieTime);
    std::printf("  plain ellipses (floor)    %.3f   bubbles / floor %.2f\n", floor, bubbles / floor);
}

fs::path flatFolder(int files)
{
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real folder
    // name afterwards. On failure the function returns an empty path.
    std::string pattern = (fs::temp_directory_path() / "fernsby-space-map-bench-XXXXXX").native();
    if (!::mkdtemp(pattern.data()))
        return {};
    // The files go one level below the temporary folder, so the caller must remove the parent of
    // the returned path to clear everything.
    const fs::path folder = fs::path(pattern) / "flat";
    fs::create_directories(folder);
    const std::string content(4096, 'x');
    for (int i = 0; i < files; ++i)
        std::ofstream(folder / ("file" + std::to_string(i))) << content;
    return folder;
}

// Each of three runs times the bare listing and then a fresh view model on the same folder, with
// equal depth and budget, so the ratio shows what progress and the event loop add.
void progressPart(const fs::path& folder, const char* name)
{
    auto service = std::make_shared<SpaceMapService>(std::vector<fs::path>{}, nullptr);
    service->listing(folder, 12, SpaceMapViewModel::kEntryBudget, CancellationToken::never());   // warm cache

    std::vector<double> engine, model;
    double longestStall = 0;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        service->listing(folder, 12, SpaceMapViewModel::kEntryBudget, CancellationToken::never());
        engine.push_back(ms(Clock::now() - start));

        SpaceMapViewModel viewModel(service, folder, 12);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // restart returns the milliseconds since the previous tick and begins the next gap.
            // About 5 is normal; 60 would mean events waited roughly 55 ms. The maximum is kept
            // over all three runs.
            longestStall = std::max(longestStall, double(sinceTick.restart()));
        });
        const Clock::time_point began = Clock::now();
        viewModel.load();
        sinceTick.start();
        tick.start();
        // Running events here lets the ticks fire while the load is under way; each call handles
        // what is pending for up to 5 ms and does not sleep when idle.
        while (viewModel.isLoading())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        model.push_back(ms(Clock::now() - began));
        tick.stop();
    }
    std::printf("progress, %s (ms, median of 3): engine alone %.1f, through the view model %.1f, ratio %.2f;"
                " longest main-thread stall %.0f ms\n",
                name, median(engine), median(model), median(model) / median(engine), longestStall);
}

} // namespace

int main(int argc, char** argv)
{
    bool childRatio2 = false, skipProgress = false;
    fs::path tree;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Internal switch for the child process started below; it is left out of the usage text.
        if (arg == "--frame-only")
            childRatio2 = true;
        else if (arg == "--skip-progress")
            skipProgress = true;
        else if (arg == "--tree" && i + 1 < argc)
            tree = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--tree FOLDER] [--skip-progress]\n", argv[0]);
            return 2;
        }
    }
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    bench::preferOffscreen();
    QApplication app(argc, argv);
    if (childRatio2) {
        framePart();
        return 0;
    }

    layoutPart();
    framePart();
    // The child writes to the same output. When that is a file or pipe, text still buffered here
    // would otherwise appear after the child's.
    std::fflush(stdout);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt reads the scale factor at application start-up, so ratio 2 needs a process of its own.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--frame-only")});
    // Waits without a limit, so the child's frames are not timed while the progress part loads the
    // machine.
    child.waitForFinished(-1);

    if (!skipProgress) {
        const fs::path flat = flatFolder(20'000);
        progressPart(flat, "20,000 files in one folder");
        fs::remove_all(flat.parent_path());
        // The tree belongs to the caller, so unlike the flat folder it is measured and left in
        // place.
        if (!tree.empty())
            progressPart(tree, "space_bench's tree");
    }
    return 0;
}
