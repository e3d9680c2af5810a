#include "app/MainWindow.h"
#include "app/NavigationModel.h"
#include "app/SettingsView.h"
#include "screens/applications/ApplicationsView.h"
#include "screens/browser/BrowserView.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/developer/DeveloperCleanerView.h"
#include "screens/duplicates/DuplicatesView.h"
#include "screens/largefiles/LargeFilesView.h"
#include "screens/monitors/CPUMonitorView.h"
#include "screens/monitors/HardwareMonitorView.h"
#include "screens/monitors/MemoryMonitorView.h"
#include "screens/protection/ProtectionView.h"
#include "screens/smartscan/SmartScanView.h"
#include "screens/spacemap/SpaceMapView.h"
#include "screens/startup/SpeedView.h"
#include "screens/storage/StorageCleanerView.h"
#include "app/Sidebar.h"
#include "app/SidebarRow.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "common/ResultGuard.h"
#include "ui/AboutDialog.h"
#include "ui/AccessiblePlace.h"
#include "ui/Appearance.h"
#include "ui/CapsuleButton.h"
#include "ui/LanguageFonts.h"
#include "ui/ReadingOrder.h"
#include "ui/ScreenHeader.h"
#include "ui/SectionTitle.h"

#include "ShellTestSupport.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/smartscan/SmartScanViewModel.h"
#include "support/DeferredServices.h"
#include "support/SpokenText.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/InfoBanner.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPromise>
#include <QScopeGuard>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace shelltest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace mainwindowtest {
namespace {

// Deferred deletions of discarded screens happen here, as they would in the event loop.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// What is shown cut in `root`: a one-line label narrower than its text, or a capsule button
// narrower than its words. Text that a screen shortens on purpose (a path, a long name) is drawn
// by widgets that elide, never by these.
QStringList cutTexts(QWidget& root)
{
    QStringList cut;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (label->width() + 1 < label->minimumSizeHint().width())
            cut << QStringLiteral("%1 (%2 < %3)").arg(label->text()).arg(label->width()).arg(label->minimumSizeHint().width());
    }
    for (CapsuleButton* button : root.findChildren<CapsuleButton*>()) {
        if (button->isVisibleTo(&root) && button->width() + 1 < button->sizeHint().width())
            cut << QStringLiteral("%1 (%2 < %3)").arg(button->text()).arg(button->width()).arg(button->sizeHint().width());
    }
    return cut;
}

class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override { localization.setLanguage(AppLanguage::english); }

    MainWindow& window(ScreenFactory factory = &makeScreen)
    {
        m_window = std::make_unique<MainWindow>(ScreenContext{*fake.services, navigation, localization, false},
                                                std::move(factory));
        return *m_window;
    }

    std::vector<NavItem> checkedRows() const
    {
        std::vector<NavItem> checked;
        for (NavItem item : allNavItems())
            if (m_window->sidebar()->row(item)->isChecked())
                checked.push_back(item);
        return checked;
    }

    FakeServices fake;
    platform::MemoryUserDefaults languageDefaults;
    LocalizationManager localization{languageDefaults, [] { return QStringList{QStringLiteral("en")}; }};
    NavigationModel navigation;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, OpensTitledAtTheDashboardWithItsMenu)
{
    MainWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fernsby"));
    EXPECT_EQ(w.minimumSize(), QSize(1080, 720));
    w.show();
    EXPECT_EQ(w.sidebar()->width(), 244);
    EXPECT_EQ(w.sidebar()->minimumWidth(), 230);
    EXPECT_EQ(w.sidebar()->maximumWidth(), 320);
    EXPECT_EQ(navigation.selection(), NavItem::dashboard);
    EXPECT_EQ(w.shownDestination(), NavItem::dashboard);
    EXPECT_EQ(checkedRows(), std::vector<NavItem>{NavItem::dashboard});

    QStringList actions;
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (!action->isSeparator())
                actions << action->text() + QLatin1Char('|') + action->shortcut().toString();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("About Fernsby|"), QStringLiteral("Quit Fernsby|Ctrl+Q")}));
}

