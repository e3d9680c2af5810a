// The uninstaller and browser-data screens over deferred fakes: what the list area shows when,
// the rows' buttons, the related-files sheet through the search, How to remove, the browser
// cards with the selection bar and the running banner, and the window's factory.
#include "screens/applications/ApplicationsView.h"
#include "common/WorkPools.h"
#include "screens/browser/BrowserView.h"

#include "app/NavigationModel.h"
#include "app/ScreenFactory.h"
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "common/PacedLoop.h"
#include "models/BrowserDataKind.h"
#include "screens/applications/ApplicationsList.h"
#include "screens/applications/RelatedFilesSheet.h"
#include "support/SheetHost.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/DrawnText.h"
#include "support/KeyStrokes.h"
#include "support/SizeRequests.h"
#include "support/SpokenText.h"
#include "ui/CleanableItemModel.h"
#include "ui/ColorScheme.h"
#include "ui/CapsuleButton.h"
#include "ui/CheckBox.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/InfoBanner.h"
#include "ui/LanguageFonts.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/SegmentedControl.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "support/InterfaceLanguage.h"
#include "support/Ink.h"
#include "ui/ThemedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QImage>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>
#include <deque>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace applicationsviewtest {
namespace {

// Derives every identifier from the name: "Tool" gives the id "tool.desktop", the bundle ID and
// package name "tool", and the bundle "/home/u/Applications/Tool.AppImage". Names that differ only
// in case would share an id, and row lookups go by id, so apps listed together need distinct
// names.
InstalledApp appNamed(const QString& name, AppOrigin origin = AppOrigin::userFolder)
{
    InstalledApp app;
    app.id = name.toLower() + QStringLiteral(".desktop");
    app.name = name;
    app.version = QStringLiteral("1.0");
    app.bundleURL = fs::path("/home/u/Applications") / (name.toStdString() + ".AppImage");
    app.bundleID = name.toLower();
    app.sizeBytes = 1000;
    app.origin = origin;
    app.isSystem = isSystemManaged(origin);
    // Only a userFolder app may be removed by the user here. A test that wants the row to explain
    // the removal instead passes another origin, such as debianPackage.
    app.isUserRemovable = origin == AppOrigin::userFolder;
    app.packageName = name.toLower();
    return app;
}

// The related file the search finds for "Tool": its settings folder of 300 bytes.
CleanableItem toolConfig()
{
    CleanableItem config;
    config.url = "/home/u/.config/tool";
    config.displayName = QStringLiteral("tool");
    config.sizeBytes = 300;
    return config;
}

// Changes nothing but the size, so that an order or a width that differs between two such apps
// comes from their bytes. appNamed gives 1000, so an app of 5000 stands ahead of it when the
// largest come first.
InstalledApp appSized(const QString& name, qint64 bytes)
{
    InstalledApp app = appNamed(name);
    app.sizeBytes = bytes;
    return app;
}

// Arabic's own digits differ in width in the interface face (its ١ is far narrower than its ٨);
// a size of as many digits must take as much room whatever its digits, as elsewhere.
void expectArabicDigitsDiffer()
{
    // Call this once Arabic is the interface language, since the font is asked for here and now. A
    // failed assertion in a helper leaves only the helper: the calling test goes on, though it is
    // marked as failed.
    const QFontMetricsF metrics(Theme::fontBody());
    // Guards the width tests against passing for nothing. Three digits must differ by more than 3
    // pixels, so one digit differs by more than 1, which is beyond the 1 pixel those tests allow
    // between 818 and 888. With a face of equal digits they would prove nothing.
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("٨٨٨")) - metrics.horizontalAdvance(QStringLiteral("١١١")), 3)
        << "the face's own Arabic digits differ in width";
}

// Each request of the screen is recorded in the fake services and stays open until the test
// resolves its reply, so a test can look at the screen before, between and after answers. The
// newest request is the one at the back of its list, and settle() follows a reply before the
// screen is looked at.
class ApplicationsViewTest : public ::testing::Test {
protected:
    ApplicationsViewTest()
    {
        auto model = std::make_unique<ApplicationsViewModel>(fake.services.get());
        // A fixed process list with no entries: no app counts as running unless a test puts
        // another list in its place, whatever runs on the machine.
        model->setProcesses(std::make_shared<platform::FixedUserProcesses>());
        // The view takes over the model, so from here on tests reach it through view->model().
        view = std::make_unique<ApplicationsView>(std::move(model));
        view->resize(900, 700);
    }
    // The body of a destructor runs before the members are destroyed, so work still in the pools
    // ends while the view and the fake services exist.
    ~ApplicationsViewTest() override { WorkPools::waitForDone(); }

    void showAndList(std::vector<InstalledApp> apps)
    {
        // Showing the view is what asks for the apps; nothing has been requested before it. The
        // reply can therefore be resolved only after show(), and a second request at this point
        // would mean the list is loaded twice.
        view->show();
        ASSERT_EQ(fake.inventory->appsCalls.size(), 1u) << "the first show loads";
        fake.inventory->appsCalls.back().reply.resolve(std::move(apps));
        // The pools are emptied before settle(), so that what their work hands back to the screen
        // is delivered before the caller looks at the rows.
        WorkPools::waitForDone();
        settle();
    }

    // Lists `apps` right to left in Arabic, whose own digits differ in width.
    void listInArabic(std::vector<InstalledApp> apps)
    {
        // The language is set before the view is first shown, so the rows are filled and laid out
        // in Arabic from the start. The caller keeps an InterfaceLanguage object alive to put the
        // former language back when the test ends.
        InterfaceLanguage::use(Lang::ar);
        expectArabicDigitsDiffer();
        view->setLayoutDirection(Qt::RightToLeft);
        showAndList(std::move(apps));
    }

    // Clicks the button of the row showing `appId`.
    void clickButton(const QString& appId)
    {
        // The button is painted by the row delegate and is no widget that could be clicked, so its
        // place is worked out from the row's rectangle. rowOf gives -1 for an app that is not
        // listed, which would make an invalid index and an empty rectangle.
        const int row = view->listModel()->rowOf(appId);
        ASSERT_GE(row, 0);
        QListView* list = view->appList();
        const QRect rowRect = list->visualRect(view->listModel()->index(row));
        // The list's own direction goes into the geometry, because the button stands on the other
        // side of the row in a right-to-left layout. Without it the click would miss in the Arabic
        // tests.
        const AppRowDelegate::Geometry g =
            AppRowDelegate::geometry(QRectF(rowRect), AppRowDelegate::buttonWidth(), list->layoutDirection());
        const QPointF at = g.button.center();
        // visualRect speaks in viewport coordinates, so both events go to the viewport and not to
        // the list. As Qt delivers a real click, the press counts the left button among those held
        // and the release no longer does.
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &press);
        QCoreApplication::sendEvent(list->viewport(), &release);
        settle();
    }

    // Declared before the view and so destroyed after it: the view's model was built on these
    // services and must not outlive them.
    support::DeferredServices fake;
    std::unique_ptr<ApplicationsView> view;
};

