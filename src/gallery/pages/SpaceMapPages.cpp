// The space map screen under its header, over a fixed sample home: measuring, complete three
// folders down (the Trash with its reclaimable space, a remainder line), stopped, an empty
// folder and one that cannot be read.
#include "gallery/GalleryPage.h"
#include "gallery/SampleItems.h"
#include "screens/spacemap/SpaceMapView.h"
#include "screens/spacemap/SpaceMapViewModel.h"
#include "services/SpaceMapping.h"
#include "ui/RevealService.h"
#include "ui/ScreenHeader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

#include <thread>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace spacemappages {
namespace {

const fs::path kHome = "/home/user";

SpaceNode entry(const fs::path& url, qint64 bytes, bool folder, std::optional<qint64> reclaimable = std::nullopt)
{
    SpaceNode node;
    node.url = url;
    node.name = QString::fromStdString(url.filename().string());
    node.bytes = bytes;
    node.isDirectory = folder;
    node.reclaimableBytes = reclaimable;
    return node;
}

SpaceListing sampleListing(std::vector<SpaceNode> nodes, int remainder = 0, qint64 remainderBytes = 0, bool partial = false)
{
    SpaceListing result;
    for (const SpaceNode& node : nodes)
        result.totalBytes += node.bytes;
    result.totalBytes += remainderBytes;
    result.nodes = std::move(nodes);
    result.remainderCount = remainder;
    result.remainderBytes = remainderBytes;
    result.isPartial = partial;
    return result;
}

// What a folder of the sample home holds. The home folder itself is still being measured in
// the "measuring" pictures: five of its twelve entries are in, and the walk waits until the
// page is thrown away.
class SampleSpaceMap final : public SpaceMapping {
public:
    explicit SampleSpaceMap(bool homeStillMeasuring) : m_homeStillMeasuring(homeStillMeasuring) {}

    SpaceListing listing(const fs::path& folder, int limit, qint64, const CancellationToken& cancel,
                         const Progress& progress) const override
    {
        if (folder == kHome) {
            std::vector<SpaceNode> nodes = sampleSpaceNodes(12);
            if (!m_homeStillMeasuring)
                return limited(sampleListing(nodes), limit);
            nodes.resize(5);
            if (progress)
                progress(SpaceMapProgress{5, 12, sampleListing(nodes, 0, 0, true)});
            while (!cancel.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return sampleListing(nodes, 0, 0, true);
        }
        if (folder == kHome / ".local")
            return sampleListing({entry(folder / "share", 1'150'000'000, true), entry(folder / "state", 60'000'000, true)});
        if (folder == kHome / ".local/share") {
            std::vector<SpaceNode> nodes{
                entry(folder / "Trash", 2'840'000'000, true, 2'840'000'000),
                entry(folder / "Steam", 1'960'000'000, true),
                entry(folder / "flatpak", 1'020'000'000, true),
                entry(folder / "gnome-shell", 212'000'000, true),
                entry(folder / "recently-used.xbel", 1'800'000, false),
                entry(folder / "fonts", 96'000'000, true),
                entry(folder / "evolution", 44'000'000, true),
                entry(folder / "keyrings", 120'000, true),
                entry(folder / "applications", 90'000, true),
                entry(folder / "icons", 8'400'000, true),
                entry(folder / "nautilus", 40'000, true),
                entry(folder / "sounds", 12'000, true),
            };
            return sampleListing(nodes, 9, 3'400'000);
        }
        if (folder == kHome / "Public")
            return sampleListing({});
        // Anything else cannot be read.
        return sampleListing({}, 0, 0, true);
    }

    QFuture<SpaceListing> listingInBackground(fs::path, int, CancellationTokenPtr) const override
    {
        return QtFuture::makeReadyFuture(SpaceListing{});
    }
    std::optional<VolumeSummary> volumeSummary(const fs::path&) const override
    {
        return VolumeSummary{QStringLiteral("home"), 982'000'000'000, 311'000'000'000};
    }

private:
    static SpaceListing limited(SpaceListing full, int limit)
    {
        while (int(full.nodes.size()) > limit) {
            ++full.remainderCount;
            full.remainderBytes += full.nodes.back().bytes;
            full.nodes.pop_back();
        }
        return full;
    }

    bool m_homeStillMeasuring;
};

class NoReveal final : public RevealService {
public:
    void reveal(const fs::path&, QWidget*) override {}
};

void waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

enum class State { measuring, complete, stopped, empty, unreadable };

QWidget* screen(State state)
{
    static NoReveal reveal;
    const bool measuring = state == State::measuring || state == State::stopped;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* view = new SpaceMapView(std::make_shared<SampleSpaceMap>(measuring), kHome, reveal);
    auto* header = new ScreenHeader(NavItem::spaceMap);
    header->setActions(view->headerActions(), view);
    column->addWidget(header);
    column->addWidget(view, 1);
    // The screen is driven while it is up, as in the window: what it shows then lays itself out
    // as it changes (the status line above all), as it never does in a screen not yet shown.
    page->resize(960, 720);
    page->show();

    SpaceMapViewModel& model = view->model();
    model.start();
    const auto settled = [&model] { return !model.isLoading(); };
    switch (state) {
    case State::measuring:
    case State::stopped:
        waitFor([&model] { return model.measured() > 0; });
        if (state == State::stopped)
            model.stop();
        break;
    case State::complete:
        waitFor(settled);
        model.open(kHome / ".local");
        waitFor(settled);
        model.open(kHome / ".local/share");
        waitFor(settled);
        break;
    case State::empty:
    case State::unreadable:
        waitFor(settled);
        model.open(kHome / (state == State::empty ? "Public" : "lost+found"));
        waitFor(settled);
        break;
    }
    QCoreApplication::processEvents();
    return page;   // the gallery's frame takes it in, and shows it again there
}

const bool registered = registerGalleryPages({
    {QStringLiteral("space-map-measuring"), [] { return screen(State::measuring); }, 960, 720},
    {QStringLiteral("space-map-complete"), [] { return screen(State::complete); }, 960, 720},
    {QStringLiteral("space-map-stopped"), [] { return screen(State::stopped); }, 960, 720},
    {QStringLiteral("space-map-empty"), [] { return screen(State::empty); }, 960, 720},
    {QStringLiteral("space-map-unreadable"), [] { return screen(State::unreadable); }, 960, 720},
    // The detail column of the least window (1080 × 720 less the sidebar), and narrower still.
    {QStringLiteral("space-map-least-window"), [] { return screen(State::complete); }, 836, 720},
    {QStringLiteral("space-map-narrow-measuring"), [] { return screen(State::measuring); }, 720, 720},
});

} // namespace
} // namespace spacemappages