TEST_F(MainWindowTest, AboutIsTheKitsWindowInTheAppsLanguage)
{
    MainWindow& w = window();
    EXPECT_FALSE(w.windowIcon().isNull());
    localization.setLanguage(AppLanguage::german);
    w.showAbout();
    ASSERT_NE(w.aboutDialog(), nullptr);
    AboutDialog& about = *w.aboutDialog();
    EXPECT_EQ(about.windowTitle(), localized(QStringLiteral("menu.about")));
    EXPECT_FALSE(about.windowIcon().isNull());
    EXPECT_EQ(about.closeButton()->text(), localized(QStringLiteral("common.close")));
    // Every library is named with its licence.
    QStringList shown;
    for (QLabel* label : about.findChildren<QLabel*>())
        shown << label->text();
    for (const AboutDialog::Library& library : AboutDialog::libraries()) {
        EXPECT_TRUE(shown.contains(library.name)) << library.name.toStdString();
        EXPECT_TRUE(shown.contains(library.licence)) << library.licence.toStdString();
    }
    // A long licence widens the window rather than being cut.
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(cutTexts(about).join(QStringLiteral(" | ")).toStdString(), "");
    // Asking again brings the same window forward; closing it ends it.
    w.showAbout();
    EXPECT_EQ(w.aboutDialog(), &about);
    QTest::mouseClick(about.closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(w.aboutDialog(), nullptr);
}

// At the window's least height every destination shows whole, without a scroll bar, in Latin,
// CJK and Arabic faces (the last two are taller); a tall window gets the roomy rows.
TEST_F(MainWindowTest, AtTheLeastHeightEveryRowFitsWithoutScrolling)
{
    MainWindow& w = window();
    for (Lang lang : {Lang::en, Lang::zhHans, Lang::ar}) {
        LanguageFonts::apply(lang);
        w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        Sidebar& bar = *w.sidebar();
        EXPECT_TRUE(bar.isCompact());
        EXPECT_FALSE(bar.listScrolls()) << rawValue(lang).toStdString();
        auto* list = bar.findChild<QScrollArea*>();
        ASSERT_NE(list, nullptr);
        const QRect visible(list->viewport()->mapTo(&bar, QPoint()), list->viewport()->size());
        for (NavItem item : allNavItems()) {
            SidebarRow* row = bar.row(item);
            const QRect shown(row->mapTo(&bar, QPoint()), row->size());
            EXPECT_TRUE(item == NavItem::settings || visible.contains(shown)) << rawValue(item).toStdString();
            EXPECT_TRUE(bar.rect().contains(shown)) << rawValue(item).toStdString();
        }
    }
    LanguageFonts::apply(Lang::en);
    w.resize(MainWindow::kMinimumWidth, 1100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.sidebar()->isCompact());
    EXPECT_FALSE(w.sidebar()->listScrolls());
}

// The list lies on the sidebar's own colour, as the brand above it and the foot below it do, in
// either scheme: a scroll area fills what it holds with the window's colour unless told not to.
TEST_F(MainWindowTest, TheSidebarListLiesOnTheSidebarsColour)
{
    MainWindow& w = window();
    w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        Appearance::shared().setMode(mode);
        QCoreApplication::processEvents();
        Sidebar& bar = *w.sidebar();
        const QImage picture = bar.grab().toImage();
        auto* list = bar.findChild<QScrollArea*>();
        ASSERT_NE(list, nullptr);
        // Beside the rows (they keep 10 points from the sides), halfway down the list.
        const int edge = bar.width() - 4;
        const QPoint inList(edge, list->geometry().center().y());
        const QRgb sidebarColour = picture.pixel(edge, 2);
        EXPECT_NE(sidebarColour, bar.palette().color(QPalette::Window).rgb()) << "the two colours must differ to tell";
        EXPECT_EQ(picture.pixel(inList), sidebarColour) << int(mode);
        EXPECT_EQ(picture.pixel(edge, bar.height() - 2), sidebarColour) << int(mode);
    }
    Appearance::shared().setMode(AppearanceMode::light);
}

// Rows of the sidebar's picture, top to bottom, that carry ink between x0 and x1 (a clear step from
// the sidebar's colour, so the brand tile's faint shadow does not count).
std::vector<bool> inkedRows(const QImage& picture, int x0, int x1, QRgb ground)
{
    std::vector<bool> rows(std::size_t(picture.height()), false);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = x0; x < x1 && !rows[std::size_t(y)]; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int step = std::max({std::abs(qRed(pixel) - qRed(ground)), std::abs(qGreen(pixel) - qGreen(ground)),
                                       std::abs(qBlue(pixel) - qBlue(ground))});
            rows[std::size_t(y)] = step > 48;
        }
    return rows;
}

// At the least height, where the sidebar is tightest, the brand's two lines keep clear of the
// first row in every face, Arabic's taller one included.
TEST_F(MainWindowTest, TheBrandKeepsClearOfTheFirstRowAtTheLeastHeight)
{
    MainWindow& w = window();
    for (auto [language, lang] : {std::pair{AppLanguage::english, Lang::en}, std::pair{AppLanguage::japanese, Lang::ja},
                                  std::pair{AppLanguage::arabic, Lang::ar}}) {
        localization.setLanguage(language);
        LanguageFonts::apply(lang);
        w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        Sidebar& bar = *w.sidebar();
        ASSERT_TRUE(bar.isCompact());
        const QImage picture = bar.grab().toImage();
        // The text column: clear of the brand tile, which sits 18 points in from the leading side.
        const bool rtl = bar.layoutDirection() == Qt::RightToLeft;
        const int x0 = rtl ? 18 : 60;
        const int x1 = rtl ? bar.width() - 60 : bar.width() - 18;
        const std::vector<bool> rows = inkedRows(picture, x0, x1, picture.pixel(bar.width() - 4, 2));
        const int firstRowTop = bar.row(NavItem::dashboard)->mapTo(&bar, QPoint()).y();
        int brandInk = -1;
        for (int y = 0; y < firstRowTop; ++y)
            if (rows[std::size_t(y)])
                brandInk = y;
        int rowInk = -1;
        for (int y = brandInk + 1; y < int(rows.size()) && rowInk < 0; ++y)
            if (rows[std::size_t(y)])
                rowInk = y;
        ASSERT_GE(brandInk, 0);
        ASSERT_GT(rowInk, brandInk);
        // Latin faces leave 13 pixels between the two inks; a line that touched the row left 5.
        EXPECT_GE(rowInk - brandInk - 1, 8) << rawValue(lang).toStdString();
    }
    LanguageFonts::apply(Lang::en);
}

