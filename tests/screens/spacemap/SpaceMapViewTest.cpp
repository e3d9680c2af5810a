#include "screens/spacemap/SpaceMapView.h"

#include "SpaceMapFakes.h"
#include "screens/KeyboardDriving.h"
#include "support/DrawnText.h"
#include "support/FocusRings.h"
#include "support/KeyStrokes.h"
#include "support/SizeRequests.h"
#include "support/SpokenText.h"

#include "app/MainWindow.h"
#include "app/Sidebar.h"
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "screens/spacemap/RoundIconButton.h"
#include "screens/spacemap/SpaceListRow.h"
#include "screens/spacemap/SpaceMapViewModel.h"
#include "services/StorageAnalyzerService.h"
#include "ui/Appearance.h"
#include "ui/CapsuleButton.h"
#include "ui/FitLabel.h"
#include "ui/GradientBar.h"
#include "ui/RevealService.h"
#include "ui/LanguageFonts.h"
#include "ui/ScreenHeader.h"
#include "ui/SpaceBubbleChart.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace spacemaptest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace spacemapviewtest {
namespace {

const fs::path kRoot = "/home/ana";

class RecordingReveal final : public RevealService {
public:
    void reveal(const fs::path& path, QWidget*) override { revealed.push_back(path); }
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

// The card's caption already says "home folder disk": a volume without a name of its own adds
// no stand-in name beside it.
TEST_F(SpaceMapScreen, TheVolumeCardNamesTheDiskOnlyByItsOwnName)
{
    const struct {
        QString name;
        QString shown;
    } cases[] = {{QStringLiteral("Data"), QStringLiteral("Data")},
                 {StorageAnalyzerService::defaultVolumeName(), QString()}};
    for (const auto& c : cases) {
        view.reset();
        service = std::make_shared<DeferredSpaceMap>();
        view = std::make_unique<SpaceMapView>(service, kRoot, reveal);
        service->setVolume(VolumeSummary{c.name, 1000, 250});
        showAndMeasure(listingOf({}));
        EXPECT_EQ(view->volumeName(), c.shown) << c.name.toStdString();
    }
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

// A folder's row opens it on Return, Enter or Space as a button would: once for a clean stroke;
// never for a held key, however its repeats arrive, or a press released after the focus moved
// (onto the next row, say).
class SpaceRowStrokes : public SpaceMapScreen, public ::testing::WithParamInterface<support::KeyStroke> {};

TEST_P(SpaceRowStrokes, OnlyACleanStrokeOpensTheFolder)
{
    showAndMeasure(listingOf({spaceNode(kRoot / "Videos", 900), spaceNode(kRoot / "Music", 500)}));
    keyboard::showActive(*view);
    // The rows show once the listing is laid out, which a busy machine may come to a moment later.
    ASSERT_TRUE(waitUntil([&] { return view->rows()[0]->isVisible(); }));
    ASSERT_TRUE(keyboard::tabTo(*view, view->rows()[0]));
    support::sendStroke(view.get(), GetParam());
    const bool opens = GetParam().answers && GetParam().key != Qt::Key_Select;
    const std::vector<fs::path> shown = opens ? std::vector<fs::path>{kRoot, kRoot / "Videos"} : std::vector<fs::path>{kRoot};
    EXPECT_EQ(view->model().path(), shown);
}

INSTANTIATE_TEST_SUITE_P(SpaceMapScreen, SpaceRowStrokes, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// The crumbs as drawn: the titles of the crumb buttons that are shown and lie wholly inside the
// strip's visible part, in order along the strip.
QStringList crumbsInView(const SpaceMapView& view)
{
    QScrollArea* strip = view.crumbStrip();
    const QRect visible = strip->viewport()->rect();
    QList<QAbstractButton*> crumbs = strip->widget()->findChildren<QAbstractButton*>();
    std::sort(crumbs.begin(), crumbs.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    QStringList titles;
    for (QAbstractButton* crumb : crumbs) {
        const QRect at(crumb->mapTo(strip->viewport(), QPoint(0, 0)), crumb->size());
        if (crumb->isVisible() && !crumb->size().isEmpty() && visible.contains(at))
            titles << crumb->text();
    }
    return titles;
}

// Inside a folder, every stop of the screen shows the keyboard on it: the Home crumb, Up, the
// chart and the rows; the crumbs' strip and the list around the rows take none.
TEST_F(SpaceMapScreen, InsideAFolderEveryStopShowsTheFocus)
{
    showAndMeasure(listingOf({spaceNode(kRoot / ".local", 900), spaceNode(kRoot / "Videos", 400)}));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view->rows()[0], &release);
    ASSERT_TRUE(service->waitForCalls(2));
    service->finish(1, listingOf({spaceNode(kRoot / ".local/share", 800)}));
    ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(view->crumbTitles().size(), 2);

    const QList<QWidget*> stops = ReadingOrder::stops(view.get());
    EXPECT_FALSE(stops.contains(view->crumbStrip()));
    EXPECT_EQ(support::stopsShowingNoFocus(*view, stops), std::vector<std::string>{});
    // And a screen reader reads each by name, the tooltip's words without its markup.
    EXPECT_EQ(support::spokenFaults(std::vector<QWidget*>(stops.begin(), stops.end())), std::vector<std::string>{});
}

TEST_F(SpaceMapScreen, TheBreadcrumbsShowThePathAtOnceAfterEveryDescent)
{
    const QString home = localized(QStringLiteral("spacemap.home"));
    showAndMeasure(listingOf({spaceNode(kRoot / ".local", 900)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(crumbsInView(*view), QStringList{home});

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view->rows()[0], &release);
    ASSERT_TRUE(service->waitForCalls(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(crumbsInView(*view), (QStringList{home, QStringLiteral(".local")}));
    service->finish(1, listingOf({spaceNode(kRoot / ".local/share", 800)}));
    ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));

    view->openNode(view->rows()[0]->node());
    ASSERT_TRUE(service->waitForCalls(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(crumbsInView(*view), (QStringList{home, QStringLiteral(".local"), QStringLiteral("share")}));

    // A strip too narrow for the whole path keeps its newest crumb in view.
    view->resize(760, 700);
    QCoreApplication::processEvents();
    for (int level = 0; level < 6; ++level) {
        view->model().open(view->model().path().back() / ("a-rather-long-folder-name-" + std::to_string(level)));
        QCoreApplication::processEvents();
        const QStringList shown = crumbsInView(*view);
        ASSERT_FALSE(shown.isEmpty()) << level;
        EXPECT_EQ(shown.back(), QStringLiteral("a-rather-long-folder-name-%1").arg(level)) << level;
    }
}

// The crumb buttons shown, in order along the strip.
std::vector<QAbstractButton*> crumbButtons(const SpaceMapView& view)
{
    std::vector<QAbstractButton*> crumbs;
    for (QAbstractButton* crumb : view.crumbStrip()->widget()->findChildren<QAbstractButton*>())
        if (crumb->isVisible())
            crumbs.push_back(crumb);
    std::sort(crumbs.begin(), crumbs.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    return crumbs;
}

// Three levels down, every crumb but the current one takes the path back to its folder, which
// shows its listing from the cache; the current crumb is no button.
TEST_F(SpaceMapScreen, ACrumbGoesBackToItsFolder)
{
    const fs::path a = kRoot / "a";
    const fs::path b = a / "b";
    const fs::path c = b / "c";
    showAndMeasure(listingOf({spaceNode(a, 900)}));
    const std::vector<std::pair<fs::path, SpaceListing>> levels{{a, listingOf({spaceNode(b, 800)})},
                                                                {b, listingOf({spaceNode(c, 700)})},
                                                                {c, listingOf({spaceNode(c / "d.txt", 5, false)})}};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        view->openNode(view->rows().at(0)->node());
        ASSERT_TRUE(service->waitForCalls(int(i) + 2));
        ASSERT_EQ(service->call(int(i) + 1).folder, levels[i].first);
        service->finish(int(i) + 1, levels[i].second);
        ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));
    }
    QCoreApplication::processEvents();

    const QString home = localized(QStringLiteral("spacemap.home"));
    std::vector<QAbstractButton*> crumbs = crumbButtons(*view);
    ASSERT_EQ(crumbs.size(), 4u);
    QStringList titles;
    for (QAbstractButton* crumb : crumbs)
        titles << crumb->text();
    EXPECT_EQ(titles, (QStringList{home, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    for (std::size_t i = 0; i < crumbs.size(); ++i)
        EXPECT_EQ(crumbs[i]->isEnabled(), i < 3) << i;
    crumbs[3]->click();
    EXPECT_EQ(view->model().path().size(), 4u);

    crumbs[1]->click();
    EXPECT_EQ(view->model().path(), (std::vector<fs::path>{kRoot, a}));
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(view->rows()[0]->node().url, b);
    QCoreApplication::processEvents();
    crumbs = crumbButtons(*view);
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_TRUE(crumbs[0]->isEnabled());
    EXPECT_FALSE(crumbs[1]->isEnabled());

    crumbs[0]->click();
    EXPECT_EQ(view->model().path(), std::vector<fs::path>{kRoot});
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(view->rows()[0]->node().url, a);
    EXPECT_FALSE(view->upButton()->isEnabled());
    QCoreApplication::processEvents();
    crumbs = crumbButtons(*view);
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_FALSE(crumbs[0]->isEnabled());
    EXPECT_EQ(service->callCount(), 4) << "each folder came back from the cache";
}

// Up by the keyboard back to the top turns Up off: the keyboard waits beside it, where the next
// key acts on nothing, never on whichever control the window would pass it to (a row, a crumb,
// the header's Refresh).
TEST_F(SpaceMapScreen, UpByTheKeyboardToTheTopLeavesTheKeyboardWhereNoKeyActs)
{
    const fs::path a = kRoot / "a";
    showAndMeasure(listingOf({spaceNode(a, 900)}));
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    view->openNode(view->rows().at(0)->node());
    ASSERT_TRUE(service->waitForCalls(2));
    service->finish(1, listingOf({spaceNode(a / "b", 800)}));
    ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); }));
    QCoreApplication::processEvents();
    RoundIconButton* up = view->upButton();
    ASSERT_TRUE(up->isEnabled());
    ASSERT_TRUE(keyboard::tabTo(*view, up));

    QTest::keyClick(up, Qt::Key_Space);
    support::settleKeys();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->model().path(), std::vector<fs::path>{kRoot});
    ASSERT_FALSE(up->isEnabled());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->isAncestorOf(focused));
    EXPECT_NE(focused->focusPolicy() & Qt::TabFocus, Qt::TabFocus)
        << "on a control: " << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
}

// A crumb's name is drawn in its own reading direction: ".local" keeps its dot in front in a
// right-to-left strip, so the crumb looks the same in both directions.
TEST_F(SpaceMapScreen, ACrumbsNameReadsInItsOwnDirection)
{
    showAndMeasure(listingOf({spaceNode(kRoot / ".local", 900)}));
    view->openNode(view->rows()[0]->node());
    ASSERT_TRUE(service->waitForCalls(2));
    QCoreApplication::processEvents();

    const auto crumbNamed = [&](const QString& title) -> QAbstractButton* {
        for (QAbstractButton* crumb : view->crumbStrip()->widget()->findChildren<QAbstractButton*>())
            if (crumb->text() == title)
                return crumb;
        return nullptr;
    };
    QAbstractButton* crumb = crumbNamed(QStringLiteral(".local"));
    ASSERT_TRUE(crumb);
    const QImage leftToRight = crumb->grab().toImage();
    // As in an Arabic window: the painter takes its text direction from the application.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto restore = qScopeGuard([] { });
    view->setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    crumb = crumbNamed(QStringLiteral(".local"));
    ASSERT_TRUE(crumb);
    ASSERT_EQ(crumb->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(crumb->grab().toImage(), leftToRight);
}

// Twelve entries of a home, long names and a reclaimable one among them, as the map meets them.
std::vector<SpaceNode> homeEntries()
{
    const char* names[] = {"Videos", "Downloads", ".cache", "Documents", "Pictures", ".local", "Music",
                           "holiday-recordings-from-the-summer-of-2024-part-one.mkv",
                           "holiday-recordings-from-the-summer-of-2024-part-two.mkv", "notes.txt", ".config", ".bashrc"};
    std::vector<SpaceNode> nodes;
    qint64 bytes = 48'200'000'000;
    for (const char* name : names) {
        nodes.push_back(spaceNode(kRoot / name, bytes, name[0] != 'h' && std::string(name) != "notes.txt"));
        bytes = bytes * 2 / 5;
    }
    nodes[2].reclaimableBytes = nodes[2].bytes;
    return nodes;
}

QRectF rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRectF(QPointF(widget->mapTo(ancestor, QPoint(0, 0))), QSizeF(widget->size()));
}

struct FitCase {
    const char* name;
    Lang lang;
    QSize size;
    bool measuring;
};

class SpaceMapFits : public SpaceMapScreen {
protected:
    void TearDown() override
    {
        LanguageState::shared().setValue(Lang::en);
        LanguageFonts::apply(Lang::en);
       
        SpaceMapScreen::TearDown();
    }
};

TEST_F(SpaceMapFits, TheMapItsStatusAndItsHintStayInsideTheCardAtEverySizeAndDirection)
{
    // The least window (720 high) less its header, and larger ones.
    const int least = 720 - ScreenHeader(NavItem::spaceMap).sizeHint().height();
    const FitCase cases[] = {
        {"ArabicAtTheLeastWidth", Lang::ar, QSize(720, least), false},
        {"ArabicMeasuring", Lang::ar, QSize(720, least), true},
        {"ChineseAtTheLeastWidth", Lang::zhHans, QSize(720, least), false},
        {"EnglishAtTheLeastWidth", Lang::en, QSize(720, least), false},
        {"ArabicLarge", Lang::ar, QSize(1400, 900), false},
        {"GermanWideAndShort", Lang::de, QSize(1200, least), true},
    };
    for (const FitCase& c : cases) {
        LanguageState::shared().setValue(c.lang);
        LanguageFonts::apply(c.lang);
        QApplication::setLayoutDirection(c.lang == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight);
        service->releaseAll();
        service = std::make_shared<DeferredSpaceMap>();
        view = std::make_unique<SpaceMapView>(service, kRoot, reveal);
        view->resize(c.size);
        view->show();
        ASSERT_TRUE(service->waitForCalls(1)) << c.name;
        if (c.measuring)
            service->report(0, progressOf(5, 12, homeEntries()));
        else
            service->finish(0, listingOf(homeEntries(), true));
        ASSERT_TRUE(waitUntil([&] { return view->chart()->bubbleCount() == 12; })) << c.name;
        QCoreApplication::processEvents();

        const QWidget* card = view->folderCard();
        const QRectF inside = QRectF(card->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        const QRectF chart = rectIn(view->chart(), card);
        EXPECT_TRUE(QRectF(view->rect()).contains(rectIn(card, view.get()))) << c.name;
        EXPECT_GE(chart.height(), SpaceMapView::kLeastMapHeight) << c.name;
        for (int i = 0; i < view->chart()->bubbleCount(); ++i) {
            const PackedCircle circle = view->chart()->restingCircle(i);
            const QRectF bounds(chart.topLeft() + QPointF(circle.center.x() - circle.radius, circle.center.y() - circle.radius),
                                QSizeF(2 * circle.radius, 2 * circle.radius));
            EXPECT_TRUE(inside.contains(bounds)) << c.name << " bubble " << i;
        }
        const QRectF hint = rectIn(view->hint(), card);
        EXPECT_TRUE(inside.contains(hint)) << c.name;
        EXPECT_FALSE(hint.intersects(chart)) << c.name;
        EXPECT_GE(hint.height(), view->hint()->minimumSizeHint().height()) << c.name;

        // The status line is whole: inside the card, above the map, at least its own least size.
        QWidget* status = view->statusWidget();
        ASSERT_NE(status, nullptr) << c.name;
        const QRectF line = rectIn(status, card);
        EXPECT_TRUE(inside.contains(line)) << c.name;
        EXPECT_LE(line.bottom(), chart.top()) << c.name;
        EXPECT_GE(line.width(), status->minimumSizeHint().width()) << c.name;
        EXPECT_GE(line.height(), status->minimumSizeHint().height()) << c.name;
        const QRectF header = rectIn(view->crumbStrip(), card);
        EXPECT_LE(header.bottom(), line.top()) << c.name;
    }
}

// Deep in the home folder at the least window, the folder's total is drawn whole in every
// language: the crumbs give way (they scroll to the newest one) rather than the figure.
TEST_F(SpaceMapFits, TheFolderTotalStaysWholeWhileTheCrumbsGiveWay)
{
    const int least = 720 - ScreenHeader(NavItem::spaceMap).sizeHint().height();
    for (Lang lang : {Lang::ar, Lang::zhHans, Lang::de, Lang::en}) {
        LanguageState::shared().setValue(lang);
        LanguageFonts::apply(lang);
        QApplication::setLayoutDirection(lang == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight);
        service->releaseAll();
        service = std::make_shared<DeferredSpaceMap>();
        view = std::make_unique<SpaceMapView>(service, kRoot, reveal);
        view->resize(720, least);
        view->show();
        fs::path folder = kRoot;
        int call = 0;
        for (const char* name : {"", ".local", "share", "gnome-shell", "extensions"}) {
            if (*name) {
                folder /= name;
                view->model().open(folder);
            }
            ASSERT_TRUE(service->waitForCalls(call + 1)) << int(lang) << name;
            service->finish(call++, listingOf({spaceNode(folder / "a", 6'190'000'000), spaceNode(folder / "b", 880'000'000)}));
            ASSERT_TRUE(waitUntil([&] { return !view->model().isLoading(); })) << int(lang) << name;
        }
        QCoreApplication::processEvents();
        const FitLabel* total = view->totalLabel();
        EXPECT_EQ(total->currentFit().text, view->totalText()) << int(lang);
        EXPECT_TRUE(QRect(QPoint(), view->folderCard()->size()).contains(QRect(total->mapTo(view->folderCard(), QPoint()), total->size())))
            << int(lang);
    }
}

// How tall the ink of the leftmost drawn column of a text's picture is, against the text's height:
// a dot standing first leaves a short mark there, a letter such as "l" a tall one.
double leftmostInkShare(const QImage& image)
{
    const QColor ground = image.pixelColor(0, 0);
    const auto inked = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.alpha() - ground.alpha()) + std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
            + std::abs(c.blue() - ground.blue()) > 160;
    };
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    for (int x = 0; x < image.width(); ++x) {
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y)
            if (inked(x, y)) {
                first = first < 0 ? y : first;
                last = y;
            }
        if (first >= 0)
            return double(last - first + 1) / double(bottom - top + 1);
    }
    return 0;
}

// In the window's first size the home's names read whole in the list, the list scrolling beside
// them, and each in its own direction: ".local" keeps its dot in front in an Arabic list.
TEST_F(SpaceMapFits, TheListsNamesReadWholeAtTheWindowsFirstSize)
{
    // The list scrolls at this size. Its bar here is the toolkit's, wider than the window's
    // slim one: what reads whole here reads whole in the window.
    const QSize screen(MainWindow::kDefaultWidth - Sidebar::kMinimumWidth,
                       MainWindow::kDefaultHeight - ScreenHeader(NavItem::spaceMap).sizeHint().height());
    for (Lang lang : {Lang::ar, Lang::zhHans, Lang::en}) {
        LanguageState::shared().setValue(lang);
        LanguageFonts::apply(lang);
        QApplication::setLayoutDirection(lang == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight);
        service->releaseAll();
        service = std::make_shared<DeferredSpaceMap>();
        view = std::make_unique<SpaceMapView>(service, kRoot, reveal);
        view->resize(screen);
        view->show();
        ASSERT_TRUE(service->waitForCalls(1)) << rawValue(lang).toStdString();
        service->finish(0, listingOf(homeEntries()));
        ASSERT_TRUE(waitUntil([&] { return view->rows().size() == 12; })) << rawValue(lang).toStdString();
        support::settleLayouts();

        for (SpaceListRow* row : view->rows()) {
            const QString name = row->node().name;
            if (name.startsWith(QLatin1String("holiday")))
                continue;   // longer than any panel: cut in the middle, as its own test says
            EXPECT_EQ(row->shownName().toStdString(), name.toStdString()) << rawValue(lang).toStdString();
            if (name.startsWith(u'.')) {
                // As the window shows it.
                const FitLabel* label = row->findChild<FitLabel*>();
                ASSERT_TRUE(label);
                QScrollArea* list = nullptr;
                for (QWidget* up = row->parentWidget(); up && !list; up = up->parentWidget())
                    list = qobject_cast<QScrollArea*>(up);
                ASSERT_TRUE(list);
                list->ensureWidgetVisible(row, 0, 0);
                support::settleLayouts();
                const QImage drawn = view->screen()->grabWindow(view->winId()).toImage().copy(
                    QRect(label->mapTo(view.get(), QPoint()), label->size()));
                EXPECT_LT(leftmostInkShare(drawn), 0.4) << rawValue(lang).toStdString() << " " << name.toStdString();
            }
        }
    }
}

TEST_F(SpaceMapScreen, TheListAndTheCrumbsLieOnTheCardsOwnSurface)
{
    showAndMeasure(listingOf({spaceNode(kRoot / "Videos", 900)}));
    QCoreApplication::processEvents();
    for (QWidget* surface : {view->crumbStrip()->widget(), view->rows()[0]->parentWidget()}) {
        EXPECT_FALSE(surface->autoFillBackground()) << surface->metaObject()->className();
        EXPECT_FALSE(surface->parentWidget()->autoFillBackground());
    }
}

TEST_F(SpaceMapScreen, ARowCutsALongNameInTheMiddleAndShowsTheWholeNameInItsTooltip)
{
    const SpaceNode video = spaceNode(kRoot / "holiday-recordings-from-the-summer-of-2024-part-one.mkv", 900, false);
    showAndMeasure(listingOf({video}));
    const SpaceListRow* row = view->rows()[0];
    // Laid out in the list's narrow panel, not at the size a new widget starts with.
    ASSERT_TRUE(waitUntil([&] { return row->isVisible() && row->width() <= 300; }));
    QCoreApplication::processEvents();
    const QString shown = row->shownName();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("holiday"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("one.mkv"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(row->toolTip().contains(video.name));
    const QString described = QAccessible::queryAccessibleInterface(const_cast<SpaceListRow*>(row))->text(QAccessible::Description);
    EXPECT_TRUE(described.contains(video.name)) << described.toStdString();
    EXPECT_FALSE(support::carriesMarkup(described)) << described.toStdString();
}

// The line under the share bar tells what emptying the entry gives back, in its own rose
// colour, and only when that is something.
TEST_F(SpaceMapScreen, ARowSaysWhatItGivesBackOnlyWhenItGivesSomething)
{
    const std::optional<qint64> cases[] = {std::nullopt, 0, 1, 2'500'000'000};
    std::vector<SpaceNode> nodes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        nodes.push_back(spaceNode(kRoot / ("entry" + std::to_string(i)), 3'000'000'000 - qint64(i)));
        nodes.back().reclaimableBytes = cases[i];
    }
    showAndMeasure(listingOf(nodes));
    ASSERT_EQ(view->rows().size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SpaceListRow* row = view->rows()[i];
        const bool givesBack = cases[i].value_or(0) >= 1;
        const QString line = givesBack
            ? localizedFormat(QStringLiteral("spacemap.reclaimable"), {formatBytes(*cases[i])})
            : QString();
        EXPECT_EQ(row->reclaimableText(), line) << i;
        bool drawn = false;
        for (const auto& [text, color] : support::DrawnText(*row).coloredTexts())
            if (text == localizedFormat(QStringLiteral("spacemap.reclaimable"), {formatBytes(cases[i].value_or(0))})) {
                drawn = true;
                EXPECT_EQ(color, QColor(0xE5, 0x48, 0x6A)) << i;
            }
        EXPECT_EQ(drawn, givesBack) << i;
        EXPECT_TRUE(row->accessibleName().contains(line)) << i;
    }
}

// A folder where nothing could be measured: the empty state in the map, no rows, and the
// warning that the listing is incomplete rather than the time of a full measurement.
TEST_F(SpaceMapScreen, AnEmptyPartialListingShowsTheEmptyStateAndThePartialWarning)
{
    showAndMeasure(listingOf({}, true));
    EXPECT_EQ(view->mapPage(), SpaceMapView::MapPage::empty);
    EXPECT_TRUE(view->rows().empty());
    EXPECT_TRUE(view->remainderText().isEmpty());
    EXPECT_EQ(view->shownStatus().kind, Kind::partial);
    EXPECT_EQ(view->shownStatus().text, localized(QStringLiteral("spacemap.partial")));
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
} // namespace spacemapviewtest