// Walks through the states in one go, so the order matters: loading can be seen only while the
// first request is open, and each later step starts from the filter and search text the step
// before it left.
TEST_F(ApplicationsViewTest, TheListAreaShowsLoadingThenTheListThenTheEmptyState)
{
    // Shown by hand and not through showAndList, which would answer the request before the loading
    // state could be checked.
    view->show();
    EXPECT_EQ(view->listState(), ApplicationsView::ListState::loading);
    EXPECT_TRUE(view->countText().isEmpty());
    ASSERT_NE(view->headerActions(), nullptr);
    EXPECT_FALSE(view->refreshButton()->isEnabled()) << "no refresh while loading";
    fake.inventory->appsCalls.back().reply.resolve({appNamed("Tool"), appNamed("Gimp", AppOrigin::debianPackage)});
    settle();
    EXPECT_EQ(view->listState(), ApplicationsView::ListState::list);
    EXPECT_EQ(view->listModel()->rowCount(), 2);
    EXPECT_EQ(view->countText(), localizedFormat(QStringLiteral("apps.count"), {qint64(2)}));
    EXPECT_TRUE(view->refreshButton()->isEnabled());

    // The search ignores the spaces around the text and the case of letters: "  gim " leaves Gimp
    // and drops Tool. A search that matches no row gives the same empty state as a list without
    // apps.
    view->searchField()->setText(QStringLiteral("  gim "));
    EXPECT_EQ(view->listModel()->rowCount(), 1);
    view->searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(view->listState(), ApplicationsView::ListState::empty);
    view->searchField()->clear();
    // Index 1 is the Unused segment. Neither app carries a last-use date, and an app without one
    // does not count as unused, so the filter leaves no row.
    view->filterPicker()->setCurrentIndex(1);
    EXPECT_EQ(view->model().filter(), ApplicationsViewModel::Filter::unused);
    EXPECT_EQ(view->listState(), ApplicationsView::ListState::empty) << "nothing was used long ago";

    // A reload keeps the list on screen.
    view->filterPicker()->setCurrentIndex(0);
    // The reload's reply is left open on purpose: the state is checked while the request is still
    // waiting, when a first load would show the loading state.
    view->refreshButton()->click();
    EXPECT_EQ(view->listState(), ApplicationsView::ListState::list);
}

// At the least window a row's "last used" line shows whole in the languages that say it at length:
// the figures' column grows for it and the name keeps the rest.
TEST_F(ApplicationsViewTest, ARowsLastUseShowsWholeInEveryLanguage)
{
    // Holds the language in use before the test and must live to its end, as the loop below
    // changes the language for the whole process.
    const InterfaceLanguage restore;
    InstalledApp app = appNamed(QStringLiteral("Writer"));
    app.sizeBytes = 412'000'000;
    app.lastUsedDate = QDateTime(QDate(2025, 11, 17), QTime(9, 0));
    view->resize(1080 - 244, 700);
    showAndList({app});
    QListView* list = view->appList();
    auto* rows = qobject_cast<AppRowDelegate*>(list->itemDelegate());
    ASSERT_NE(rows, nullptr);
    // The row is measured once, because only the split inside it depends on the language. The loop
    // works that split out again for each one.
    const QRectF row(list->visualRect(view->listModel()->index(0)));
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar, Lang::ja}) {
        InterfaceLanguage::use(lang);
        // figuresWidth is what makes the column fit: it asks for the room this app's texts need in
        // the current language, and geometry takes that room from the name. Without this argument
        // the test would check a column that knows nothing of the text.
        const AppRowDelegate::Geometry g =
            AppRowDelegate::geometry(row, AppRowDelegate::buttonWidth(), list->layoutDirection(), rows->figuresWidth(app));
        // Two limits that pull against each other: the date must get at least the advance of its
        // text in the caption font, and the name must still keep 200 pixels. A column that grew
        // without regard to the name would pass the first and fail the second.
        EXPECT_GE(g.date.width(), QFontMetricsF(Theme::fontCaption()).horizontalAdvance(rows->dateText(app)))
            << rawValue(lang).toStdString();
        EXPECT_GE(g.name.width(), 200) << rawValue(lang).toStdString();
    }
}

// 818 and 888 million bytes have the same number of digits and differ only in the middle one, a
// narrow digit against a wide one in the Arabic face. Any difference in the drawn width beyond
// rounding therefore comes from that digit.
TEST_F(ApplicationsViewTest, RowSizesOfAsManyDigitsTakeOneWidthInArabic)
{
    const InterfaceLanguage restore;
    const InstalledApp ones = appSized(QStringLiteral("Ones"), 818'000'000);
    const InstalledApp eights = appSized(QStringLiteral("Eights"), 888'000'000);
    listInArabic({ones, eights});
    QListView* list = view->appList();
    auto* rows = qobject_cast<AppRowDelegate*>(list->itemDelegate());
    ASSERT_NE(rows, nullptr);
    const QImage image = list->viewport()->grab().toImage();
    // The pixel near the corner serves as the background that ink is told apart from, so it has to
    // lie where no row paints text or an icon.
    const QRgb background = image.pixel(1, 1);
    const auto sizeInk = [&](const InstalledApp& app) {
        // The row is looked up by id, as the list's order is not the order in which the apps were
        // handed over.
        const QRectF row(list->visualRect(view->listModel()->index(view->listModel()->rowOf(app.id))));
        const AppRowDelegate::Geometry g =
            AppRowDelegate::geometry(row, AppRowDelegate::buttonWidth(), list->layoutDirection(), rows->figuresWidth(app));
        return support::inkWidth(image, g.size.toAlignedRect(), background);
    };
    const int onesWidth = sizeInk(ones);
    // Two empty measurements would be equal too and pass the comparison below, so some ink must
    // have been found first.
    ASSERT_GT(onesWidth, 0);
    EXPECT_LE(std::abs(onesWidth - sizeInk(eights)), 1);
}