// At the window's least size every screen shows its labels and buttons whole in the languages
// with the longest words and in the tallest faces.
TEST_F(MainWindowTest, AtTheLeastSizeNoScreenCutsItsLabels)
{
    MainWindow& w = window();
    w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (auto [language, lang] : {std::pair{AppLanguage::german, Lang::de}, std::pair{AppLanguage::french, Lang::fr},
                                  std::pair{AppLanguage::arabic, Lang::ar}, std::pair{AppLanguage::japanese, Lang::ja}}) {
        // The faces first, as the application changes them, then the screen built in them.
        LanguageFonts::apply(lang);
        localization.setLanguage(language);
        for (NavItem item : allNavItems()) {
            navigation.setSelection(item);
            settle();
            // Given the moment a layout takes to follow a text that changed (a measurement that
            // ended turns Stop into Refresh).
            QStringList cut;
            const bool whole = QTest::qWaitFor([&] { return (cut = cutTexts(w)).isEmpty(); }, 10'000);
            EXPECT_TRUE(whole) << rawValue(lang).toStdString() << " " << rawValue(item).toStdString() << ": "
                               << cut.join(QStringLiteral(" | ")).toStdString();
        }
    }
    LanguageFonts::apply(Lang::en);
}

TEST_F(MainWindowTest, ExactlyOneRowIsCheckedForEveryDestination)
{
    MainWindow& w = window();
    for (NavItem item : allNavItems()) {
        navigation.setSelection(item);
        EXPECT_EQ(checkedRows(), std::vector<NavItem>{item}) << rawValue(item).toStdString();
        EXPECT_EQ(w.shownDestination(), item);
        EXPECT_EQ(w.header()->item(), item);
    }
    // No selection counts as the dashboard everywhere.
    navigation.setSelection(std::nullopt);
    EXPECT_EQ(checkedRows(), std::vector<NavItem>{NavItem::dashboard});
    EXPECT_EQ(w.shownDestination(), NavItem::dashboard);
    EXPECT_EQ(w.header()->item(), NavItem::dashboard);
}

// Every destination opens its own screen and nothing else; the three hardware destinations share
// one screen type, each made for its own metric.
TEST_F(MainWindowTest, EveryDestinationOpensItsScreen)
{
    struct Expected {
        NavItem item;
        const QMetaObject* type;
        std::optional<DashboardMetric> metric;
    };
    const Expected table[] = {
        {NavItem::dashboard, &DashboardView::staticMetaObject, {}},
        {NavItem::smartScan, &SmartScanView::staticMetaObject, {}},
        {NavItem::storage, &StorageCleanerView::staticMetaObject, {}},
        {NavItem::memory, &MemoryMonitorView::staticMetaObject, {}},
        {NavItem::cpu, &CPUMonitorView::staticMetaObject, {}},
        {NavItem::temperature, &HardwareMonitorView::staticMetaObject, DashboardMetric::temperature},
        {NavItem::battery, &HardwareMonitorView::staticMetaObject, DashboardMetric::battery},
        {NavItem::network, &HardwareMonitorView::staticMetaObject, DashboardMetric::network},
        {NavItem::developer, &DeveloperCleanerView::staticMetaObject, {}},
        {NavItem::applications, &ApplicationsView::staticMetaObject, {}},
        {NavItem::largeFiles, &LargeFilesView::staticMetaObject, {}},
        {NavItem::browser, &BrowserView::staticMetaObject, {}},
        {NavItem::speed, &SpeedView::staticMetaObject, {}},
        {NavItem::protection, &ProtectionView::staticMetaObject, {}},
        {NavItem::spaceMap, &SpaceMapView::staticMetaObject, {}},
        {NavItem::duplicates, &DuplicatesView::staticMetaObject, {}},
        {NavItem::settings, &SettingsView::staticMetaObject, {}},
    };
    ASSERT_EQ(std::size(table), allNavItems().size());
    MainWindow& w = window();
    for (const Expected& expected : table) {
        navigation.setSelection(expected.item);
        const std::string name = rawValue(expected.item).toStdString();
        ASSERT_NE(w.screen(), nullptr) << name;
        EXPECT_EQ(w.screen()->metaObject(), expected.type) << name << " opened " << w.screen()->metaObject()->className();
        if (expected.metric) {
            auto* hardware = qobject_cast<HardwareMonitorView*>(w.screen());
            ASSERT_NE(hardware, nullptr) << name;
            EXPECT_EQ(hardware->metric(), *expected.metric) << name;
        }
        settle();
    }
}

TEST_F(MainWindowTest, ClickingARowNavigatesAndRebuildsOnlyOnAChange)
{
    MainWindow& w = window();
    QPointer<QWidget> dashboard = w.screen();
    w.sidebar()->row(NavItem::dashboard)->click();   // the destination already shown
    settle();
    EXPECT_EQ(w.screen(), dashboard.data());

    w.sidebar()->row(NavItem::settings)->click();
    EXPECT_EQ(navigation.selection(), NavItem::settings);
    settle();
    EXPECT_TRUE(dashboard.isNull());

    // Coming back builds a new screen; nothing of the old one survives.
    QPointer<QWidget> settings = w.screen();
    navigation.setSelection(NavItem::dashboard);
    settle();
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(w.shownDestination(), NavItem::dashboard);

    // The three hardware destinations are separate screens.
    navigation.setSelection(NavItem::temperature);
    QPointer<QWidget> temperature = w.screen();
    navigation.setSelection(NavItem::battery);
    settle();
    EXPECT_TRUE(temperature.isNull());
}

// A row clicked while the keyboard is in the shown screen: the keyboard rests on the screen that
// comes, on no stop, and is not passed along the window to a sidebar row, where Space would
// leave again; Tab goes on from there into the new screen.
TEST_F(MainWindowTest, TheKeyboardInTheScreenLeftRestsOnTheScreenThatComes)
{
    MainWindow& w = window();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* inDashboard = nullptr;
    for (QWidget* stop : ReadingOrder::stops(&w))
        if (!inDashboard && w.screen()->isAncestorOf(stop))
            inDashboard = stop;
    ASSERT_NE(inDashboard, nullptr);
    inDashboard->setFocus(Qt::TabFocusReason);

    w.sidebar()->row(NavItem::settings)->click();
    settle();
    ASSERT_EQ(w.shownDestination(), NavItem::settings);
    EXPECT_EQ(QApplication::focusWidget(), w.screen());
    EXPECT_EQ(support::heardAtFocus(), localized(QStringLiteral("nav.settings"))) << "the page is heard by its title";
    QTest::keyClick(w.screen(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(w.screen()->isAncestorOf(QApplication::focusWidget()));
}

// A plain container, shown and enabled, around shown widgets: where the program can rest the
// keyboard (KeyboardAccess::restOn), heard by the name of the place around it.
bool isRestPlace(const QWidget& widget)
{
    const QMetaObject* kind = widget.metaObject();
    while (kind && !QByteArray(kind->className()).startsWith('Q'))
        kind = kind->superClass();
    const bool plain = kind && (kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject);
    if (!plain || !widget.isVisible() || !widget.isEnabled() || widget.focusProxy() ||
        (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        return false;
    const auto inside = widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(inside.begin(), inside.end(), [](const QWidget* child) { return child->isVisible(); });
}

// Why `place`, heard as `heard`, is heard by what it is not in: empty when it is not. A section
// title names what it heads (it stands first in the place) and what is laid out below it, up to
// the next title; never what stands above it, nor what a later title heads. Measured on the
// window as laid out, apart from how the naming finds its titles.
std::string misnamed(const QWidget& place, const QString& heard)
{
    if (heard.trimmed().isEmpty())
        return "heard by no name";
    const QWidget* window = place.window();
    const auto box = [window](const QWidget& widget) { return QRect(widget.mapTo(window, QPoint()), widget.size()); };
    const QRect at = box(place);
    std::vector<const SectionTitle*> titles;   // those around the place or heading it, shown
    for (const SectionTitle* title : window->findChildren<SectionTitle*>()) {
        const QWidget* in = title->parentWidget();
        if (title->isVisible() && (in == &place || in->isAncestorOf(&place)))
            titles.push_back(title);
    }
    const SectionTitle* named = nullptr;
    for (const SectionTitle* title : window->findChildren<SectionTitle*>())
        if (title->isVisible() && title->text() == heard)
            named = title;
    if (!named)
        return {};   // a name given to the page, the card or the section around it
    if (std::find(titles.begin(), titles.end(), named) == titles.end())
        return "heard by a title in another part of the screen";
    if (named->parentWidget() == &place) {
        for (const QWidget* child : place.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->y() < named->y())
                return "heard by a title below its top";
        return {};
    }
    if (box(*named).bottom() > at.top())
        return "heard by a title below it";
    for (const SectionTitle* other : titles)
        if (other != named && other->parentWidget() != &place && box(*other).bottom() <= at.top() &&
            box(*other).top() > box(*named).top())
            return "heard by a title above the one over it";
    return {};
}

// Every place of every screen the keyboard can rest on (after the screen's own work, or when the
// control that held it goes) is heard by what holds it: its page, card or section, never by a
// section that follows it on the page (Storage's header card as "Categories").
TEST_F(MainWindowTest, EveryPlaceTheKeyboardRestsOnIsHeardByItsOwnSection)
{
    MainWindow& w = window();
    w.resize(MainWindow::kMinimumWidth + 200, MainWindow::kMinimumHeight + 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (NavItem item : allNavItems()) {
        navigation.setSelection(item);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        std::vector<QWidget*> places{w.screen()};
        for (QWidget* inside : w.screen()->findChildren<QWidget*>())
            places.push_back(inside);
        int checked = 0;
        for (QWidget* place : places) {
            if (!isRestPlace(*place))
                continue;
            ++checked;
            const QString heard = AccessiblePlace::nameAround(*place);
            const std::string fault = misnamed(*place, heard);
            EXPECT_TRUE(fault.empty()) << rawValue(item).toStdString() << ": " << place->metaObject()->className()
                                       << " heard as \"" << heard.toStdString() << "\": " << fault;
        }
        EXPECT_GT(checked, 0) << rawValue(item).toStdString();
    }
}

// A folder's chip removed by the keyboard goes with its folder: the keyboard rests in the strip
// of chips, in sight, on no control, and is not passed along the window to the next chip's
// remove, where the next Space would drop a second folder, nor to Add folder. Each chip, first
// and last, as a person reaches it by Tab.
TEST_F(MainWindowTest, AFolderRemovedByTheKeyboardDropsNoOtherAndOpensNoPicker)
{
    const std::vector<const char*> folders{"Downloads", "Documents", "Pictures"};
    for (const char* folder : folders)
        fake.home.makeDir(folder);
    MainWindow& w = window([home = fake.home.path()](NavItem item, const ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (item != NavItem::duplicates)
            return makeScreen(item, context);
        return std::make_unique<DuplicatesView>(std::make_unique<DuplicatesViewModel>(&context.services, home));
    });
    w.resize(MainWindow::kMinimumWidth + 120, MainWindow::kMinimumHeight + 60);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const std::size_t removed : {std::size_t(0), folders.size() - 1}) {
        navigation.setSelection(NavItem::dashboard);
        settle();
        navigation.setSelection(NavItem::duplicates);
        settle();
        const QPointer<DuplicatesView> view = qobject_cast<DuplicatesView*>(w.screen());
        ASSERT_NE(view, nullptr);
        int picked = 0;
        view->setFolderPicker([&picked](QWidget*, const std::filesystem::path&) {
            ++picked;
            return std::vector<std::filesystem::path>{};
        });
        ASSERT_EQ(view->chips().size(), folders.size());
        FolderChip* chip = view->chips()[removed];
        const std::filesystem::path gone = chip->root();
        w.sidebar()->row(NavItem::duplicates)->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 60 && QApplication::focusWidget() != chip; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chip) << "Tab reaches the chip of " << gone;

        QTest::keyClick(chip, Qt::Key_Space);
        settle();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space}) {
            ASSERT_FALSE(view.isNull()) << "the screen was left after removing " << gone;
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            for (FolderChip* other : view->chips())
                EXPECT_NE(focused, other) << "on the chip of " << other->root() << " after removing " << gone;
            EXPECT_NE(focused, view->addFolderButton());
            EXPECT_TRUE(view->isAncestorOf(focused)) << focused->metaObject()->className();
            EXPECT_FALSE(focused->visibleRegion().isEmpty()) << focused->metaObject()->className() << " is out of view";
            QTest::keyClick(focused, key);
            settle();
        }
        ASSERT_FALSE(view.isNull()) << "the screen was left after removing " << gone;
        std::vector<std::filesystem::path> left;
        for (const char* folder : folders)
            if (fake.home / folder != gone)
                left.push_back(fake.home / folder);
        std::vector<std::filesystem::path> shown;
        for (FolderChip* other : view->chips())
            shown.push_back(other->root());
        EXPECT_EQ(shown, left) << "after removing " << gone;
        EXPECT_EQ(picked, 0) << "after removing " << gone;
        // Tab goes on from the strip, to its first chip.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), view->chips().front()) << "after removing " << gone;
    }
}

// A screen whose view model waits for a slow scan, as the cleaning screens will.
// Smart scan worked by the pointer, the confirmation answered by Return: the keyboard never went
// to the screen's controls, and the confirmation does not hand it to a sidebar row, where the next
// Return or Space would leave the screen. They change nothing, and the screen stays.
TEST_F(MainWindowTest, AfterAPointerCleanConfirmedByReturnTheNextKeysLeaveNothing)
{
    support::DeferredServices deferred;
    deferred.scanner->autoAnswer = [](const auto&) {
        CategoryScanResult result;
        result.category = CleanCategory::lookup(CleanCategoryID::userCache);
        CleanableItem item;
        item.url = "/h/.cache/a";
        item.displayName = QStringLiteral("a");
        item.sizeBytes = 300;
        result.items = {item};
        return std::vector<CategoryScanResult>{result};
    };
    deferred.developer->autoAnswer = [](const auto&) { return std::vector<CategoryScanResult>{}; };
    deferred.largeFiles->autoAnswer = [](const auto&) { return std::vector<CleanableItem>{}; };
    deferred.browser->autoInstalled = [] { return std::vector<BrowserKind>{}; };
    deferred.browser->autoData = [](const auto&) { return std::vector<BrowserDataItem>{}; };
    deferred.engine.autoFinish = true;
    // The window goes before the services its screen holds.
    const auto closeFirst = qScopeGuard([this] { m_window.reset(); });
    MainWindow& w = window([&deferred](NavItem item, const ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (item != NavItem::smartScan)
            return makeScreen(item, context);
        auto model = std::make_unique<SmartScanViewModel>(deferred.services.get());
        model->setEngine(deferred.engine.engine());
        return std::make_unique<SmartScanView>(std::move(model));
    });
    w.resize(MainWindow::kMinimumWidth + 120, MainWindow::kMinimumHeight + 60);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Where a window manager's first activation leaves the keyboard: the window's first stop.
    w.sidebar()->row(NavItem::dashboard)->setFocus(Qt::ActiveWindowFocusReason);
    SidebarRow* row = w.sidebar()->row(NavItem::smartScan);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    settle();
    const QPointer<SmartScanView> view = qobject_cast<SmartScanView*>(w.screen());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->cleanButton()->isVisible() && view->cleanButton()->isEnabled(); }));

    QAbstractButton* clean = view->cleanButton();
    QTest::mouseClick(clean, Qt::LeftButton, {}, clean->rect().center());
    settle();
    const QPointer<ConfirmCleanSheet> sheet = view->presenter().confirmSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isActiveWindow(); }));
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet.data(), Qt::Key_Return);
    settle();
    ASSERT_EQ(deferred.engine.batches.size(), 1u) << "the confirmation was answered";
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }));
    settle();

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        ASSERT_FALSE(view.isNull()) << "the screen was left";
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(view->isAncestorOf(focused) || focused == view.data()) << focused->metaObject()->className();
        QTest::keyClick(focused, key);
        settle();
    }
    EXPECT_FALSE(view.isNull()) << "the screen was left";
    EXPECT_EQ(navigation.selection(), NavItem::smartScan);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(deferred.engine.batches.size(), 1u);
}

