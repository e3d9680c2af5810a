#include "app/MainWindow.h"
#include "app/NavigationModel.h"
#include "app/Sidebar.h"
#include "app/SidebarRow.h"
#include "common/LocalizationManager.h"
#include "screens/browser/BrowserView.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/HardwareTestSupport.h"
#include "screens/monitors/HardwareMonitorView.h"
#include "screens/monitors/TelemetryChart.h"
#include "ui/LanguageFonts.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ReadingOrder.h"
#include "ui/ScreenHeader.h"

#include "ShellTestSupport.h"
#include "support/FocusRings.h"
#include "support/SpokenText.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QChartView>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace shelltest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace tabordertest {
namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Where a stop stands in the detail column, coarsest first: the header, what stands above the
// page's scrolling part, the page itself (by the band of it that holds the stop, counted as laid
// out, not as scrolled), and the bar below it.
struct Place {
    int region = 0;   // 0 sidebar, 1 header, 2 above the page, 3 the page, 4 below it
    int band = 0;     // the top of the page's band, within the page
};

// The screen's page: the scrolling area that fills it, when it has one.
QScrollArea* pageOf(QWidget* screen)
{
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (area->isVisibleTo(screen) && area->width() * 10 >= screen->width() * 9
            && area->height() * 10 >= screen->height() * 6)
            return area;
    }
    return nullptr;
}

Place placeOf(MainWindow& window, QWidget* stop)
{
    if (window.sidebar()->isAncestorOf(stop))
        return {0, 0};
    if (window.header()->isAncestorOf(stop))
        return {1, 0};
    QWidget* screen = window.screen();
    QScrollArea* page = pageOf(screen);
    if (stop == page)
        return {3, std::numeric_limits<int>::min()};
    // Without a page that scrolls as one, the screen's own parts are its bands.
    QWidget* content = page ? page->widget() : screen;
    if (content->isAncestorOf(stop)) {
        QWidget* band = stop;
        while (band->parentWidget() != content)
            band = band->parentWidget();
        return {3, band->geometry().top()};
    }
    const int top = stop->mapTo(screen, QPoint()).y();
    return {top < page->mapTo(screen, QPoint()).y() ? 2 : 4, 0};
}

// Every widget the keyboard can reach in the window, whichever order it takes.
std::vector<QWidget*> reachable(MainWindow& window)
{
    std::vector<QWidget*> all;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled()
            && widget->isVisibleTo(&window) && !widget->isWindow())
            all.push_back(widget);
    }
    return all;
}

// The stops Tab (or Shift+Tab) visits from `start` until it comes back to it.
std::vector<QWidget*> walk(MainWindow& window, QWidget* start, bool forward)
{
    std::vector<QWidget*> visited{start};
    start->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 600; ++i) {
        QWidget* focused = window.focusWidget();
        if (!focused)
            break;
        QTest::keyClick(focused, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* now = window.focusWidget();
        if (now == start || now == focused)
            break;
        visited.push_back(now);
    }
    return visited;
}

std::string named(const QWidget* widget)
{
    return widget ? support::stopName(*widget) : std::string();
}

struct Direction {
    const char* name;
    AppLanguage language;
    Lang lang;
};

class TabOrder : public ::testing::TestWithParam<Direction> {
protected:
    void TearDown() override
    {
        localization.setLanguage(AppLanguage::english);
        LanguageFonts::apply(Lang::en);
    }

    // The window in the direction's language, shown a little above its smallest size and active.
    std::unique_ptr<MainWindow> openWindow(const Direction& d)
    {
        LanguageFonts::apply(d.lang);
        localization.setLanguage(d.language);
        auto window = std::make_unique<MainWindow>(ScreenContext{*fake.services, navigation, localization, false});
        window->resize(MainWindow::kMinimumWidth + 120, MainWindow::kMinimumHeight + 60);
        window->show();
        window->activateWindow();
        return window;
    }

    FakeServices fake;
    platform::MemoryUserDefaults languageDefaults;
    LocalizationManager localization{languageDefaults, [] { return QStringList{QStringLiteral("en")}; }};
    NavigationModel navigation;
};

