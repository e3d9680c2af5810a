#include "screens/spacemap/SpaceMapView.h"

#include "SpaceMapFakes.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "screens/spacemap/RoundIconButton.h"
#include "screens/spacemap/SpaceListRow.h"
#include "screens/spacemap/SpaceMapViewModel.h"
#include "ui/Appearance.h"
#include "ui/CapsuleButton.h"
#include "ui/GradientBar.h"
#include "ui/RevealService.h"
#include "ui/SpaceBubbleChart.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace spacemaptest;

namespace {

const fs::path kRoot = "/home/ana";

class RecordingReveal final : public RevealService {
public:
    void reveal(const fs::path& path) override { revealed.push_back(path); }
    std::vector<fs::path> revealed;
};

using Kind = SpaceMapView::StatusLine::Kind;

struct StatusCase {
    const char* name;
    bool loading;
    int measured, total;
    bool partial;
    bool measuredBefore;
    Kind kind;
    double fraction;
};

TEST(SpaceMapStatusLine, SaysWhatTheMeasurementIsDoing)
{
    const QDateTime at(QDate(2024, 5, 1), QTime(14, 5));
    const StatusCase cases[] = {
        {"Measuring", true, 3, 12, false, false, Kind::measuring, 0.25},
        {"MeasuringNothingYet", true, 0, 0, false, false, Kind::measuring, 0},
        {"MeasuringWhilePartial", true, 2, 4, true, true, Kind::measuring, 0.5},
        {"Stopped", false, 2, 4, true, true, Kind::partial, 0},
        {"PartialNeverMeasured", false, 0, 0, true, false, Kind::partial, 0},
        {"Measured", false, 4, 4, false, true, Kind::measured, 0},
        {"NothingYet", false, 0, 0, false, false, Kind::none, 0},
    };
    for (const StatusCase& c : cases) {
        const SpaceMapView::StatusLine line = SpaceMapView::statusLine(
            c.loading, c.measured, c.total, c.partial, c.measuredBefore ? std::optional(at) : std::nullopt);
        EXPECT_EQ(line.kind, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(line.fraction, c.fraction) << c.name;
        switch (c.kind) {
        case Kind::measuring:
            EXPECT_EQ(line.text, localizedFormat(QStringLiteral("spacemap.measuring"), {c.measured, c.total})) << c.name;
            break;
        case Kind::partial:
            EXPECT_EQ(line.text, localized(QStringLiteral("spacemap.partial"))) << c.name;
            break;
        case Kind::measured:
            EXPECT_EQ(line.text, localizedFormat(QStringLiteral("spacemap.measured"), {formatTime(at)})) << c.name;
            break;
        case Kind::none:
            EXPECT_TRUE(line.text.isEmpty()) << c.name;
            break;
        }
    }
}

TEST(SpaceMapBars, ZeroSharesAndAnEmptyVolumeStillShowTheirMinimumFill)
{
    EXPECT_EQ(SpaceListRow::share(0, 0), 0.0);
    EXPECT_EQ(SpaceListRow::share(5, 0), 1.0);   // the denominator is at least 1
    EXPECT_EQ(SpaceListRow::share(25, 100), 0.25);
    EXPECT_EQ(GradientBar::fillRect(QSizeF(200, 4), 0, 3, Qt::LeftToRight), QRectF(0, 0, 3, 4));
    EXPECT_EQ(GradientBar::fillRect(QSizeF(200, 8), 0, 6, Qt::RightToLeft), QRectF(194, 0, 6, 8));
    EXPECT_EQ(GradientBar::fillRect(QSizeF(200, 8), 0.5, 6, Qt::LeftToRight), QRectF(0, 0, 100, 8));
    EXPECT_EQ(GradientBar::fillRect(QSizeF(4, 8), 0, 6, Qt::LeftToRight).width(), 4.0);
}

class SpaceMapScreen : public ::testing::Test {
protected:
    void SetUp() override { Appearance::setReduceMotion(true); }
    void TearDown() override
    {
        view.reset();
        service->releaseAll();
        QCoreApplication::processEvents();
        Appearance::setReduceMotion(false);
    }

    void showAndMeasure(SpaceListing listing)
    {
        view->resize(1000, 700);
        view->show();
        ASSERT_TRUE(service->waitForCalls(1));
        service->finish(0, std::move(listing));
        ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));
    }