// Tab in the window until `wanted` has the keyboard.
bool tabTo(QWidget& window, const QWidget* wanted)
{
    for (int i = 0; i < 120 && QApplication::focusWidget() != wanted; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from && window.isAncestorOf(from) ? from : &window, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == wanted;
}

// Every item of a developer cache cleaned by the keyboard from its review: its Review has nothing
// left to open, and the keyboard rests where the next Return and Space start nothing, least of
// all the header's Scan, which would wipe the result just shown.
TEST_F(MainWindowTest, AfterADeveloperCacheCleanByKeyboardTheNextKeysKeepTheResult)
{
    support::DeferredServices deferred;
    deferred.developer->autoAnswer = [](const auto&) {
        CategoryScanResult result{CleanCategory::lookup(CleanCategoryID::gradleCache), {}, true};
        for (const char* name : {"/h/.gradle/caches/a", "/h/.gradle/caches/b"}) {
            CleanableItem item;
            item.url = name;
            item.sizeBytes = 4096;
            result.items.push_back(item);
        }
        return std::vector<CategoryScanResult>{result};
    };
    deferred.engine.autoFinish = true;
    // The window goes before the services its screen holds.
    const auto closeFirst = qScopeGuard([this] { m_window.reset(); });
    MainWindow& w = window([&deferred](NavItem item, const ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (item != NavItem::developer)
            return makeScreen(item, context);
        auto model = std::make_unique<DeveloperCleanerViewModel>(deferred.services.get());
        model->setEngine(deferred.engine.engine());
        return std::make_unique<DeveloperCleanerView>(std::move(model));
    });
    w.resize(MainWindow::kMinimumWidth + 120, MainWindow::kMinimumHeight + 60);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    navigation.setSelection(NavItem::developer);
    settle();
    const QPointer<DeveloperCleanerView> view = qobject_cast<DeveloperCleanerView*>(w.screen());
    ASSERT_NE(view, nullptr);
    QPushButton* review = view->cards()[2]->reviewButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return review->isEnabled(); })) << "the first show scanned";
    w.sidebar()->row(NavItem::developer)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(w, review));

    QTest::keyClick(review, Qt::Key_Return);
    const QPointer<CategoryReviewSheet> sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isActiveWindow(); }));
    ASSERT_TRUE(tabTo(*sheet, sheet->selectAll()));
    QTest::keyClick(sheet->selectAll(), Qt::Key_Space);
    ASSERT_TRUE(tabTo(*sheet, sheet->cleanButton()));
    QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
    settle();
    const QPointer<ConfirmCleanSheet> confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isActiveWindow(); }));
    ASSERT_TRUE(tabTo(*confirm, confirm->confirmButton()));
    QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
    settle();
    ASSERT_EQ(deferred.engine.batches.size(), 1u) << "the confirmation was answered";
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }));
    settle();
    ASSERT_FALSE(review->isEnabled()) << "nothing left to review";
    ASSERT_NE(view->outcomeBanner(), nullptr);
    const QString result = view->outcomeBanner()->banner()->message();

    const std::size_t scans = deferred.developer->calls.size();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        ASSERT_FALSE(view.isNull()) << "the screen was left";
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(view->isAncestorOf(focused)) << focused->metaObject()->className() << " "
                                                 << focused->accessibleName().toStdString();
        QTest::keyClick(focused, key);
        settle();
    }
    ASSERT_FALSE(view.isNull()) << "the screen was left";
    EXPECT_EQ(deferred.developer->calls.size(), scans) << "a key scanned again";
    EXPECT_FALSE(view->model().isScanning());
    ASSERT_NE(view->outcomeBanner(), nullptr);
    EXPECT_TRUE(view->outcomeBanner()->isVisible());
    EXPECT_EQ(view->outcomeBanner()->banner()->message(), result);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The keyboard's way through a clean by the keyboard alone, from the confirmation on: every