// The review's header size sets Arabic's digits in one width, as the rows do: sizes of as many
// digits take as much room.
TEST_F(ApplicationsViewTest, TheReviewsHeaderSizeOfAsManyDigitsTakesOneWidthInArabic)
{
    const InterfaceLanguage restore;
    const InstalledApp ones = appSized(QStringLiteral("Ones"), 818'000'000);
    const InstalledApp eights = appSized(QStringLiteral("Eights"), 888'000'000);
    listInArabic({ones, eights});
    // Opens the app's review, measures and closes it again, so the second call starts from the
    // plain list as the first did. The search for related files is never answered: the header
    // shows the app's size without it.
    const auto headerSizeInk = [&](const InstalledApp& app) {
        clickButton(app.id);
        RelatedFilesSheet* sheet = view->relatedFilesSheet();
        if (!sheet) {
            // The lambda returns a number, and a fatal assertion works only in a function that
            // returns nothing. So the failure is recorded and 0 returned, which the caller's check
            // on the first width also catches.
            ADD_FAILURE() << "no review for " << app.name.toStdString();
            return 0;
        }
        sheet->show();
        settle();
        int ink = 0;
        // The size label is found by its text. If no label shows it, the ink stays 0 and the
        // comparison at the end fails rather than passing unnoticed.
        for (ThemedLabel* label : sheet->findChildren<ThemedLabel*>())
            if (label->text() == formatBytes(app.sizeBytes))
                ink = support::inkWidth(*label);
        // Ends the review before the next app's button is clicked, as the view has one
        // related-files sheet at a time.
        sheet->reject();
        settle();
        return ink;
    };
    const int onesWidth = headerSizeInk(ones);
    ASSERT_GT(onesWidth, 0);
    EXPECT_LE(std::abs(onesWidth - headerSizeInk(eights)), 1);
}

// The last-use line turns to the warning colour past 182 days whether or not the app is one
// the unused filter would list: a system app long unused warns too.
TEST_F(ApplicationsViewTest, ALastUseLongAgoIsDrawnInTheWarningColourForSystemAppsToo)
{
    // The dates are counted from today because the warning depends on the age: 200 days is past
    // the limit of 182 and 100 days is within it, on whatever day the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    InstalledApp system = appNamed(QStringLiteral("Gimp"), AppOrigin::debianPackage);
    system.lastUsedDate = now.addDays(-200);
    InstalledApp mine = appNamed(QStringLiteral("Tool"));
    mine.lastUsedDate = now.addDays(-200);
    InstalledApp recent = appNamed(QStringLiteral("Writer"));
    recent.lastUsedDate = now.addDays(-100);
    showAndList({system, mine, recent});
    auto* rows = qobject_cast<AppRowDelegate*>(view->appList()->itemDelegate());
    ASSERT_NE(rows, nullptr);

    const ColorScheme scheme = schemeOf(*view->appList());
    // Records the texts the list paints together with their colours. The last-use line is no label
    // whose palette could be asked, so its colour is known only from the painting.
    const std::vector<std::pair<QString, QColor>> drawn = support::DrawnText(*view->appList()).coloredTexts();
    const auto colourOf = [&](const InstalledApp& app) {
        for (const auto& [text, color] : drawn)
            if (text == rows->dateText(app))
                return color;
        ADD_FAILURE() << "no last-use line for " << app.name.toStdString();
        return QColor();
    };
    EXPECT_EQ(colourOf(system), Theme::warning().resolve(scheme));
    EXPECT_EQ(colourOf(mine), Theme::warning().resolve(scheme));
    EXPECT_EQ(colourOf(recent), Theme::textSecondary().resolve(scheme));
}

// The Unused segment counts the whole list, whatever the search leaves in view.
TEST_F(ApplicationsViewTest, TheUnusedSegmentCountsTheWholeListWhateverTheSearch)
{
    // Atlas and Beacon, last used 300 and 400 days ago, are unused. Calc has no last-use date and
    // is not counted, which makes two.
    const QDateTime now = QDateTime::currentDateTime();
    InstalledApp old = appNamed(QStringLiteral("Atlas"));
    old.lastUsedDate = now.addDays(-300);
    InstalledApp older = appNamed(QStringLiteral("Beacon"));
    older.lastUsedDate = now.addDays(-400);
    showAndList({old, older, appNamed(QStringLiteral("Calc"))});
    const QString twoUnused = localizedFormat(QStringLiteral("apps.filter.unused"), {qint64(2)});
    EXPECT_EQ(view->filterPicker()->titles().value(1), twoUnused);
    // The searches leave different rows in view: "calc" none of the unused apps, "atlas" one of
    // them and the last no row at all. A count taken from the visible rows would give 0, 1 and 0
    // where 2 is expected.
    for (const char* search : {"calc", "atlas", "nothing like it"}) {
        view->searchField()->setText(QString::fromUtf8(search));
        EXPECT_EQ(view->model().unusedCount(), 2) << search;
        EXPECT_EQ(view->filterPicker()->titles().value(1), twoUnused) << search;
    }
}

TEST_F(ApplicationsViewTest, TheRelatedFilesSheetSitsOnTheScreensWindow)
{
    // Gives the view a window of its own to sit in, so there is something other than the view
    // itself for the sheet to be seated on.
    support::SheetHost host(view.get());
    const InstalledApp tool = appNamed("Tool");
    showAndList({tool});
    clickButton(tool.id);
    ASSERT_NE(view->relatedFilesSheet(), nullptr);
    support::expectSeatedOn(view->relatedFilesSheet(), host.window());
    view->relatedFilesSheet()->reject();
    settle();
}

// An app that quits loses its Running badge on the screen's next read, without a click or the
// window coming to the front; while the screen is hidden nothing is read.
TEST_F(ApplicationsViewTest, ARunningBadgeGoesOnTheNextReadAfterTheAppQuits)
{
    const InstalledApp tool = appNamed("Tool");
    // The process entry carries the app's bundle path, which ties it to the app and makes the
    // model take Tool for running.
    const platform::FixedUserProcesses toolRuns({{7, tool.bundleURL, std::nullopt}});
    // The test and the model share this one object. Assigning to what the pointer points at
    // changes what the model's next read finds, with no call to the model that might refresh the
    // badge by itself.
    const auto processes = std::make_shared<platform::FixedUserProcesses>(toolRuns);
    view->model().setProcesses(processes);
    view->runningPoll()->setPause(std::chrono::milliseconds(0));   // the next read comes at once
    showAndList({tool});
    const auto badge = [&] { return view->rowDelegate()->badgeText(tool); };
    const auto readFor = [&](const platform::FixedUserProcesses& now) {
        WorkPools::waitForDone();   // no read in flight while the processes change
        *processes = now;
        // One read needs both a pool, to run in, and the event loop, to deliver its result and
        // start the next. Ten rounds with no pause between reads leave room for several, so a
        // stale result cannot be the last one seen.
        for (int round = 0; round < 10; ++round) {
            WorkPools::waitForDone();
            settle();
        }
    };
    EXPECT_EQ(badge(), localized(QStringLiteral("apps.runningTag")));

    readFor(platform::FixedUserProcesses());
    EXPECT_TRUE(badge().isEmpty());
    // The right to uninstall follows the same read as the badge: once the app has quit it may go.
    EXPECT_TRUE(view->model().canUninstall(tool));

    view->hide();
    // The app runs again, so a single read would bring the badge back. That it stays empty shows
    // that no read took place while the view was hidden.
    readFor(toolRuns);
    EXPECT_TRUE(badge().isEmpty()) << "read while hidden";
}