    std::shared_ptr<DeferredSpaceMap> service = std::make_shared<DeferredSpaceMap>();
    RecordingReveal reveal;
    std::unique_ptr<SpaceMapView> view = std::make_unique<SpaceMapView>(service, kRoot, reveal);
};

TEST_F(SpaceMapScreen, ThirtyEntriesShowTwelveRowsAndTheRemainder)
{
    std::vector<SpaceNode> shown;
    for (int i = 0; i < 12; ++i)
        shown.push_back(spaceNode(kRoot / ("folder" + std::to_string(i)), 1000 - i));
    SpaceListing listing = listingOf(shown);
    listing.remainderCount = 18;
    listing.remainderBytes = 4200;
    listing.totalBytes += 4200;
    showAndMeasure(listing);

    EXPECT_EQ(view->rows().size(), 12u);
    EXPECT_EQ(view->remainderText(), localizedFormat(QStringLiteral("spacemap.more"), {18, formatBytes(4200)}));
    EXPECT_EQ(view->totalText(), formatBytes(listing.totalBytes));
    EXPECT_EQ(view->mapPage(), SpaceMapView::MapPage::chart);
    EXPECT_EQ(view->chart()->bubbleCount(), 12);
    EXPECT_EQ(view->shownStatus().kind, Kind::measured);
    EXPECT_DOUBLE_EQ(view->rows()[0]->share(), 1000.0 / double(listing.totalBytes));
}

TEST_F(SpaceMapScreen, EntriesOfNothingShareNothingAndAnEmptyFolderShowsTheEmptyState)
{
    showAndMeasure(listingOf({spaceNode(kRoot / "a", 0), spaceNode(kRoot / "b", 0)}));
    ASSERT_EQ(view->rows().size(), 2u);
    EXPECT_EQ(view->rows()[0]->share(), 0.0);
    EXPECT_TRUE(view->remainderText().isEmpty());

    view->model().open(kRoot / "a");
    ASSERT_TRUE(service->waitForCalls(2));
    EXPECT_EQ(view->mapPage(), SpaceMapView::MapPage::spinner);
    EXPECT_EQ(view->shownStatus().kind, Kind::measuring);
    service->finish(1, listingOf({}));
    ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));
    EXPECT_EQ(view->mapPage(), SpaceMapView::MapPage::empty);
    EXPECT_TRUE(view->rows().empty());
    EXPECT_EQ(view->shownStatus().kind, Kind::measured);
}

TEST_F(SpaceMapScreen, TheVolumeCardReadsTheRootsVolume)
{
    service->setVolume(VolumeSummary{QStringLiteral("home"), 1000, 250});
    showAndMeasure(listingOf({}));
    EXPECT_EQ(service->volumePaths().front(), kRoot);
    EXPECT_DOUBLE_EQ(view->volumeFraction(), 0.75);
    EXPECT_EQ(view->volumeText(), localizedFormat(QStringLiteral("spacemap.volumeUsage"),
                                                  {formatBytes(750), formatBytes(250), formatBytes(1000)}));
}

TEST_F(SpaceMapScreen, NoVolumeLeavesOutItsTexts)
{
    service->setVolume(std::nullopt);
    showAndMeasure(listingOf({}));
    EXPECT_TRUE(view->volumeText().isEmpty());
    EXPECT_EQ(view->volumeFraction(), 0.0);
}