// control it passes is a focus event a screen reader speaks ("Review", "Scan"). From the sheet's
// closing, through the removal and the measure after it, it goes only to where it rests.
TEST_F(MainWindowTest, AfterAConfirmedCleanTheKeyboardGoesStraightToWhereItRests)
{
    for (const NavItem screen : {NavItem::developer, NavItem::storage, NavItem::smartScan}) {
        SCOPED_TRACE(rawValue(screen).toStdString());
        support::DeferredServices deferred;
        deferred.developer->autoAnswer = [](const auto&) {
            CategoryScanResult result{CleanCategory::lookup(CleanCategoryID::gradleCache), {}, true};
            CleanableItem item;
            item.url = "/h/.gradle/caches/a";
            item.sizeBytes = 4096;
            item.isSelected = true;
            result.items.push_back(item);
            return std::vector<CategoryScanResult>{result};
        };
        deferred.scanner->autoAnswer = [](const auto&) {
            CategoryScanResult result;
            result.category = CleanCategory::lookup(CleanCategoryID::userCache);
            CleanableItem item;
            item.url = "/h/.cache/a";
            item.sizeBytes = 4096;
            item.isSelected = true;
            result.items = {item};
            return std::vector<CategoryScanResult>{result};
        };
        deferred.largeFiles->autoAnswer = [](const auto&) { return std::vector<CleanableItem>{}; };
        deferred.browser->autoInstalled = [] { return std::vector<BrowserKind>{}; };
        deferred.browser->autoData = [](const auto&) { return std::vector<BrowserDataItem>{}; };
        const auto closeFirst = qScopeGuard([this] { m_window.reset(); });
        MainWindow& w = window([&deferred](NavItem item, const ScreenContext& context) -> std::unique_ptr<QWidget> {
            if (item == NavItem::developer) {
                auto model = std::make_unique<DeveloperCleanerViewModel>(deferred.services.get());
                model->setEngine(deferred.engine.engine());
                return std::make_unique<DeveloperCleanerView>(std::move(model));
            }
            if (item == NavItem::storage) {
                auto model = std::make_unique<StorageCleanerViewModel>(deferred.services.get());
                model->setEngine(deferred.engine.engine());
                return std::make_unique<StorageCleanerView>(std::move(model), *deferred.services->permissions);
            }
            if (item == NavItem::smartScan) {
                auto model = std::make_unique<SmartScanViewModel>(deferred.services.get());
                model->setEngine(deferred.engine.engine());
                return std::make_unique<SmartScanView>(std::move(model));
            }
            return makeScreen(item, context);
        });
        w.resize(MainWindow::kMinimumWidth + 120, MainWindow::kMinimumHeight + 60);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        navigation.setSelection(screen);
        settle();
        // The control that opens the sheets: a card's Review, or Smart scan's Clean.
        CleaningPresenter* presenter = nullptr;
        QAbstractButton* opener = nullptr;
        if (auto* developer = qobject_cast<DeveloperCleanerView*>(w.screen())) {
            presenter = &developer->presenter();
            opener = developer->cards()[2]->reviewButton();
        } else if (auto* storage = qobject_cast<StorageCleanerView*>(w.screen())) {
            presenter = &storage->presenter();
            opener = storage->cards()[0]->reviewButton();
        } else if (auto* smart = qobject_cast<SmartScanView*>(w.screen())) {
            presenter = &smart->presenter();
            opener = smart->cleanButton();
        }
        ASSERT_NE(opener, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener->isVisible() && opener->isEnabled(); }))
            << "the first show scanned";
        w.sidebar()->row(screen)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tabTo(w, opener));
        QTest::keyClick(opener, Qt::Key_Return);
        settle();
        if (const QPointer<CategoryReviewSheet> sheet = presenter->reviewSheet()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isActiveWindow(); }));
            ASSERT_TRUE(tabTo(*sheet, sheet->cleanButton()));
            QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
            settle();
        }
        const QPointer<ConfirmCleanSheet> confirm = presenter->confirmSheet();
        ASSERT_NE(confirm, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isActiveWindow(); }));
        ASSERT_TRUE(tabTo(*confirm, confirm->confirmButton()));

        std::vector<QPointer<QWidget>> moves;
        const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            if (now && now->window() == &w)
                moves.emplace_back(now);
        });
        const auto stopWatching = qScopeGuard([watch] { QObject::disconnect(watch); });
        QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
        settle();
        ASSERT_EQ(deferred.engine.batches.size(), 1u) << "the confirmation was answered";
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }));
        settle();
        deferred.engine.finishAll();
        settle();
        // The removal's end and the measure after it (the fakes answer through the event loop).
        for (int turn = 0; turn < 3; ++turn)
            settle();
        ASSERT_EQ(presenter->confirmSheet(), nullptr);

        QWidget* rest = QApplication::focusWidget();
        ASSERT_NE(rest, nullptr);
        ASSERT_TRUE(w.screen()->isAncestorOf(rest));
        // Smart scan hides its results while it measures again: the place the keyboard waited on
        // goes, and the keyboard moves out to the card around it. That is one more place, no
        // control; elsewhere the keyboard goes to its rest alone.
        const bool restMovesOut = screen == NavItem::smartScan;
        for (const QPointer<QWidget>& to : moves) {
            const bool place = to && (to->focusPolicy() & Qt::TabFocus) != Qt::TabFocus && rest->isAncestorOf(to);
            EXPECT_TRUE(to == rest || (restMovesOut && place))
                << "passed " << (to ? to->metaObject()->className() : "a gone widget") << " \""
                << (to ? QAccessible::queryAccessibleInterface(to)->text(QAccessible::Name).toStdString() : "")
                << "\" on the way to " << rest->metaObject()->className();
        }
        QObject::disconnect(watch);
        m_window.reset();
    }
}