// Two reviews of the same app, one after the other: the first finds files and is closed with
// Escape, the second finds none and goes on to the confirm sheet. Each click on the button starts
// a new search, so the reply to resolve is the one at the back.
TEST_F(ApplicationsViewTest, ARowThatMayGoOpensItsReviewAndTheSheetFollowsTheSearch)
{
    const InstalledApp tool = appNamed("Tool");
    showAndList({tool, appNamed("Gimp", AppOrigin::debianPackage)});
    EXPECT_EQ(AppRowDelegate::buttonText(tool), localized(QStringLiteral("apps.uninstall")));
    clickButton(tool.id);
    ASSERT_TRUE(view->model().reviewing());
    RelatedFilesSheet* sheet = view->relatedFilesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isModal());
    // The search is still open here. Until it ends the user has not seen what belongs to the app,
    // so the button that moves it stays disabled.
    EXPECT_EQ(sheet->content(), RelatedFilesSheet::Content::searching);
    EXPECT_FALSE(sheet->trashButton()->isEnabled());

    const CleanableItem config = toolConfig();
    // A copy that differs only in its path, so both rows bear the name "tool" and nothing but the
    // description can tell them apart.
    CleanableItem data = toolConfig();
    data.url = "/home/u/.local/share/tool";
    fake.inventory->relatedCalls.back().reply.resolve({config, data});
    settle();
    EXPECT_EQ(sheet->content(), RelatedFilesSheet::Content::files);
    // A screen reader hears the sheet by the app's name, the list by what it lists, and the two
    // files of one name by where each lies, each a check box ticked or not.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet)->text(QAccessible::Name), tool.name);
    QAccessibleInterface* files = QAccessible::queryAccessibleInterface(sheet->fileList());
    EXPECT_EQ(files->text(QAccessible::Name), localized(QStringLiteral("apps.relatedFiles")));
    ASSERT_EQ(files->tableInterface()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QAccessibleInterface* file = files->tableInterface()->cellAt(row, 0);
        EXPECT_EQ(file->text(QAccessible::Name), QStringLiteral("tool"));
        EXPECT_EQ(file->text(QAccessible::Description),
                  row == 0 ? QStringLiteral("/home/u/.config/tool") : QStringLiteral("/home/u/.local/share/tool"));
        EXPECT_EQ(file->role(), QAccessible::CheckBox);
        EXPECT_TRUE(file->state().checkable);
    }
    EXPECT_TRUE(sheet->trashButton()->isEnabled());
    // Only the first of the two files is ticked, and the total is its 300 bytes. Had the second
    // been ticked from the start it would be 600, so the search's results arrive unticked; the
    // app's own 1000 bytes are not part of this figure either.
    view->model().setLeftoverSelected(config.id, true);
    EXPECT_EQ(sheet->totalText(), localizedFormat(QStringLiteral("apps.selectedTotal"), {formatBytes(300)}));

    // Escape asks the model; the sheet goes only when the review ends.
    sheet->reject();
    settle();
    EXPECT_FALSE(view->model().reviewing());
    // The sheet is gone once the review has ended, so the pointer taken above must not be used any
    // more. The second review asks the view for its sheet again.
    EXPECT_EQ(view->relatedFilesSheet(), nullptr);

    clickButton(tool.id);
    fake.inventory->relatedCalls.back().reply.resolve({});
    settle();
    ASSERT_NE(view->relatedFilesSheet(), nullptr);
    // Finding no related files is an answer like any other: the sheet says so, and the app itself
    // can still be moved.
    EXPECT_EQ(view->relatedFilesSheet()->content(), RelatedFilesSheet::Content::none);
    view->relatedFilesSheet()->trashButton()->click();
    settle();
    EXPECT_EQ(view->relatedFilesSheet(), nullptr);
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->modePicker(), nullptr);
    EXPECT_EQ(confirm->modePicker()->titles().size(), 1) << "the Trash only";
}

// Runs each test once for every key stroke in the shared list. A stroke carries its own expected
// result in "answers": true if a button should react to it, false for the likes of a held key.
class RelatedFilesReturn : public ApplicationsViewTest, public ::testing::WithParamInterface<support::KeyStroke> {
protected:
    // The review of an app with one related file found, ready to move.
    RelatedFilesSheet* openReview()
    {
        const InstalledApp tool = appNamed("Tool");
        showAndList({tool});
        clickButton(tool.id);
        // Checked by hand because this helper returns a pointer, which rules out a fatal
        // assertion, and asking an empty list for its last call is undefined. Callers must check
        // the result for null.
        if (fake.inventory->relatedCalls.empty())
            return nullptr;
        fake.inventory->relatedCalls.back().reply.resolve({toolConfig()});
        settle();
        RelatedFilesSheet* sheet = view->relatedFilesSheet();
        EXPECT_TRUE(sheet && sheet->trashButton()->isEnabled());
        return sheet;
    }
};

TEST_P(RelatedFilesReturn, MovesOnlyOnACleanPressAndRelease)
{
    RelatedFilesSheet* sheet = openReview();
    ASSERT_NE(sheet, nullptr);
    sheet->trashButton()->setFocus();
    // A window remembers which child has its focus even while it is not the active one, so asking
    // the sheet works here without activating it.
    ASSERT_EQ(sheet->focusWidget(), sheet->trashButton());
    support::sendStroke(sheet, GetParam());
    settle();
    // The two outcomes exclude each other. A stroke that answers ends the review and opens the
    // confirm sheet; any other leaves the review open and no confirm sheet.
    EXPECT_EQ(view->presenter().confirmSheet() != nullptr, GetParam().answers);
    EXPECT_EQ(view->model().reviewing().has_value(), !GetParam().answers);
}

TEST_P(RelatedFilesReturn, OnCloseOnlyCloses)
{
    RelatedFilesSheet* sheet = openReview();
    ASSERT_NE(sheet, nullptr);
    sheet->closeButton()->setFocus();
    ASSERT_EQ(sheet->focusWidget(), sheet->closeButton());
    support::sendStroke(sheet, GetParam());
    settle();
    // Close has the focus although Move to Trash could be pressed. A Return that went to the
    // sheet's default button instead of the focused one would open the confirm sheet here.
    EXPECT_EQ(view->presenter().confirmSheet(), nullptr);
    EXPECT_EQ(view->model().reviewing().has_value(), !GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(ApplicationsViewTest, RelatedFilesReturn, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// Move to Trash waits for the search; when it can be pressed it takes the focus from Close, so
// the first Return on a fresh review asks to move the app rather than closing the review.
TEST_F(ApplicationsViewTest, TheReviewsDefaultTakesTheFocusWhenTheSearchEnds)
{
    const InstalledApp tool = appNamed("Tool");
    // showAndList would not do: QApplication::focusWidget() gives a widget only if its window is
    // active, so the view is shown and activated first and the list answered by hand.
    keyboard::showActive(*view);
    fake.inventory->appsCalls.back().reply.resolve({tool});
    WorkPools::waitForDone();
    settle();
    clickButton(tool.id);
    RelatedFilesSheet* sheet = view->relatedFilesSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*sheet));
    ASSERT_FALSE(sheet->trashButton()->isEnabled()) << "Move to Trash waits for the search";
    // A disabled button cannot hold the focus, so Close has it while the search runs.
    EXPECT_EQ(QApplication::focusWidget(), sheet->closeButton());

    fake.inventory->relatedCalls.back().reply.resolve({toolConfig()});
    settle();
    ASSERT_TRUE(sheet->trashButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), sheet->trashButton());
    // The key goes to whichever widget has the focus, not to a named button, so the test follows
    // the path of a user who presses Return without looking.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    support::settleKeys();
    settle();
    EXPECT_NE(view->presenter().confirmSheet(), nullptr) << "Return asks to move the app";
}