// On every screen Tab walks the sidebar, then the header, then the screen from the top down and
// its bottom bar, each row from its leading edge; Shift+Tab walks the same stops backwards.
TEST_P(TabOrder, EveryScreenIsWalkedAsItReads)
{
    const Direction& d = GetParam();
    const std::unique_ptr<MainWindow> shown = openWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    MainWindow& window = *shown;
    const bool rtl = d.lang == Lang::ar;

    for (NavItem item : allNavItems()) {
        navigation.setSelection(item);
        settle();
        QTest::qWait(50);
        const std::string where = rawValue(item).toStdString() + " " + d.name;
        QWidget* start = window.sidebar()->row(NavItem::dashboard);
        const std::vector<QWidget*> forward = walk(window, start, true);

        std::vector<QWidget*> expected = reachable(window);
        std::vector<QWidget*> sorted = forward;
        std::sort(expected.begin(), expected.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected) << where << ": Tab leaves out a stop or visits one twice";

        Place last;
        QWidget* lastStop = nullptr;
        for (QWidget* stop : forward) {
            const Place place = placeOf(window, stop);
            EXPECT_TRUE(place.region > last.region || (place.region == last.region && place.band >= last.band))
                << where << ": " << named(stop) << " (" << place.region << ", " << place.band << ") after "
                << named(lastStop) << " (" << last.region << ", " << last.band << ")";
            // Within the header, from the leading edge to the trailing one.
            if (place.region == 1 && last.region == 1) {
                const int x = stop->mapTo(&window, QPoint(stop->width() / 2, 0)).x();
                const int before = lastStop->mapTo(&window, QPoint(lastStop->width() / 2, 0)).x();
                EXPECT_TRUE(rtl ? x < before : x > before) << where << ": header stops out of reading order";
            }
            last = place;
            lastStop = stop;
        }

        // Shift+Tab: the same stops backwards.
        std::vector<QWidget*> backward = walk(window, start, false);
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(backward, forward) << where;
    }
}

// Every stop shows that the keyboard is on it: the window drawn with the focus there differs,
// around the stop, from the window drawn with no focus at all. A control that draws no ring, and
// a container or scroll area that takes a stop of its own, fail here. And a screen reader has
// something to say on every stop, in the language shown: each has a name, nothing it reads is
// markup, and no two stops of a screen (nor two parts of one) sound alike, a control repeated on
// rows naming its row or standing in a group named apart.
TEST_P(TabOrder, EveryStopShowsThatItHasTheFocusAndIsNamed)
{
    const Direction& d = GetParam();
    const std::unique_ptr<MainWindow> shown = openWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    MainWindow& window = *shown;

    for (NavItem item : allNavItems()) {
        navigation.setSelection(item);
        settle();
        QTest::qWait(50);
        const std::string where = rawValue(item).toStdString() + " " + d.name;
        const std::vector<QWidget*> stops = walk(window, window.sidebar()->row(NavItem::dashboard), true);
        EXPECT_EQ(support::spokenFaults(stops), std::vector<std::string>{}) << where;
        EXPECT_EQ(support::stopsShowingNoFocus(window, QList<QWidget*>(stops.begin(), stops.end())),
                  std::vector<std::string>{})
            << where;
    }
}

// A screen reader goes on with the last focus it is told of. Tab reaching a stop, the toolkit
// tells of the stop itself; a stop that draws parts (a chart's bubbles, a chip's remove, a
// duplicate's tick) tells of the part the keys act on after that, so the part is what is heard.
TEST_P(TabOrder, AScreenReaderGoesOnWithWhatTheKeysActOn)
{
    const Direction& d = GetParam();
    const std::unique_ptr<MainWindow> shown = openWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    MainWindow& window = *shown;

    int withParts = 0;
    for (NavItem item : allNavItems()) {
        navigation.setSelection(item);
        settle();
        QTest::qWait(50);
        const std::string where = rawValue(item).toStdString() + " " + d.name;
        const std::vector<QWidget*> stops = walk(window, window.sidebar()->row(NavItem::dashboard), true);
        support::FocusAnnouncements reader;
        for (QWidget* stop : stops) {
            window.sidebar()->row(NavItem::dashboard)->setFocus(Qt::OtherFocusReason);
            reader.focus(*stop, Qt::TabFocusReason);
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(stop);
            withParts += read && dynamic_cast<AccessiblePart*>(read->focusChild());
            EXPECT_EQ(reader.last(), support::FocusAnnouncements::expectedAt(*stop)) << where << ": " << named(stop);
        }
    }
    EXPECT_GT(withParts, 0) << "no stop drew parts: the walk checked nothing of them";
}