// At the window's least height, Remove on a metric by the keyboard hands the keyboard to Add
// metric further down the page: the page scrolls to show it.
TEST_F(MainWindowTest, AMetricRemovedByTheKeyboardLeavesTheKeyboardInSight)
{
    fake.settings().setMenuBarMetrics({MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::temperature});
    MainWindow& w = window();
    w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    navigation.setSelection(NavItem::settings);
    settle();
    auto* remove = w.screen()->findChild<QAbstractButton*>(QStringLiteral("remove-cpu"));
    ASSERT_NE(remove, nullptr);
    w.sidebar()->row(NavItem::settings)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 80 && QApplication::focusWidget() != remove; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), remove);

    QTest::keyClick(remove, Qt::Key_Space);
    settle();
    settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->objectName(), QStringLiteral("addMetric"));
    QScrollArea* page = nullptr;
    for (QWidget* up = focused->parentWidget(); up && !page; up = up->parentWidget())
        page = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(page, nullptr);
    const QRect shown(focused->mapTo(page->viewport(), QPoint(0, 0)), focused->size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown))
        << "Add metric at " << shown.y() << ".." << shown.bottom() << " in a page " << page->viewport()->height() << " tall";
}

class SlowScanScreen : public QWidget {
public:
    SlowScanScreen(QFuture<int> scan, int& delivered)
    {
        whenReady(std::move(scan), this, [this, &delivered](int found) {
            delivered = found;
            setWindowTitle(QString::number(found));   // touches the widget
        });
    }
};