// The related files scroll in a faint rounded box of their own, a hairline between two rows
// and none under the last.
TEST_F(ApplicationsViewTest, TheRelatedFilesSitInAFaintBoxWithDividersBetweenRows)
{
    const InstalledApp tool = appNamed("Tool");
    showAndList({tool});
    clickButton(tool.id);
    std::vector<CleanableItem> files;
    // Three files give two gaps between rows and one last row, the fewest that show a divider more
    // than once and its absence at the end.
    for (const char* name : {"tool", "tool.conf", "toolrc"}) {
        CleanableItem item;
        item.url = fs::path("/home/u/.config") / name;
        item.displayName = QString::fromLatin1(name);
        item.sizeBytes = 100;
        files.push_back(item);
    }
    fake.inventory->relatedCalls.back().reply.resolve(files);
    settle();
    RelatedFilesSheet* sheet = view->relatedFilesSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->content(), RelatedFilesSheet::Content::files);
    QWidget* box = sheet->fileListBox();
    QListView* list = sheet->fileList();
    ASSERT_TRUE(box->isAncestorOf(list));

    // The sheet is drawn once and all points are read from that picture, each mapped from its
    // widget into the sheet's coordinates.
    const QImage picture = sheet->grab().toImage();
    const auto at = [&](const QWidget* widget, QPoint point) { return picture.pixel(widget->mapTo(sheet, point)); };
    // The box's padding above the first row differs from the sheet around it; its corner is
    // rounded off.
    const QRgb inside = at(box, QPoint(box->width() / 2, 2));
    EXPECT_NE(inside, at(box, QPoint(box->width() / 2, -3)));
    EXPECT_NE(at(box, QPoint(0, 0)), inside);

    // QRect::bottom() is the last pixel line that still belongs to the row, which is where a
    // divider is drawn. The colour three pixels higher in the same column is the row's plain
    // ground to compare it with.
    const auto lineUnder = [&](int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return at(list->viewport(), QPoint(2, rect.bottom()));
    };
    const auto aboveLine = [&](int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return at(list->viewport(), QPoint(2, rect.bottom() - 3));
    };
    EXPECT_NE(lineUnder(0), aboveLine(0));
    EXPECT_NE(lineUnder(1), aboveLine(1));
    EXPECT_EQ(lineUnder(2), aboveLine(2)) << "no divider under the last row";
}

// A tick repaints its row; only a change that may move rows lays the related files out again.
TEST_F(ApplicationsViewTest, ATickRepaintsTheRelatedFilesWithoutLayingThemOutAgain)
{
    const InstalledApp tool = appNamed("Tool");
    showAndList({tool});
    clickButton(tool.id);
    // Enough rows to tell the two cases apart: laying the list out again asks for a size for each
    // of the 60, while repainting one row does not.
    constexpr int kFiles = 60;
    std::vector<CleanableItem> files(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        files[std::size_t(i)].url = fs::path("/home/u/.config/tool") / std::to_string(i);
        files[std::size_t(i)].displayName = QString::number(i);
        files[std::size_t(i)].sizeBytes = 100;
    }
    ASSERT_FALSE(fake.inventory->relatedCalls.empty());
    fake.inventory->relatedCalls.back().reply.resolve(files);
    settle();
    RelatedFilesSheet* sheet = view->relatedFilesSheet();
    ASSERT_NE(sheet, nullptr);
    QListView* list = sheet->fileList();
    auto* rows = qobject_cast<CleanableItemModel*>(list->model());
    ASSERT_NE(rows, nullptr);
    auto* counted = new support::SizeRequests(*list);
    // Forces one layout to show that the counter really sees the requests. Without this a counter
    // that was never asked would make "no layout" pass for every change.
    list->doItemsLayout();
    ASSERT_GE(counted->asked, kFiles);

    // Each entry holds a name, the change itself and whether it should lay the list out. The tick
    // must not; a changed display text over all rows must, since a longer or shorter name may
    // alter a row's size.
    const std::vector<support::ListChange> changes{
        {"one tick", [&] { rows->toggle(3); }, false},
        {"a name changed", [&] { emit rows->dataChanged(rows->index(0), rows->index(kFiles - 1), {Qt::DisplayRole}); }, true},
    };
    support::expectLayouts(*counted, changes, kFiles);
    ASSERT_TRUE(view->model().reviewing().has_value());
    // Row 3 of the list is entry 3 of the model's leftovers, so the tick is checked at the same
    // index and not only in the list's own model.
    EXPECT_TRUE(view->model().leftovers()[3].isSelected) << "the tick reached the model";
}

// The same button leads elsewhere for an app the user may not remove: no review is started, and
// the service's refusal is shown word for word in a popover. The text can be selected so that the
// command in it can be copied.
TEST_F(ApplicationsViewTest, AnAppOnlyASystemToolRemovesSaysHowInSelectableText)
{
    const InstalledApp gimp = appNamed("Gimp", AppOrigin::debianPackage);
    fake.inventory->setRefusal(gimp.id, QStringLiteral("Remove it with: sudo apt remove gimp"));
    showAndList({appNamed("Tool"), gimp});
    EXPECT_EQ(AppRowDelegate::buttonText(gimp), localized(QStringLiteral("apps.howToRemove")));
    clickButton(gimp.id);
    EXPECT_FALSE(view->model().reviewing());
    HowToRemovePopover* popover = view->howToRemovePopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->text(), QStringLiteral("Remove it with: sudo apt remove gimp"));
    EXPECT_TRUE(popover->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    popover->close();
}

