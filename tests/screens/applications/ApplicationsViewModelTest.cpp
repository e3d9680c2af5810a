// The uninstaller's model: the list's search and filters, who may go and who runs, the review of
// related files, and the confirmed uninstall, driven through deferred fakes.
#include "screens/applications/ApplicationsViewModel.h"

#include "common/Localized.h"
#include "common/WorkPools.h"
#include "screens/applications/AppRunning.h"
#include "support/DeferredServices.h"
#include "support/InterfaceLanguage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace applicationsviewmodeltest {
namespace {

// A fixed present, handed to filtered() and to the model's clock, so ages are exact to the second
// and the threshold can be tested on both sides.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Derives the app from its name: "Tool" gets the id "tool.desktop", the bundle id "tool" and the
// body "/home/u/Applications/Tool.AppImage". `unusedFor` counts seconds back from kNow, and
// without it the app has no last use at all. `system` sets the origin and the right to remove
// together, so a test that needs them apart changes the fields itself.
InstalledApp appNamed(const QString& name, qint64 size = 100, std::optional<qint64> unusedFor = std::nullopt,
                      bool system = false)
{
    InstalledApp app;
    app.id = name.toLower() + QStringLiteral(".desktop");
    app.name = name;
    app.version = QStringLiteral("1.0");
    app.bundleURL = fs::path("/home/u/Applications") / (name.toStdString() + ".AppImage");
    app.bundleID = name.toLower();
    app.sizeBytes = size;
    if (unusedFor)
        app.lastUsedDate = kNow.addSecs(-*unusedFor);
    app.isSystem = system;
    app.origin = system ? AppOrigin::debianPackage : AppOrigin::userFolder;
    app.isUserRemovable = !system;
    return app;
}

// Keeps the order, so comparing names also checks the sorting.
QStringList namesOf(const std::vector<InstalledApp>& apps)
{
    QStringList names;
    for (const InstalledApp& app : apps)
        names.append(app.name);
    return names;
}

// Unticked unless asked otherwise, so a test decides which related files join the removal.
CleanableItem leftover(const fs::path& url, qint64 size, bool selected = false)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(url.filename().native());
    item.sizeBytes = size;
    item.isSelected = selected;
    item.categoryID = CleanCategoryID::application;
    return item;
}

// ---- the list ----

struct FilterCase {
    const char* name;
    const char* search;
    ApplicationsViewModel::Filter filter;
    QStringList expected;
};

// Inventory order (largest first): Atlas, Beacon, Calc, Dial, Echo, Forge.
std::vector<InstalledApp> listForFilters()
{
    // The sizes repeat on purpose, 400 twice and 300 three times, so that a sort which does not
    // keep ties in order would show.
    constexpr qint64 threshold = ApplicationsViewModel::kUnusedSeconds;
    return {appNamed(QStringLiteral("Atlas"), 500, threshold),          // exactly at the threshold
            appNamed(QStringLiteral("Beacon"), 400, threshold + 1),     // one second past it
            appNamed(QStringLiteral("Calc"), 400, threshold * 3, true), // system: never unused
            appNamed(QStringLiteral("Dial"), 300),                      // never used: never unused
            appNamed(QStringLiteral("Echo"), 300, threshold * 2),
            appNamed(QStringLiteral("Forge"), 300, threshold * 2)};     // same instant as Echo
}

class ApplicationsFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ApplicationsFilter, ListsWhatTheSearchAndFilterLetThrough)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(namesOf(ApplicationsViewModel::filtered(listForFilters(), QString::fromUtf8(c.search), c.filter, kNow)),
              c.expected);
}