TEST_F(MainWindowTest, AScanFinishingAfterTheScreenWasLeftTouchesNothing)
{
    QPromise<int> scan;
    int delivered = -1;
    MainWindow& w = window([&](NavItem item, const ScreenContext&) -> std::unique_ptr<QWidget> {
        if (item == NavItem::smartScan)
            return std::make_unique<SlowScanScreen>(scan.future(), delivered);
        return std::make_unique<QWidget>();
    });
    navigation.setSelection(NavItem::smartScan);
    QPointer<QWidget> scanning = w.screen();
    scan.start();

    navigation.setSelection(NavItem::storage);
    settle();
    ASSERT_TRUE(scanning.isNull());
    scan.addResult(7);
    scan.finish();
    settle();
    EXPECT_EQ(delivered, -1);

    // The same delivery to a screen still shown does arrive.
    QPromise<int> second;
    SlowScanScreen shown(second.future(), delivered);
    second.start();
    second.addResult(3);
    second.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered == 3; }, 5000));
}

TEST(ResultGuard, OnlyTheCurrentTicketApplies)
{
    ResultGuard guard;
    const ResultGuard::Ticket first = guard.next();
    const ResultGuard::Ticket second = guard.next();
    EXPECT_FALSE(guard.isCurrent(first));
    EXPECT_TRUE(guard.isCurrent(second));
    guard.invalidate();
    EXPECT_FALSE(guard.isCurrent(second));
}

TEST_F(MainWindowTest, ALanguageChangeRebuildsTheScreenAndTurnsTheWindow)
{
    MainWindow& w = window();
    navigation.setSelection(NavItem::spaceMap);
    QPointer<QWidget> before = w.screen();

    localization.setLanguage(AppLanguage::arabic);
    settle();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(w.shownDestination(), NavItem::spaceMap);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.sidebar()->row(NavItem::spaceMap)->text(), localized(QStringLiteral("nav.spaceMap")));
    EXPECT_EQ(w.header()->title(), localized(QStringLiteral("nav.spaceMap")));
    EXPECT_NE(w.sidebar()->row(NavItem::spaceMap)->text(), QStringLiteral("Space map"));
    EXPECT_EQ(checkedRows(), std::vector<NavItem>{NavItem::spaceMap});

    localization.setLanguage(AppLanguage::english);
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.sidebar()->row(NavItem::spaceMap)->text(), QStringLiteral("Space map"));
}