TEST_F(ApplicationsViewTest, TheKeyboardAloneReachesEachRowsButtonAndTheConfirmSheet)
{
    // One app of each kind, so that the keys are tried on both paths: Gimp's button opens the
    // popover and Tool's opens the review.
    const InstalledApp tool = appNamed("Tool");
    const InstalledApp gimp = appNamed("Gimp", AppOrigin::debianPackage);
    fake.inventory->setRefusal(gimp.id, QStringLiteral("Remove it with: sudo apt remove gimp"));
    keyboard::showActive(*view);
    fake.inventory->appsCalls.back().reply.resolve({tool, gimp});
    QThreadPool::globalInstance()->waitForDone();
    settle();
    for (const InstalledApp& app : {tool, gimp}) {
        const QModelIndex index = view->listModel()->index(view->listModel()->rowOf(app.id));
        // A painted row has no child widgets for a screen reader to find, so the app's name and
        // the button's text are offered through the model's accessible roles.
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), app.name);
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), AppRowDelegate::buttonText(app));
    }

    // The arrow keys choose the row; Return is its button.
    QListView* list = view->appList();
    ASSERT_TRUE(keyboard::tabTo(*view, list));
    // Starts from Home so the result does not depend on the row chosen before, then presses Down
    // once for each row above the wanted one. A failed check leaves only this lambda.
    const auto goTo = [&](const InstalledApp& app) {
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < view->listModel()->rowOf(app.id); ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex().row(), view->listModel()->rowOf(app.id));
    };
    goTo(gimp);
    QTest::keyClick(list, Qt::Key_Return);
    // The popover may be deleted when it closes. A QPointer turns null then, so the checks after
    // Escape can ask whether it still exists.
    QPointer<HowToRemovePopover> popover = view->howToRemovePopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_FALSE(view->model().reviewing());
    // The popover takes the keyboard on its text, which a screen reader reads there; Escape
    // closes it.
    settle();
    QWidget* reading = QApplication::focusWidget();
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(popover->isAncestorOf(reading) || reading == popover.data());
    EXPECT_EQ(support::heardAtFocus(), QStringLiteral("Remove it with: sudo apt remove gimp"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(popover.data())->text(QAccessible::Name),
              localized(QStringLiteral("apps.howToRemove")));
    QTest::keyClick(reading, Qt::Key_Escape);
    settle();
    // Closed may mean deleted or merely hidden, and either will do.
    EXPECT_TRUE(!popover || !popover->isVisible());
    if (popover)
        popover->close();
    settle();

    // The popover had taken the keyboard, so the view's window is made active and the list focused
    // again before more keys are sent.
    keyboard::showActive(*view);
    list->setFocus();
    goTo(tool);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(view->model().reviewing());
    RelatedFilesSheet* sheet = view->relatedFilesSheet();
    ASSERT_NE(sheet, nullptr);
    // An empty answer is enough to enable the button that moves the app, which must be enabled for
    // Tab to reach it.
    fake.inventory->relatedCalls.back().reply.resolve({});
    settle();
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->trashButton()));
    QTest::keyClick(sheet->trashButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    ASSERT_NE(view->presenter().confirmSheet(), nullptr);
    EXPECT_FALSE(view->model().isCleaning()) << "nothing goes before the confirm sheet is answered";
}

// A list filled again with the current app still in it keeps the keyboard on that app, wherever
// its row now stands: Return then opens that app's review, not the one now in its old row.
TEST_F(ApplicationsViewTest, AListFilledAgainKeepsTheKeyboardOnItsApp)
{
    const InstalledApp tool = appNamed("Tool");
    // Tool, with 1000 bytes, is in the first row at the start. Under the largest filter Editor's
    // 5000 bytes take that row and Tool moves to row 1, so keeping the row and keeping the app
    // give different results.
    const InstalledApp editor = appSized("Editor", 5000);
    keyboard::showActive(*view);
    fake.inventory->appsCalls.back().reply.resolve({tool, editor});
    WorkPools::waitForDone();
    settle();
    QListView* list = view->appList();
    ASSERT_TRUE(keyboard::tabTo(*view, list));
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->currentIndex().row(), view->listModel()->rowOf(tool.id));

    view->model().setFilter(ApplicationsViewModel::Filter::largest);
    settle();
    ASSERT_EQ(view->listModel()->rowOf(tool.id), 1) << "the largest first";
    ASSERT_EQ(QApplication::focusWidget(), list);
    // Compared by id and not by row, as the row number has just changed while the app should not
    // have.
    EXPECT_EQ(list->currentIndex().data(AppListModel::IdRole).toString(), tool.id);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(view->model().reviewing());
    EXPECT_EQ(view->model().reviewing()->id, tool.id);
}

// An uninstall by the keyboard alone takes its row away, and the row that takes its place is
// another app's: the keyboard leaves the list rather than resting on that app's Uninstall, so the
// next Return or Space opens nothing.
TEST_F(ApplicationsViewTest, AfterAnUninstallByKeyboardTheNextKeysOpenNoOtherApp)
{
    const InstalledApp tool = appNamed("Tool");
    const InstalledApp editor = appSized("Editor", 5000);
    // A deque leaves the replies it holds in place when another is added. The uninstaller below
    // refers to it, so no uninstall may start after the test body has ended.
    std::deque<support::Reply<UninstallOutcome>> replies;
    // Stands in for the real removal: it records that it was called and hands out a future that
    // stays open until the test decides how the uninstall went.
    view->model().setUninstaller([&replies](UninstallJob) {
        replies.emplace_back();
        return replies.back().future();
    });
    // Also runs when an assertion ends the test early, so no uninstall is left waiting for an
    // answer. Declared after the replies, it runs before they are destroyed.
    const auto finishUninstalls = qScopeGuard([&] {
        for (const auto& reply : replies)
            reply.resolve(UninstallOutcome{});
        WorkPools::waitForDone();
    });
    keyboard::showActive(*view);
    fake.inventory->appsCalls.back().reply.resolve({tool, editor});
    WorkPools::waitForDone();
    settle();
    QListView* list = view->appList();
    ASSERT_TRUE(keyboard::tabTo(*view, list));
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->currentIndex().row(), view->listModel()->rowOf(tool.id));
    QTest::keyClick(list, Qt::Key_Return);
    RelatedFilesSheet* sheet = view->relatedFilesSheet();
    ASSERT_NE(sheet, nullptr);
    fake.inventory->relatedCalls.back().reply.resolve({});
    settle();
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->trashButton()));
    QTest::keyClick(sheet->trashButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*confirm, confirm->confirmButton()));
    QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    // Exactly one uninstall was started by the whole chain of keys: Return on the row, Space on
    // Move to Trash and Return on the confirm sheet.
    ASSERT_EQ(replies.size(), 1u);
    CleanOutcome removed;
    // One item removed, with Tool's own size as the bytes processed: the result of an uninstall
    // that worked, after which the app leaves the list and Editor is the only row.
    removed.removedCount = 1;
    removed.processedBytes = tool.sizeBytes;
    replies.back().resolve(UninstallOutcome{removed, false});
    WorkPools::waitForDone();
    settle();
    ASSERT_EQ(view->listModel()->rowOf(tool.id), -1) << "the app left the list";
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(view->isAncestorOf(focused)) << focused->metaObject()->className();
        // The focus may be on another widget of the view, or on the list if no row is current.
        // Only the two together are wrong, because the next key would then press Editor's button.
        EXPECT_FALSE(focused == list && list->currentIndex().isValid())
            << "resting on " << list->currentIndex().data().toString().toStdString() << "'s button";
        // Both keys go to whatever has the focus at that moment, which is read anew on each turn
        // because the first key may have moved it.
        QTest::keyClick(focused, key);
        support::settleKeys();
        settle();
        EXPECT_FALSE(view->model().reviewing()) << "a key opened another app's review";
        EXPECT_EQ(view->relatedFilesSheet(), nullptr);
    }
}