using F = ApplicationsViewModel::Filter;
// Traced for "unused": Echo and Forge, at twice the threshold, come first and keep their order,
// then Beacon, one second past it. Atlas at exactly the threshold, the system app Calc and the
// never used Dial drop out. The names hold letters only, since they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Apps, ApplicationsFilter,
    ::testing::Values(
        FilterCase{"AllKeepsInventoryOrder", "", F::all, {"Atlas", "Beacon", "Calc", "Dial", "Echo", "Forge"}},
        FilterCase{"SpacesOnlySearchShowsEverything", "   \n", F::all,
                   {"Atlas", "Beacon", "Calc", "Dial", "Echo", "Forge"}},
        FilterCase{"SearchIsTrimmedAndIgnoresCase", "  aLc ", F::all, {"Calc"}},
        FilterCase{"SearchMatchesInsideTheName", "o", F::all, {"Beacon", "Echo", "Forge"}},
        FilterCase{"UnusedIsStrictlyPastTheThresholdOldestFirstStable", "", F::unused, {"Echo", "Forge", "Beacon"}},
        FilterCase{"UnusedWithSearch", "e", F::unused, {"Echo", "Forge", "Beacon"}},
        FilterCase{"LargestKeepsTiesInInventoryOrder", "", F::largest,
                   {"Atlas", "Beacon", "Calc", "Dial", "Echo", "Forge"}},
        FilterCase{"SearchWithoutHits", "zzz", F::largest, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The search compares letters as the language does: case, an accent written either way and
// ligatures make no difference, an accent itself does, and it still finds the text anywhere
// inside the name.
struct SearchCase {
    const char* name;
    Lang lang;
    // UTF-16 with escapes, so a case states its exact code points. Whether an é is one letter or
    // two could not be seen in the source.
    const char16_t* search;
    QStringList expected;
};

// The first two names hold the same letter é in its two forms, so each can be searched for in the
// form it does not have. "Cafe Radio" is the counterpart without an accent.
std::vector<InstalledApp> listForSearch()
{
    return {appNamed(QString::fromUtf16(u"\u00C9crit")),            // É as one letter
            appNamed(QString::fromUtf16(u"Note Re\u0301dacteur")),  // é as e and a combining mark
            appNamed(QString::fromUtf16(u"O\uFB03ce Suite")),       // the "ffi" ligature
            appNamed(QStringLiteral("File Roller")),
            appNamed(QString::fromUtf16(u"Stra\u00DFenkarte")),
            appNamed(QStringLiteral("Cafe Radio")),
            appNamed(QString::fromUtf16(u"\u6587\u672C\u7F16\u8F91\u5668"))};
}

class ApplicationsSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ApplicationsSearch, FindsTheNameByTheLanguagesRules)
{
    const SearchCase& c = GetParam();
    InterfaceLanguage language;
    // Set before the filtering, because the search follows the rules of the interface language.
    InterfaceLanguage::use(c.lang);
    EXPECT_EQ(namesOf(ApplicationsViewModel::filtered(listForSearch(), QString::fromUtf16(c.search), F::all, kNow)),
              c.expected);
}

// Case folding may change the length: "STRASSE" has seven letters and matches the six of "Straße",
// and "office" matches a name that writes "ffi" as one character. An accent still counts in both
// directions, so "ecrit" misses "Écrit" and "café" misses "Cafe Radio".
INSTANTIATE_TEST_SUITE_P(
    Apps, ApplicationsSearch,
    ::testing::Values(
        SearchCase{"DecomposedFindsComposed", Lang::fr, u"e\u0301crit", {QString::fromUtf16(u"\u00C9crit")}},
        SearchCase{"ComposedFindsDecomposed", Lang::fr, u"r\u00E9dac", {QString::fromUtf16(u"Note Re\u0301dacteur")}},
        SearchCase{"CaseAsideAccentKept", Lang::en, u"\u00E9CRIT", {QString::fromUtf16(u"\u00C9crit")}},
        SearchCase{"PlainLettersMissAnAccent", Lang::fr, u"ecrit", {}},
        SearchCase{"AnAccentMissesPlainLetters", Lang::fr, u"caf\u00E9", {}},
        SearchCase{"PlainLettersFindPlainLetters", Lang::fr, u"CAFE", {QStringLiteral("Cafe Radio")}},
        SearchCase{"PlainLettersFindALigature", Lang::en, u"office", {QString::fromUtf16(u"O\uFB03ce Suite")}},
        SearchCase{"ALigatureFindsPlainLetters", Lang::de, u"\uFB01le", {QStringLiteral("File Roller")}},
        SearchCase{"SharpSInGerman", Lang::de, u"STRASSE", {QString::fromUtf16(u"Stra\u00DFenkarte")}},
        SearchCase{"InsideAChineseName", Lang::zhHans, u"\u7F16\u8F91",
                   {QString::fromUtf16(u"\u6587\u672C\u7F16\u8F91\u5668")}},
        SearchCase{"OtherLettersStayApart", Lang::en, u"eclair", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each filter comes back from its own raw value. "All" with a capital letter is no raw value and
// gives nothing, so the case of the letters counts.
TEST(ApplicationsFilterRaw, RoundTripsAndRejectsOthers)
{
    for (const F filter : {F::all, F::unused, F::largest})
        EXPECT_EQ(ApplicationsViewModel::filterFromRawValue(ApplicationsViewModel::rawValue(filter)), filter);
    EXPECT_EQ(ApplicationsViewModel::filterFromRawValue(QStringLiteral("All")), std::nullopt);
}

// ---- the running rule ----

struct RunningCase {
    const char* name;
    AppOrigin origin;
    const char* body;
    const char* executableName;   // "" for none
    const char* packageName;
    // The process under test; the rule sees it second, after an unrelated shell.
    platform::UserProcess process;
    bool running;
};

// The process number is the same in each case, as the cases differ only by program path and
// sandbox id. No `flatpak` means a process outside any Flatpak sandbox.
platform::UserProcess process(const char* exe, std::optional<QString> flatpak = std::nullopt)
{
    return platform::UserProcess{42, exe, std::move(flatpak)};
}

class RunningRule : public ::testing::TestWithParam<RunningCase> {};

TEST_P(RunningRule, TellsWhetherAProcessIsTheApp)
{
    const RunningCase& c = GetParam();
    InstalledApp app;
    app.id = QStringLiteral("x.desktop");
    app.origin = c.origin;
    app.bundleURL = c.body;
    // An empty string leaves the name unset, which is the case where the program's file name may
    // not decide anything.
    if (*c.executableName)
        app.executableName = QString::fromUtf8(c.executableName);
    app.packageName = QString::fromUtf8(c.packageName);
    // The shell in front shows that the rule looks past the first process, and that an unrelated
    // one does not make the app run.
    const std::vector<platform::UserProcess> processes{process("/usr/bin/bash"), c.process};
    EXPECT_EQ(isApplicationRunning(app, processes), c.running);
    EXPECT_FALSE(isApplicationRunning(app, {})) << "nothing runs";
}

// A body that is a folder covers the programs below it, but only at a path boundary:
// "/h/Applications/Tool" holds "Tool/bin/tool" and not "Toolbox/bin/tool". In a Flatpak the
// program path, "/app/bin/maps", is the sandbox's own and fits many apps, so the sandbox id
// decides. A packaged app's body here is its launcher, so the executable name has to match the
// whole file name: "gimp", not "gimp-2.10".
INSTANTIATE_TEST_SUITE_P(
    Apps, RunningRule,
    ::testing::Values(
        RunningCase{"AppImageRuntimeIsTheBody", AppOrigin::userFolder, "/h/Applications/Tool.AppImage", "", "",
                    process("/h/Applications/Tool.AppImage"), true},
        RunningCase{"ProgramInsideAnAppFolder", AppOrigin::userFolder, "/h/Applications/Tool", "", "",
                    process("/h/Applications/Tool/bin/tool"), true},
        RunningCase{"SiblingWithACommonPrefixIsNot", AppOrigin::userFolder, "/h/Applications/Tool", "", "",
                    process("/h/Applications/Toolbox/bin/tool"), false},
        RunningCase{"SnapRevision", AppOrigin::snap, "/snap/maps", "", "maps",
                    process("/snap/maps/123/usr/bin/maps"), true},
        RunningCase{"FlatpakSandboxOfItsId", AppOrigin::flatpakUser, "/h/.local/share/flatpak/app/org.x.Maps", "",
                    "org.x.Maps", process("/app/bin/maps", QStringLiteral("org.x.Maps")), true},
        RunningCase{"AnotherFlatpaksSandbox", AppOrigin::flatpakSystem, "/var/lib/flatpak/app/org.x.Maps", "",
                    "org.x.Maps", process("/app/bin/maps", QStringLiteral("org.x.Mail")), false},
        RunningCase{"ExecutableName", AppOrigin::debianPackage, "/usr/share/applications/gimp.desktop", "gimp",
                    "gimp", process("/usr/bin/gimp"), true},
        RunningCase{"ExecutableNameIsTheWholeFileName", AppOrigin::debianPackage,
                    "/usr/share/applications/gimp.desktop", "gimp", "gimp", process("/usr/bin/gimp-2.10"), false},
        RunningCase{"NoExecutableNameNoMatchByName", AppOrigin::userFolder, "/h/.local/share/applications/web.desktop",
                    "", "", process("/opt/google/chrome/chrome"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the model over fakes ----

class ApplicationsModel : public ::testing::Test {
protected:
    ApplicationsModel()
    {
        model = std::make_unique<ApplicationsViewModel>(fake.services.get());
        model->setClock([] { return kNow; });
        model->setProcesses(processes);
        // Stands in for the removal queue: it keeps the job for the test to inspect and hands back
        // a future that stays open until the test resolves the matching reply. Job and reply share
        // an index.
        model->setUninstaller([this](UninstallJob job) {
            jobs.push_back(std::move(job));
            replies.emplace_back();
            return replies.back().future();
        });
    }
    // Answers the removals and waits for the worker threads before any member goes, since members
    // are destroyed only after this body. Nothing then finishes later against a fixture that no
    // longer exists.
    ~ApplicationsModel() override
    {
        for (const auto& reply : replies)
            reply.resolve(UninstallOutcome{});
        WorkPools::waitForDone();
    }

    // Lets the running snapshot taken off the main thread arrive.
    void settleSnapshot()
    {
        // The order matters: the workers have to finish first, so that their results are already
        // queued when settle() delivers them.
        WorkPools::waitForDone();
        settle();
    }

    // Answers the newest listing call and waits for the snapshot of running processes that comes
    // with a load. A test that wants an app to run therefore sets `processes` before calling this.
    void loadWith(std::vector<InstalledApp> apps)
    {
        model->load();
        fake.inventory->appsCalls.back().reply.resolve(std::move(apps));
        settleSnapshot();
    }

    // Reviews `app`, answers its related files and asks for the uninstall.
    void reviewAndRequest(const InstalledApp& app, std::vector<CleanableItem> related)
    {
        // The app has to be one the model agrees to review. For a refused one no search starts,
        // and back() would find no call, or an older one. The request comes after settle(), as it
        // is refused while the search is open.
        model->review(app);
        fake.inventory->relatedCalls.back().reply.resolve(std::move(related));
        settle();
        model->requestUninstall();
    }

    // Declared before the model, which keeps a pointer to its services, so it is destroyed after
    // it.
    support::DeferredServices fake;
    // Shared with the model: assigning through the pointer changes what its next snapshot sees,
    // not what it already knows.
    std::shared_ptr<platform::FixedUserProcesses> processes = std::make_shared<platform::FixedUserProcesses>();
    // Deques, as growing at the end leaves references to earlier jobs and replies valid.
    std::deque<UninstallJob> jobs;
    std::deque<support::Reply<UninstallOutcome>> replies;
    std::unique_ptr<ApplicationsViewModel> model;
    const InstalledApp tool = appNamed(QStringLiteral("Tool"), 1000);
    const InstalledApp other = appNamed(QStringLiteral("Other"), 500);
};

// requestScan() stands for the screen being shown and starts a load only when there is no list
// yet, whereas load() asks again even when there is one.
TEST_F(ApplicationsModel, FirstShowLoadsOnlyAnEmptyListAndKeepsTheOutcome)
{
    model->requestScan();
    ASSERT_EQ(fake.inventory->appsCalls.size(), 1u);
    EXPECT_TRUE(model->isLoading());
    model->load();   // refused while loading
    EXPECT_EQ(fake.inventory->appsCalls.size(), 1u);
    // The listing was left open until now, which is what kept the model in its loading state for
    // the refused second call.
    fake.inventory->appsCalls.back().reply.resolve({tool, other});
    settle();
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(namesOf(model->apps()), (QStringList{"Tool", "Other"}));
    model->requestScan();
    EXPECT_EQ(fake.inventory->appsCalls.size(), 1u) << "a list is there already";
}

// The request needs a finished search: before that it leaves the review open and shows no
// confirmation. Afterwards it turns the review into a batch and closes it.
TEST_F(ApplicationsModel, RelatedFilesSearchBlocksTheUninstallUntilItEnds)
{
    loadWith({tool});
    model->review(tool);
    EXPECT_TRUE(model->isSearchingLeftovers());
    model->requestUninstall();
    EXPECT_FALSE(model->showConfirm()) << "nothing is known about related files yet";
    EXPECT_TRUE(model->reviewing().has_value());

    const fs::path config = "/home/u/.config/tool";
    fake.inventory->relatedCalls.back().reply.resolve({leftover(config, 40), leftover("/home/u/.cache/tool", 60)});
    settle();
    EXPECT_FALSE(model->isSearchingLeftovers());
    // Only the first of the two files is ticked, so the selected size is 40 and not 100.
    model->setLeftoverSelected(model->leftovers().front().id, true);
    model->setLeftoverSelected(QUuid::createUuid(), true);   // an unknown id changes nothing
    EXPECT_EQ(model->selectedLeftoverBytes(), 40);

    model->requestUninstall();
    ASSERT_TRUE(model->showConfirm());
    EXPECT_FALSE(model->reviewing()) << "the review closed";
    const std::vector<CleanableItem>& batch = model->pendingItems();
    // The body comes first, then the ticked file. The cache of 60 bytes was offered but stays out.
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].url, tool.bundleURL);
    EXPECT_EQ(batch[0].sizeBytes, tool.sizeBytes);
    EXPECT_EQ(batch[0].safety, SafetyLevel::caution);
    EXPECT_EQ(batch[1].url, config);
    EXPECT_EQ(model->mode(), RemovalMode::trash);
}

TEST_F(ApplicationsModel, ReviewOfAnotherAppDropsTheFirstSearch)
{
    loadWith({tool, other});
    model->review(tool);
    model->review(other);
    ASSERT_EQ(fake.inventory->relatedCalls.size(), 2u);
    // Cancelling is only a request and the search may answer all the same, so the test resolves it
    // next and expects the answer to be dropped.
    EXPECT_TRUE(fake.inventory->relatedCalls[0].cancel->isCancelled());
    fake.inventory->relatedCalls[0].reply.resolve({leftover("/home/u/.config/tool", 10)});
    settle();
    EXPECT_TRUE(model->leftovers().empty());
    // The late answer must not end the waiting either, or the second review would look finished
    // with no files found.
    EXPECT_TRUE(model->isSearchingLeftovers()) << "Other's search still runs";
    fake.inventory->relatedCalls[1].reply.resolve({leftover("/home/u/.config/other", 20)});
    settle();
    ASSERT_EQ(model->leftovers().size(), 1u);
    EXPECT_EQ(model->leftovers().front().url, fs::path("/home/u/.config/other"));

    // A search that ends after its review closed changes nothing.
    model->review(tool);
    model->closeReview();
    fake.inventory->relatedCalls.back().reply.resolve({leftover("/home/u/.config/tool", 10)});
    settle();
    EXPECT_TRUE(model->leftovers().empty());
    EXPECT_FALSE(model->isSearchingLeftovers());
}

TEST_F(ApplicationsModel, AppsThatMayNotGoOrRunAreNotReviewed)
{
    // Three different reasons to refuse: a system package, a user's Flatpak that only flatpak may
    // remove, and an app that runs. `other` is the control that has none of them.
    InstalledApp packaged = appNamed(QStringLiteral("Gimp"), 10, std::nullopt, true);
    InstalledApp userFlatpak = appNamed(QStringLiteral("Maps"));
    userFlatpak.origin = AppOrigin::flatpakUser;
    userFlatpak.isUserRemovable = false;   // flatpak's to remove, though not a system app
    *processes = platform::FixedUserProcesses({{7, tool.bundleURL, std::nullopt}});
    // Loaded after the process list was set, so the snapshot that comes with the load already
    // shows Tool running.
    loadWith({tool, packaged, userFlatpak, other});

    for (const InstalledApp& app : {tool, packaged, userFlatpak}) {
        EXPECT_FALSE(model->canUninstall(app)) << app.name.toStdString();
        model->review(app);
    }
    EXPECT_TRUE(model->isRunning(tool));
    EXPECT_FALSE(model->reviewing());
    // The refusal comes before any search for related files is started.
    EXPECT_TRUE(fake.inventory->relatedCalls.empty());
    EXPECT_TRUE(model->canUninstall(other));
}

// The app was idle when the review and the request went through, so only the check made at
// confirmation can catch it.
TEST_F(ApplicationsModel, AnAppStartedAfterTheRequestIsRefusedAtConfirm)
{
    loadWith({tool});
    reviewAndRequest(tool, {});
    ASSERT_TRUE(model->showConfirm());
    *processes = platform::FixedUserProcesses({{7, "/home/u/Applications/Tool.AppImage", std::nullopt}});
    // The new process becomes known only once this snapshot has arrived, hence the wait before
    // confirming.
    model->refreshRunning();
    settleSnapshot();

    model->performUninstall();
    settle();
    EXPECT_TRUE(jobs.empty()) << "nothing goes to the removal queue";
    ASSERT_TRUE(model->lastOutcome());
    // The model writes this outcome itself, without a job: nothing removed and one failure that
    // names the app's body.
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    ASSERT_EQ(model->lastOutcome()->failures.size(), 1u);
    EXPECT_EQ(model->lastOutcome()->failures[0].url, tool.bundleURL);
    // Compared through the same text key, so the test does not depend on the interface language.
    EXPECT_EQ(model->lastOutcome()->failures[0].reason, localized(QStringLiteral("apps.runningError")));
    // The one call is the first load. Nothing was removed, so the list has not changed.
    EXPECT_EQ(fake.inventory->appsCalls.size(), 1u) << "no reload";
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_FALSE(model->pendingApp());
    EXPECT_FALSE(model->isCleaning());
}

TEST_F(ApplicationsModel, TheInventorysRefusalAtConfirmRefusesTheUninstall)
{
    loadWith({tool});
    reviewAndRequest(tool, {});
    // Set after the request, so it is the confirmation that asks the inventory again. The text has
    // to reach the outcome word for word, as it tells the user what to do instead.
    fake.inventory->setRefusal(tool.id, QStringLiteral("use apt remove"));
    model->performUninstall();
    settle();
    EXPECT_TRUE(jobs.empty());
    ASSERT_TRUE(model->lastOutcome());
    ASSERT_EQ(model->lastOutcome()->failures.size(), 1u);
    EXPECT_EQ(model->lastOutcome()->failures[0].reason, QStringLiteral("use apt remove"));
    EXPECT_EQ(fake.inventory->appsCalls.size(), 1u);
}

TEST_F(ApplicationsModel, TheJobSplitsBodyFromRelatedFilesAndTheOutcomeStaysForTheReload)
{
    InstalledApp withLauncher = tool;
    const fs::path entry = fake.home() / ".local/share/applications/appimage-Tool.desktop";
    fs::create_directories(entry.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the launcher is
    // complete on disk before the load.
    std::ofstream(entry) << "[Desktop Entry]\n";
    withLauncher.desktopEntryURL = entry;
    loadWith({withLauncher});
    reviewAndRequest(withLauncher, {leftover("/home/u/.config/tool", 40, true), leftover("/home/u/.cache/tool", 60)});
    // The body, the launcher and the one ticked file. The launcher stands right after the body and
    // was not part of the review's list.
    ASSERT_EQ(model->pendingItems().size(), 3u);
    EXPECT_EQ(model->pendingItems()[1].url, entry);

    model->performUninstall();
    EXPECT_TRUE(model->isCleaning());
    EXPECT_FALSE(model->showConfirm());
    ASSERT_EQ(jobs.size(), 1u);
    // The pending batch is one flat list, but the job keeps two: the AppImage and its launcher are
    // the body, and the ticked settings are related files.
    ASSERT_EQ(jobs[0].body.size(), 2u);
    EXPECT_EQ(jobs[0].body[0].url, tool.bundleURL);
    EXPECT_EQ(jobs[0].body[1].url, entry);
    ASSERT_EQ(jobs[0].related.size(), 1u);
    EXPECT_EQ(jobs[0].related[0].url, fs::path("/home/u/.config/tool"));
    EXPECT_EQ(jobs[0].app, withLauncher);

    model->performUninstall();   // a second confirm while cleaning is ignored
    EXPECT_EQ(jobs.size(), 1u);
    CleanOutcome outcome;
    outcome.removedCount = 3;
    // The app's 1000 bytes and the 40 of its settings.
    outcome.processedBytes = 1040;
    replies[0].resolve({outcome});
    settle();
    EXPECT_FALSE(model->isCleaning());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 3);
    // The first call was loadWith(), the second follows the removal.
    ASSERT_EQ(fake.inventory->appsCalls.size(), 2u) << "the list reloads";
    fake.inventory->appsCalls.back().reply.resolve({});
    settle();
    EXPECT_TRUE(model->apps().empty());
    EXPECT_TRUE(model->lastOutcome()) << "the reload keeps the banner";
}

// With no related files found the uninstall still goes ahead, with the app's body alone.
TEST_F(ApplicationsModel, AnAppWithoutRelatedFilesIsRemovedOnItsOwn)
{
    loadWith({tool});
    reviewAndRequest(tool, {});
    ASSERT_TRUE(model->showConfirm());
    ASSERT_EQ(model->pendingItems().size(), 1u);
    EXPECT_EQ(model->pendingItems()[0].url, tool.bundleURL);
    // The removal is left unanswered here; the fixture resolves it when it is torn down.
    model->performUninstall();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].body.size(), 1u);
    EXPECT_EQ(jobs[0].body[0].url, tool.bundleURL);
    EXPECT_TRUE(jobs[0].related.empty());
}

// The order is the point: a refresh begins, the removal ends while it runs, and the refresh may
// have read the disk before the app went. Its answer can no longer be trusted, so it is cancelled
// and a new load replaces it.
TEST_F(ApplicationsModel, AnUninstallEndingDuringALoadLoadsAgain)
{
    loadWith({tool, other});
    reviewAndRequest(tool, {});
    model->load();   // a refresh from before the removal
    ASSERT_EQ(fake.inventory->appsCalls.size(), 2u);
    model->performUninstall();
    ASSERT_EQ(jobs.size(), 1u) << "confirming does not wait for the list";
    replies[0].resolve({CleanOutcome{1, 1000, {}, RemovalMode::trash}});
    settle();
    // The first load, the refresh and the load after the removal.
    ASSERT_EQ(fake.inventory->appsCalls.size(), 3u) << "one more load follows";
    EXPECT_TRUE(fake.inventory->appsCalls[1].cancel->isCancelled());

    // The old load lists Tool still; only the new one counts.
    fake.inventory->appsCalls[1].reply.resolve({tool, other});
    settle();
    // The cancelled load's answer must neither bring Tool back nor end the loading state, which
    // now belongs to the third call.
    EXPECT_TRUE(model->isLoading());
    fake.inventory->appsCalls[2].reply.resolve({other});
    settle();
    EXPECT_EQ(namesOf(model->apps()), QStringList{"Other"});
    EXPECT_FALSE(model->isLoading());
}

// A cancelled confirmation clears both the batch and the app it was for, so a confirm that arrives
// late finds nothing to remove and sends no job.
TEST_F(ApplicationsModel, CancellingTheConfirmForgetsTheBatchAndDoesNotReopenTheReview)
{
    loadWith({tool});
    reviewAndRequest(tool, {leftover("/home/u/.config/tool", 40, true)});
    model->cancelUninstall();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_FALSE(model->pendingApp());
    EXPECT_FALSE(model->reviewing());
    model->performUninstall();
    EXPECT_TRUE(jobs.empty());
}

TEST_F(ApplicationsModel, ADestroyedModelDropsItsLoadSearchAndSnapshot)
{
    model->load();
    model->review(other);   // review during the first load
    ASSERT_EQ(fake.inventory->appsCalls.size(), 1u);
    ASSERT_EQ(fake.inventory->relatedCalls.size(), 1u);
    // The tokens are held here as well, since the model that started the calls is gone when they
    // are checked.
    const CancellationTokenPtr listing = fake.inventory->appsCalls[0].cancel;
    const CancellationTokenPtr search = fake.inventory->relatedCalls[0].cancel;
    QSignalSpy apps(model.get(), &ApplicationsViewModel::appsChanged);
    model.reset();
    EXPECT_TRUE(listing->isCancelled());
    EXPECT_TRUE(search->isCancelled());
    // Answered only after the model is destroyed: a continuation that still reached for it would
    // use freed memory. The wait then lets a running snapshot end the same way.
    fake.inventory->appsCalls[0].reply.resolve({tool});
    fake.inventory->relatedCalls[0].reply.resolve({});
    settleSnapshot();
    EXPECT_EQ(apps.count(), 0);
}

} // namespace
} // namespace applicationsviewmodeltest