// A screen reader hears the sidebar as a list of pages with the shown one selected (no check
// boxes), and the page by its title: in the language shown, and in the new one after a switch.
TEST_F(MainWindowTest, TheSidebarIsHeardAsAListOfPagesWithTheShownOneSelected)
{
    MainWindow& w = window();
    navigation.setSelection(NavItem::storage);
    for (AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        localization.setLanguage(language);
        settle();
        const std::string where = rawValue(language).toStdString();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.sidebar()->row(NavItem::storage))->parent();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List) << where;
        EXPECT_EQ(list->text(QAccessible::Name), localized(QStringLiteral("sidebar.pages"))) << where;
        for (NavItem item : {NavItem::dashboard, NavItem::storage, NavItem::settings}) {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(w.sidebar()->row(item));
            EXPECT_EQ(row->role(), QAccessible::ListItem) << where;
            EXPECT_EQ(row->text(QAccessible::Name), localized(titleKey(item))) << where;
            EXPECT_FALSE(row->state().checkable) << where;
            EXPECT_TRUE(row->state().selectable) << where;
            EXPECT_EQ(row->state().selected, item == NavItem::storage) << where;
        }
        EXPECT_EQ(w.screen()->accessibleName(), localized(QStringLiteral("nav.storage"))) << where;
    }
    localization.setLanguage(AppLanguage::english);
}

// A round trip through Arabic leaves the header as a fresh window draws it: the language's taller
// face goes with the language. The faces change after the screen is rebuilt, as the application
// changes them.
TEST_F(MainWindowTest, AfterALanguageRoundTripTheHeaderIsAsTallAsAFreshOne)
{
    MainWindow& w = window();
    w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    navigation.setSelection(NavItem::settings);
    settle();
    const QRect fresh = w.header()->geometry();
    const auto subtitleTop = [&] {
        for (QLabel* label : w.header()->findChildren<QLabel*>())
            if (label->text() == localized(QStringLiteral("ui.subtitle")))
                return label->mapTo(w.header(), QPoint()).y();
        return -1;
    };
    const int freshSubtitle = subtitleTop();
    ASSERT_GE(freshSubtitle, 0);

    for (auto [language, lang] : {std::pair{AppLanguage::arabic, Lang::ar}, std::pair{AppLanguage::english, Lang::en}}) {
        localization.setLanguage(language);
        LanguageFonts::apply(lang);
        settle();
        QTest::qWait(20);
    }
    EXPECT_EQ(w.header()->geometry(), fresh);
    EXPECT_EQ(subtitleTop(), freshSubtitle);
}

// Where every part of the settings form stands, by its place in the form: after Arabic and back
// the pickers, fields and rows stand as in a window that never left English.
QStringList formGeometry(QWidget* screen)
{
    QStringList placed;
    if (!screen)
        return placed;
    for (QWidget* child : screen->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(screen))
            continue;
        const QRect at(child->mapTo(screen, QPoint()), child->size());
        placed << QStringLiteral("%1 %2 %3,%4 %5x%6")
                      .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName())
                      .arg(at.x())
                      .arg(at.y())
                      .arg(at.width())
                      .arg(at.height());
    }
    return placed;
}

TEST_F(MainWindowTest, AfterALanguageRoundTripTheSettingsFormIsLaidOutAsAFreshOne)
{
    MainWindow& w = window();
    w.resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    navigation.setSelection(NavItem::settings);
    settle();
    QTest::qWait(20);
    const QStringList fresh = formGeometry(w.screen());
    ASSERT_FALSE(fresh.isEmpty());

    for (auto [language, lang] : {std::pair{AppLanguage::arabic, Lang::ar}, std::pair{AppLanguage::english, Lang::en}}) {
        localization.setLanguage(language);
        LanguageFonts::apply(lang);
        settle();
        QTest::qWait(20);
    }
    const QStringList after = formGeometry(w.screen());
    EXPECT_EQ(after.size(), fresh.size());
    for (qsizetype i = 0; i < std::min(after.size(), fresh.size()); ++i)
        EXPECT_EQ(after[i].toStdString(), fresh[i].toStdString());
}

} // namespace

// A screen with buttons of its own, as the cleaning screens have.
class ScreenWithActions : public QWidget, public HeaderActions {
public:
    QWidget* headerActions() override
    {
        auto* button = new QPushButton(QStringLiteral("Scan"));
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        return button;
    }
    int clicks = 0;
};

TEST_F(MainWindowTest, AScreensActionsSitInTheHeaderAndGoWithTheScreen)
{
    MainWindow& w = window([](NavItem item, const ScreenContext&) -> std::unique_ptr<QWidget> {
        if (item == NavItem::smartScan)
            return std::make_unique<ScreenWithActions>();
        return std::make_unique<QWidget>();
    });
    EXPECT_EQ(w.header()->actions(), nullptr);

    navigation.setSelection(NavItem::smartScan);
    QPointer<QWidget> actions = w.header()->actions();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(w.header()->isAncestorOf(actions));
    auto* button = qobject_cast<QPushButton*>(actions.data());
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(static_cast<ScreenWithActions*>(w.screen())->clicks, 1);

    // Another destination clears the slot; the old buttons are gone with their screen.
    navigation.setSelection(NavItem::storage);
    settle();
    EXPECT_TRUE(actions.isNull());
    EXPECT_EQ(w.header()->actions(), nullptr);
}
} // namespace mainwindowtest