// A row's button answers Return, Enter and Space as a focused button does: a clean stroke opens
// the review once; a held key, however its repeats arrive, and a press released after the focus
// moved open nothing.
class AppRowStrokes : public ApplicationsViewTest, public ::testing::WithParamInterface<support::KeyStroke> {};

TEST_P(AppRowStrokes, OnlyACleanStrokeOnTheRowOpensItsReview)
{
    keyboard::showActive(*view);
    fake.inventory->appsCalls.back().reply.resolve({appNamed("Tool"), appNamed("Editor")});
    QThreadPool::globalInstance()->waitForDone();
    settle();
    QListView* list = view->appList();
    ASSERT_TRUE(keyboard::tabTo(*view, list));
    QTest::keyClick(list, Qt::Key_Home);
    // Sent to the view and not to the list, so the stroke goes where the keyboard focus is, and a
    // stroke that moves the focus midway can do so among the view's widgets.
    support::sendStroke(view.get(), GetParam());
    settle();
    // A row answers the same strokes as a button with one exception: Key_Select, which a button
    // takes, opens no review here.
    EXPECT_EQ(view->model().reviewing().has_value(), GetParam().answers && GetParam().key != Qt::Key_Select);
    EXPECT_FALSE(view->model().isCleaning());
}

INSTANTIATE_TEST_SUITE_P(ApplicationsViewTest, AppRowStrokes, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// The screen scrolls as one page: the list in its card is as tall as its rows and never scrolls
// by itself; the wheel over it moves the page, and the keys bring the current row into view.
TEST_F(ApplicationsViewTest, ThePageScrollsAsOneWithTheWholeListInIt)
{
    std::vector<InstalledApp> apps;
    // The numbers are padded to two digits, App00 to App39, so the order by name is also the order
    // by number.
    for (int i = 0; i < 40; ++i)
        apps.push_back(appNamed(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))));
    keyboard::showActive(*view);
    fake.inventory->appsCalls.back().reply.resolve(std::move(apps));
    WorkPools::waitForDone();
    settle();
    QListView* list = view->appList();
    QScrollArea* page = view->scroller();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isAncestorOf(list));
    // A QListView is a QAbstractScrollArea but not a QScrollArea, so the list itself is not found
    // by this search; only a scroll area nested in the page would be.
    EXPECT_EQ(page->widget()->findChildren<QScrollArea*>().size(), 0) << "no scroll area inside the page";
    EXPECT_GE(list->height(), 40 * AppRowDelegate::rowHeight());
    // A maximum of 0 means the list has nothing to scroll, since all its rows fit its height. The
    // page's own bar must have a range instead, or the wheel check below could not move it.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);

    // The wheel over the list scrolls the page.
    const QPointF over = list->viewport()->rect().center();
    // An angle of -120 is one notch of a common wheel turned towards the user, which scrolls down
    // and so raises the page's scroll value from 0.
    QWheelEvent wheel(over, list->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);   // as the window system delivers it
    // Goes through QApplication's notify, which passes a wheel event the list does not take on to
    // its parents. That is the way it reaches the page.
    qApp->notify(list->viewport(), &wheel);
    EXPECT_GT(page->verticalScrollBar()->value(), 0);

    // The last row, reached by End, is scrolled into the page's view.
    ASSERT_TRUE(keyboard::tabTo(*view, list));
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_EQ(list->currentIndex().row(), 39);
    const QRect last = list->visualRect(list->currentIndex());
    // The row's rectangle is in the coordinates of the list's viewport, which is as tall as all 40
    // rows. Only after mapping it to the page's viewport can it be compared with the part that is
    // on screen.
    const QRect shown(list->viewport()->mapTo(page->viewport(), last.topLeft()), last.size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown)) << shown.top() << " in " << page->viewport()->height();
}

TEST_F(ApplicationsViewTest, LeavingTheScreenDropsItsLoad)
{
    view->show();
    // The token is copied out before the view goes, so it can still be asked once the view and its
    // model are destroyed.
    const CancellationTokenPtr listing = fake.inventory->appsCalls.back().cancel;
    view.reset();
    EXPECT_TRUE(listing->isCancelled());
    // The answer comes after the screen has gone. It must be dropped without reaching the deleted
    // view, which would show here as a crash.
    fake.inventory->appsCalls.back().reply.resolve({appNamed("Tool")});
    settle();
}

// ---- browser data ----

class BrowserViewTest : public ::testing::Test {
protected:
    // The engine and the list of running applications are fakes as well: a clean only records its
    // batches, and a test decides which browsers are open through fake.running.
    BrowserViewTest()
    {
        auto model = std::make_unique<BrowserViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        model->setRunningApplications(fake.running);
        view = std::make_unique<BrowserView>(std::move(model));
        view->resize(860, 900);
    }

    // The screen loads in two steps, first the installed browsers and then their data. The second
    // request is there only after the first answer has been delivered, hence the settle() between
    // them. Two caches of 500 bytes come ticked and 40 bytes of cookies unticked, so 1000 bytes
    // are selected at the start.
    void showWithItems()
    {
        view->show();
        ASSERT_EQ(view->contentState(), BrowserView::ContentState::loading);
        fake.browser->installedCalls.back().reply.resolve({BrowserKind::chrome, BrowserKind::firefox});
        settle();
        BrowserDataItem cache;
        cache.browser = BrowserKind::chrome;
        cache.kind = BrowserDataKind::cache;
        cache.paths = {"/h/.cache/google-chrome"};
        cache.sizeBytes = 500;
        cache.isSelected = true;   // as the service gives caches
        // Copied from the cache, so the tick has to be taken away again. The cookies are the one
        // row that starts unticked.
        BrowserDataItem cookies = cache;
        cookies.isSelected = false;
        cookies.kind = BrowserDataKind::cookies;
        cookies.paths = {"/h/.config/google-chrome/Default/Cookies"};
        cookies.sizeBytes = 40;
        BrowserDataItem firefox = cache;
        firefox.browser = BrowserKind::firefox;
        firefox.paths = {"/h/.cache/mozilla/firefox"};
        fake.browser->dataCalls.back().reply.resolve({cache, cookies, firefox});
        settle();
    }

    // Finds a row by its id, the browser and the kind joined by a dot, as in "chrome.cookies".
    // Gives null if no such row is shown.
    BrowserDataRow* row(const QString& id) const
    {
        for (BrowserDataRow* row : view->rows())
            if (row->itemId() == id)
                return row;
        return nullptr;
    }

    support::DeferredServices fake;
    std::unique_ptr<BrowserView> view;
};