// The keyboard waiting on a container while a control inside it works goes on from there: Tab
// to the container's first stop, Shift+Tab to the stop just before it.
TEST_P(TabOrder, FromAWaitingContainerTabGoesOnWhereItsStopsBegin)
{
    const Direction& d = GetParam();
    const std::unique_ptr<MainWindow> shown = openWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    MainWindow& window = *shown;
    navigation.setSelection(NavItem::dashboard);
    settle();

    QWidget* screen = window.screen();
    const QList<QWidget*> order = ReadingOrder::stops(&window);
    const auto first =
        std::find_if(order.begin(), order.end(), [&](QWidget* stop) { return screen->isAncestorOf(stop); });
    ASSERT_NE(first, order.end());
    ASSERT_NE(first, order.begin());
    screen->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(screen, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), *first) << named(window.focusWidget());
    screen->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(screen, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(window.focusWidget(), *(first - 1)) << named(window.focusWidget());
}

// The network screen with both charts drawn: a chart that takes the keyboard, by Tab or from the
// program, is scrolled into sight, whichever way the language reads.
TEST_P(TabOrder, AFocusedNetworkChartIsInSight)
{
    const Direction& d = GetParam();
    LanguageFonts::apply(d.lang);
    localization.setLanguage(d.language);
    hardwaretest::FakeSources sources;
    // Two interfaces, as a machine with a wired and a wireless one lists them above the charts.
    for (const auto& [down, up] : {std::pair{2'500'000.0, 500'000.0}, std::pair{3'000'000.0, 700'000.0}}) {
        NetworkSnapshot snapshot = hardwaretest::rates(down, up);
        snapshot.interfaces = {{QStringLiteral("eth0"), 1'000'000, 2'000, down, up},
                               {QStringLiteral("wlan0"), 3'000'000, 4'000, 0, 0}};
        sources.network.push_back(snapshot);
    }
    HardwareMonitorView* view = nullptr;
    MainWindow window(ScreenContext{*fake.services, navigation, localization, false},
                      [&](NavItem item, const ScreenContext& context) -> std::unique_ptr<QWidget> {
                          if (item != NavItem::network)
                              return makeScreen(item, context);
                          auto screen = std::make_unique<HardwareMonitorView>(
                              DashboardMetric::network, std::make_unique<HardwareMonitorViewModel>(sources.sources()), false);
                          view = screen.get();
                          return screen;
                      });
    window.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    navigation.setSelection(NavItem::network);
    settle();
    ASSERT_NE(view, nullptr);
    view->viewModel()->refresh(DashboardMetric::network);
    sources.now = hardwaretest::T0.addMSecs(2500);
    view->viewModel()->refresh(DashboardMetric::network);
    settle();
    QScrollArea* page = pageOf(view);
    ASSERT_NE(page, nullptr);
    const auto inSight = [&](QWidget* stop) {
        const QRect box(stop->mapTo(page->viewport(), QPoint()), stop->size());
        const QRect seen = box & page->viewport()->rect();
        return seen.height() >= std::min(box.height(), page->viewport()->height()) && seen.width() > 0;
    };
    for (TelemetryCard* card : view->telemetryCards()) {
        QWidget* chart = card->chart()->chartView();
        ASSERT_FALSE(card->chart()->isWaiting());
        page->verticalScrollBar()->setValue(0);
        window.sidebar()->row(NavItem::dashboard)->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 80 && window.focusWidget() != chart; ++i)
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(window.focusWidget(), chart);
        settle();
        EXPECT_TRUE(inSight(chart)) << "by Tab: " << chart->mapTo(page->viewport(), QPoint()).y() << " in "
                                    << page->viewport()->height();
        page->verticalScrollBar()->setValue(0);
        window.sidebar()->row(NavItem::dashboard)->setFocus(Qt::OtherFocusReason);
        chart->setFocus(Qt::OtherFocusReason);
        settle();
        EXPECT_TRUE(inSight(chart)) << "from the program: " << chart->mapTo(page->viewport(), QPoint()).y() << " in "
                                    << page->viewport()->height();
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, TabOrder,
                         ::testing::Values(Direction{"LeftToRight", AppLanguage::english, Lang::en},
                                           Direction{"RightToLeft", AppLanguage::arabic, Lang::ar}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tabordertest