TEST_F(SpaceMapScreen, FoldersOpenAndEverythingElseIsRevealed)
{
    const SpaceNode folder = spaceNode(kRoot / "Videos", 900);
    const SpaceNode file = spaceNode(kRoot / "notes.txt", 50, false);
    SpaceNode package = spaceNode(kRoot / "Tool.app", 300, false);
    package.name = QStringLiteral("Tool");
    showAndMeasure(listingOf({folder, package, file}));

    // The chart: a file and a package are revealed as listed, the path stays.
    view->openNode(file);
    view->openNode(package);
    EXPECT_EQ(reveal.revealed, (std::vector<fs::path>{file.url, package.url}));
    EXPECT_EQ(view->model().path().size(), 1u);

    // A row: clicking a file does nothing; its reveal button reveals it.
    SpaceListRow* fileRow = view->rows()[2];
    ASSERT_EQ(fileRow->node().url, file.url);
    EXPECT_EQ(fileRow->menuActions(), QStringList{localized(QStringLiteral("common.showInFinder"))});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), fileRow->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fileRow, &release);
    EXPECT_EQ(view->model().path().size(), 1u);
    fileRow->revealButton()->click();
    EXPECT_EQ(reveal.revealed.back(), file.url);
    EXPECT_EQ(reveal.revealed.size(), 3u);

    // A folder row opens on a click; so does the folder's bubble.
    SpaceListRow* folderRow = view->rows()[0];
    EXPECT_EQ(folderRow->menuActions(),
              (QStringList{localized(QStringLiteral("spacemap.open")), localized(QStringLiteral("common.showInFinder"))}));
    QCoreApplication::sendEvent(folderRow, &release);
    EXPECT_EQ(view->model().path(), (std::vector<fs::path>{kRoot, kRoot / "Videos"}));
    EXPECT_EQ(view->crumbTitles(), (QStringList{localized(QStringLiteral("spacemap.home")), QStringLiteral("Videos")}));
    EXPECT_TRUE(view->upButton()->isEnabled());
    EXPECT_EQ(reveal.revealed.size(), 3u);
}

TEST_F(SpaceMapScreen, TheHeaderButtonStopsAMeasurementAndRefreshesOtherwise)
{
    std::unique_ptr<QWidget> actions(view->headerActions());
    CapsuleButton* action = view->actionButton();
    ASSERT_NE(action, nullptr);
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(service->waitForCalls(1));
    EXPECT_EQ(action->text(), localized(QStringLiteral("common.stop")));
    EXPECT_EQ(action->symbol(), QStringLiteral("stop.fill"));
    action->click();
    EXPECT_FALSE(view->model().isLoading());
    EXPECT_TRUE(service->isCancelled(0));
    EXPECT_EQ(view->shownStatus().kind, Kind::partial);
    EXPECT_EQ(action->text(), localized(QStringLiteral("common.refresh")));
    action->click();
    EXPECT_TRUE(service->waitForCalls(2));
    EXPECT_TRUE(view->model().isLoading());
    actions.reset();
}

TEST_F(SpaceMapScreen, LeavingWhileItMeasuresTouchesNothingTheHeaderLetGo)
{
    ScreenHeader header(NavItem::spaceMap);
    header.setActions(view->headerActions(), view.get());
    ASSERT_NE(view->actionButton(), nullptr);
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(service->waitForCalls(1));

    // Another screen is chosen: the header drops the space map's button at once, while the
    // space map itself goes later and its measurement still reports.
    auto* next = new QWidget;
    header.setActions(next);
    EXPECT_EQ(header.actions(), next);
    EXPECT_EQ(view->actionButton(), nullptr);
    service->report(0, progressOf(1, 3, {spaceNode(kRoot / "Videos", 500)}));
    QCoreApplication::processEvents();
    service->finish(0, listingOf({spaceNode(kRoot / "Videos", 500)}));
    ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));
    EXPECT_EQ(view->actionButton(), nullptr);
}

TEST_F(SpaceMapScreen, HidingStopsNothingAndGoingAwayEndsTheMeasurement)
{
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(service->waitForCalls(1));
    view->showMinimized();
    view->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->model().isLoading());
    EXPECT_FALSE(service->isCancelled(0));

    // Shown again mid-measurement: nothing new starts.
    view->show();
    EXPECT_EQ(service->callCount(), 1);

    view.reset();
    EXPECT_TRUE(service->isCancelled(0));
    service->finish(0, listingOf({spaceNode(kRoot / "late", 1)}));
    WorkPools::waitForDone();
    QCoreApplication::processEvents();
}

} // namespace