TEST_F(BrowserViewTest, CardsPerBrowserAndTheSelectionBarFollowTheTicks)
{
    showWithItems();
    ASSERT_EQ(view->contentState(), BrowserView::ContentState::cards);
    ASSERT_EQ(view->cards().size(), 2u);
    EXPECT_EQ(view->cards()[0].first, BrowserKind::chrome);
    EXPECT_EQ(view->rows().size(), 3u);
    EXPECT_TRUE(view->selectionBar()->isVisible());
    EXPECT_EQ(view->selectedSizeText(), formatBytes(1000));

    // A click on the row's name flips its tick.
    BrowserDataRow* cookies = row(QStringLiteral("chrome.cookies"));
    ASSERT_NE(cookies, nullptr);
    // The middle of the row lies on its text and not on the check box, so the row itself has to
    // pass the click on. The release alone is enough to flip the tick.
    const QPointF inside(cookies->width() / 2.0, cookies->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, cookies->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(cookies, &release);
    // The 40 bytes of cookies join the two caches: 500 + 500 + 40. The bar's text is checked
    // beside the model's number because it has to be refreshed by the tick.
    EXPECT_EQ(view->model().selectedBytes(), 1040);
    EXPECT_EQ(view->selectedSizeText(), formatBytes(1040));

    // Unticks all three rows through their check boxes. With nothing left selected there is
    // nothing to clean, so the bar goes away.
    for (const char* id : {"chrome.cache", "chrome.cookies", "firefox.cache"})
        row(QString::fromUtf8(id))->checkBox()->setChecked(false);
    EXPECT_FALSE(view->selectionBar()->isVisible());
}

TEST_F(BrowserViewTest, TheKeyboardAloneTicksARowAndReachesTheConfirmSheet)
{
    // Shows and activates the window first, so that Tab and the keys have a focus to work with.
    // The data then arrives through showWithItems, whose own show() changes nothing by then.
    keyboard::showActive(*view);
    showWithItems();
    for (const BrowserDataRow* shown : view->rows())
        EXPECT_FALSE(shown->checkBox()->accessibleName().isEmpty());
    EXPECT_EQ(row(QStringLiteral("chrome.cookies"))->checkBox()->accessibleName(),
              localized(QStringLiteral("browser.kind.cookies")));

    CheckBox* cookies = row(QStringLiteral("chrome.cookies"))->checkBox();
    ASSERT_TRUE(keyboard::tabTo(*view, cookies));
    QTest::keyClick(cookies, Qt::Key_Space);
    EXPECT_EQ(view->model().selectedBytes(), 1040);
    ASSERT_TRUE(keyboard::tabTo(*view, view->cleanButton()));
    QTest::keyClick(view->cleanButton(), Qt::Key_Return);
    settle();
    ASSERT_NE(view->presenter().confirmSheet(), nullptr);
    // Pressing the clean button only sets the chosen items aside as pending. The engine gets its
    // first batch after the sheet is confirmed, so it has none yet.
    EXPECT_FALSE(view->model().pendingItems().empty());
    EXPECT_TRUE(fake.engine.batches.empty()) << "nothing goes before the confirm sheet is answered";
}

TEST_F(BrowserViewTest, ARunningBrowserShowsTheBannerAndHoldsTheCleanButNotItsRows)
{
    // Set before the screen is shown, so Firefox already counts as open when its data is first
    // listed.
    fake.running->set({QStringLiteral("org.mozilla.firefox")});
    showWithItems();
    ASSERT_NE(view->runningBanner(), nullptr);
    EXPECT_EQ(view->runningBanner()->message(),
              localizedFormat(QStringLiteral("browser.running"), {QStringLiteral("Firefox")}));
    // One open browser holds back the whole clean, although Chrome's cache is ticked too. The rows
    // stay usable, so the user can still change the selection.
    EXPECT_FALSE(view->cleanButton()->isEnabled());
    EXPECT_TRUE(row(QStringLiteral("firefox.cache"))->isEnabled());

    // Closing the browser is not enough by itself in this test: the banner's button is pressed to
    // make the screen look again, and only then do the banner and the hold on cleaning go.
    fake.running->set({});
    view->runningBanner()->actionButton()->click();
    settle();
    EXPECT_EQ(view->runningBanner(), nullptr);
    EXPECT_TRUE(view->cleanButton()->isEnabled());
    view->cleanButton()->click();
    ASSERT_NE(view->presenter().confirmSheet(), nullptr);
    EXPECT_EQ(view->presenter().confirmSheet()->modePicker()->titles().size(), 1);
}

TEST(BrowserDataRow, SizesOfAsManyDigitsTakeOneWidthInArabic)
{
    const InterfaceLanguage restore;
    InterfaceLanguage::use(Lang::ar);
    expectArabicDigitsDiffer();
    // Builds a new row for each size and destroys it on return, so the two measurements share no
    // state. Both rows have the same width of 480 and a height taken from their own size hint.
    const auto sizeInk = [](qint64 bytes) {
        BrowserDataItem item;
        item.browser = BrowserKind::chrome;
        item.sizeBytes = bytes;
        BrowserDataRow row(item);
        row.setLayoutDirection(Qt::RightToLeft);
        row.resize(480, row.sizeHint().height());
        row.show();
        settle();
        for (ThemedLabel* label : row.findChildren<ThemedLabel*>())
            if (label->text() == formatBytes(bytes))
                return support::inkWidth(*label);
        ADD_FAILURE() << "no size label";
        return 0;
    };
    const int ones = sizeInk(818'000'000);
    // Guards the comparison below: without a visible label both widths could be 0 and look equal.
    ASSERT_GT(ones, 0);
    EXPECT_LE(std::abs(ones - sizeInk(888'000'000)), 1);
}

TEST(ScreenFactory, BuildsTheApplicationsAndBrowserScreens)
{
    support::DeferredServices fake;
    NavigationModel navigation;
    platform::MemoryUserDefaults defaults;
    // The preferred languages come from this function and not from the system, so the screens are
    // built in English on any machine.
    LocalizationManager localization(defaults, [] { return QStringList{QStringLiteral("en")}; });
    const ScreenContext context{*fake.services, navigation, localization};
    // Declared after the services, the navigation and the localization, the screens are destroyed
    // before them.
    const std::unique_ptr<QWidget> apps = makeScreen(NavItem::applications, context);
    EXPECT_NE(dynamic_cast<ApplicationsView*>(apps.get()), nullptr);
    // The window knows a screen only as a QWidget and must find its header actions by a cast, so
    // each screen is checked both for its own type and for that interface.
    EXPECT_NE(dynamic_cast<HeaderActions*>(apps.get()), nullptr);
    const std::unique_ptr<QWidget> browser = makeScreen(NavItem::browser, context);
    EXPECT_NE(dynamic_cast<BrowserView*>(browser.get()), nullptr);
    EXPECT_NE(dynamic_cast<HeaderActions*>(browser.get()), nullptr);
}

} // namespace
} // namespace applicationsviewtest
