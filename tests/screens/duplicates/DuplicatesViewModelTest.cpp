// The duplicates screen's model over a deferred finder: the folders, what the hero and the
// results show in each state, the choice of copies and keepers, the pruning after a move to the
// Trash, and scans that are overtaken, stopped or outlived.
#include "screens/duplicates/DuplicatesViewModel.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/duplicates/DeferredFinder.h"
#include "support/DeferredServices.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using support::settle;
using Phase = DuplicateScanProgress::Phase;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace duplicatesviewmodeltest {
namespace {

// The date is fixed, so two calls with the same arguments build equal files. DuplicatesPrune
// relies on this when it compares the groups handed to the finder with a fresh sample().
DuplicateFile fileAt(fs::path url, qint64 size)
{
    DuplicateFile file;
    file.url = std::move(url);
    file.size = size;
    file.modified = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
    return file;
}

// The order of `urls` matters: until a test calls setKeeper, the model keeps the first file
// listed. Each file gets the group's size, because copies of one content are equally long.
DuplicateGroup groupOf(const char* id, qint64 size, const std::vector<fs::path>& urls)
{
    DuplicateGroup group;
    group.id = QString::fromUtf8(id);
    group.size = size;
    for (const fs::path& url : urls)
        group.files.push_back(fileAt(url, size));
    return group;
}

// The members are public because the StateCase lambdas, which are not part of the class, drive the
// model through a DuplicatesModelTest reference.
class DuplicatesModelTest : public ::testing::Test {
public:
    DuplicatesModelTest()
    {
        // This has to be filled before make(), since the new model picks its default folders by
        // asking the disk which ones exist. A test that changes the defaults assigns `existing`
        // and calls make() again.
        existing = {home() / "Downloads", home() / "Documents", home() / "Pictures"};
        model = make();
    }

    fs::path home() const { return fake.home(); }

    // Both functions capture the fixture and look things up when called, so a test can add a link
    // after the model is built and the model sees it the next time it asks.
    DuplicatesViewModel::Disk disk()
    {
        DuplicatesViewModel::Disk disk;
        disk.exists = [this](const fs::path& path) { return existing.count(path) > 0; };
        // The return type is spelled out because the two return statements have different types,
        // std::nullopt and a path, from which a lambda cannot deduce one.
        disk.linkTarget = [this](const fs::path& path) -> std::optional<fs::path> {
            const auto found = links.find(path);
            if (found == links.end())
                return std::nullopt;
            return found->second;
        };
        return disk;
    }

    std::unique_ptr<DuplicatesViewModel> make()
    {
        // The finder is shared, so the test can inspect its calls and answer them while the model
        // uses it. The clock is read at each call, so moving `clock` forward changes the time the
        // model sees from then on.
        return std::make_unique<DuplicatesViewModel>(fake.services.get(), home(), finder, disk(),
                                                     [this] { return clock; });
    }

    // "a": three copies of 2 MB, the last outside the user folders (view-only);
    // "b": two copies of 5 MB.
    std::vector<DuplicateGroup> sample() const
    {
        // Group "b" comes before "a", and tests of group order depend on that. The first path of
        // each group is its default keeper: Pictures/b.jpg and Documents/a.pdf.
        return {groupOf("b", 5'000'000, {home() / "Pictures/b.jpg", home() / "Downloads/b.jpg"}),
                groupOf("a", 2'000'000,
                        {home() / "Documents/a.pdf", home() / "Downloads/a.pdf", home() / "Projects/a.pdf"})};
    }

    // Answers the latest scan and waits for the removability to be applied.
    void answer(std::vector<DuplicateGroup> groups, bool truncated = false, bool cancelled = false)
    {
        // Calling back() on an empty deque is undefined, so a missing startScan() has to end here.
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_FALSE(finder->scans.empty());
        finder->scans.back().reply.resolve(DuplicateScanResult{std::move(groups), 5, truncated, cancelled});
        // qWaitFor runs the event loop while it waits, which lets results queued for this thread
        // arrive. A plain sleep would never see the scan end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanning(); }, 10'000));
    }

    // startScan() reaches the finder before it returns, so the call is already recorded when
    // answer() resolves the last one.
    void scanWith(std::vector<DuplicateGroup> groups)
    {
        model->startScan();
        answer(std::move(groups));
    }

    support::DeferredServices fake;
    // Default member initializers run before the constructor's body, so the finder and the clock
    // are ready when the constructor calls make().
    std::shared_ptr<DeferredFinder> finder = std::make_shared<DeferredFinder>();
    std::set<fs::path> existing;
    std::map<fs::path, fs::path> links;
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(10, 30));
    // Declared last so that it is destroyed first: the model holds functions that read `existing`,
    // `links` and `clock`, and those must still be alive while it goes away.
    std::unique_ptr<DuplicatesViewModel> model;
};

// ---- folders ----

TEST_F(DuplicatesModelTest, StartsWithTheExistingDefaultFoldersInTheFindersOrder)
{
    // The set sorts Documents before Downloads, yet Downloads is expected first, so the order
    // cannot come from the set. Elsewhere exists but is no default folder, and Pictures is a
    // default folder that is absent here; neither is listed.
    existing = {home() / "Music", home() / "Documents", home() / "Downloads", home() / "Elsewhere"};
    model = make();
    EXPECT_EQ(model->roots(), (std::vector<fs::path>{home() / "Downloads", home() / "Documents", home() / "Music"}));
}

TEST_F(DuplicatesModelTest, WithNoFolderNothingScansUntilOneIsAdded)
{
    existing.clear();
    model = make();
    EXPECT_TRUE(model->roots().empty());
    // With no roots the call returns without reaching the finder and does not count as a scan, so
    // hasScanned() stays false.
    model->startScan();
    EXPECT_TRUE(finder->scans.empty());
    EXPECT_FALSE(model->hasScanned());

    model->addFolders({home() / "Projects"});
    model->startScan();
    ASSERT_EQ(finder->scans.size(), 1u);
    EXPECT_EQ(finder->scans[0].roots, (std::vector<fs::path>{home() / "Projects"}));
    EXPECT_EQ(finder->scans[0].home, home());
    // These limits come from the model. The deferred finder only records them and filters nothing,
    // so samples may be of any size.
    EXPECT_EQ(finder->scans[0].minimumSize, 1'000'000);
    EXPECT_EQ(finder->scans[0].maximumCandidates, 200'000);
}

TEST_F(DuplicatesModelTest, AddedFoldersAreStandardizedAndListedOnce)
{
    QSignalSpy changed(model.get(), &DuplicatesViewModel::rootsChanged);
    // The first three spellings all reduce to Projects, and "Documents/." is a folder already
    // listed. Only Projects and Music are new, and they are appended in the order given.
    model->addFolders({home() / "Projects/", home() / "Projects", home() / "x/../Projects", home() / "Documents/.",
                       home() / "Music"});
    EXPECT_EQ(model->roots(), (std::vector<fs::path>{home() / "Downloads", home() / "Documents", home() / "Pictures",
                                                     home() / "Projects", home() / "Music"}));
    // One signal for the whole batch, not one for each folder.
    EXPECT_EQ(changed.count(), 1);

    model->addFolders({home() / "Music"});
    model->addFolders({});
    EXPECT_EQ(changed.count(), 1) << "nothing new, nothing changed";

    model->removeFolder(home() / "Documents");
    // Removing a folder that is no longer listed leaves the list as it is.
    model->removeFolder(home() / "Documents");
    EXPECT_EQ(model->roots(), (std::vector<fs::path>{home() / "Downloads", home() / "Pictures", home() / "Projects",
                                                     home() / "Music"}));
    // A reset discards the added Projects and Music and brings back the removed Documents.
    model->resetFolders();
    EXPECT_EQ(model->roots(), (std::vector<fs::path>{home() / "Downloads", home() / "Documents", home() / "Pictures"}));
}

struct ChipCase {
    const char* name;
    const char* path;
    const char* shown;
};

class DuplicatesChipName : public ::testing::TestWithParam<ChipCase> {};

TEST_P(DuplicatesChipName, ShowsTheLastComponent)
{
    EXPECT_EQ(DuplicatesViewModel::chipName(GetParam().path), QString::fromUtf8(GetParam().shown));
}

// Only a final, lower-case ".app" is dropped, so Foo.bar.app becomes Foo.bar while Foo.App keeps
// its ending. A name that is nothing but ".app" counts as a hidden file without an extension and
// stays whole. The lone byte E9 is not valid UTF-8 and is shown as U+FFFD, whose UTF-8 form is EF
// BF BD. The root has no last component, so the path itself is shown.
INSTANTIATE_TEST_SUITE_P(Folders, DuplicatesChipName,
                         ::testing::Values(ChipCase{"Plain", "/home/sam/Pictures", "Pictures"},
                                           ChipCase{"AppBundle", "/home/sam/Applications/Foo.app", "Foo"},
                                           ChipCase{"OnlyTheLastExtension", "/srv/Foo.bar.app", "Foo.bar"},
                                           ChipCase{"OtherCase", "/srv/Foo.App", "Foo.App"},
                                           ChipCase{"OtherExtension", "/srv/backup.tar", "backup.tar"},
                                           ChipCase{"HiddenNamedApp", "/srv/.app", ".app"},
                                           ChipCase{"NotUtf8", "/srv/caf\xe9", "caf\xef\xbf\xbd"},
                                           ChipCase{"Root", "/", "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicatesModelTest, ALinkedDefaultFolderSaysItIsNotScanned)
{
    links[home() / "Downloads"] = "/media/data/Downloads";
    model = make();
    ASSERT_EQ(model->roots().front(), home() / "Downloads");
    EXPECT_EQ(model->linkTarget(home() / "Downloads"), fs::path("/media/data/Downloads"));
    EXPECT_EQ(model->chipNote(home() / "Downloads"),
              localizedFormat(QStringLiteral("dup.chip.linkNotScanned"), {QStringLiteral("/media/data/Downloads")}));
    EXPECT_TRUE(model->chipNote(home() / "Documents").isEmpty());
    // The comparison with localizedFormat would also hold if both sides fell back to the bare key,
    // so this checks that the key really has a text.
    EXPECT_NE(localized(QStringLiteral("dup.chip.linkNotScanned")), QStringLiteral("dup.chip.linkNotScanned"));

    // A folder that became a link after it was listed is noticed when the scan starts.
    links[home() / "Pictures"] = "/media/data/Pictures";
    QSignalSpy changed(model.get(), &DuplicatesViewModel::rootsChanged);
    model->startScan();
    // The list holds the same folders as before; the signal is raised because a note on one of
    // them changed.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model->chipNote(home() / "Pictures").isEmpty());
}

// ---- what the hero and the results show ----

struct StateCase {
    const char* name;
    // Brings a fresh model into the state under test, using the fixture's own helpers.
    std::function<void(DuplicatesModelTest&)> reach;
    DuplicatesViewModel::Status status;
    DuplicatesViewModel::ResultsView results;
};

// DuplicatesModelTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would add a second Test base and make the class ambiguous.
class DuplicatesStates : public DuplicatesModelTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DuplicatesStates, StatusLineAndResultsFollowTheScan)
{
    using Status = DuplicatesViewModel::Status;
    DuplicatesModelTest& t = *this;
    GetParam().reach(t);
    EXPECT_EQ(t.model->status(), GetParam().status);
    EXPECT_EQ(t.model->resultsView(), GetParam().results);
    switch (GetParam().status) {
    case Status::none:
        EXPECT_TRUE(t.model->statusText().isEmpty());
        break;
    case Status::scanning:
        EXPECT_EQ(t.model->statusText(), localized(QStringLiteral("common.scanning")));
        break;
    case Status::cancelled:
        EXPECT_EQ(t.model->statusText(), localized(QStringLiteral("dup.status.cancelled")));
        // A stopped scan has a finishing time too, although its status line does not show one.
        ASSERT_TRUE(t.model->finishedAt());
        break;
    case Status::done:
        // The finishing time is taken from the injected clock, which stands still in these cases,
        // so the expected text can be formatted from the same value.
        EXPECT_EQ(t.model->statusText(),
                  localizedFormat(QStringLiteral("dup.status.done"), {formatTime(t.clock)}));
        break;
    }
}

using RV = DuplicatesViewModel::ResultsView;
using ST = DuplicatesViewModel::Status;

// The status tells how the scan ended and the results view tells what there is to show, so the two
// vary separately. A cancelled scan with groups still shows them, and only one without groups
// gives cancelledEmpty. During a rescan the earlier results are gone, hence RV::nothing rather
// than RV::results.
INSTANTIATE_TEST_SUITE_P(
    Hero, DuplicatesStates,
    ::testing::Values(
        StateCase{"BeforeTheFirstScan", [](DuplicatesModelTest&) {}, ST::none, RV::idle},
        StateCase{"Scanning", [](DuplicatesModelTest& t) { t.model->startScan(); }, ST::scanning, RV::nothing},
        StateCase{"Found", [](DuplicatesModelTest& t) { t.scanWith(t.sample()); }, ST::done, RV::results},
        StateCase{"NothingFound", [](DuplicatesModelTest& t) { t.scanWith({}); }, ST::done, RV::empty},
        StateCase{"Stopped",
                  [](DuplicatesModelTest& t) {
                      t.model->startScan();
                      // The finder never answers here: stopping takes effect at once and does not
                      // wait for the scan's own result.
                      t.model->cancelScan();
                  },
                  ST::cancelled, RV::cancelledEmpty},
        StateCase{"CutShortByTheFinder",
                  [](DuplicatesModelTest& t) {
                      t.model->startScan();
                      // Here nobody calls cancelScan(); the cancelled flag in the finder's result
                      // is enough to end in the cancelled state.
                      t.answer({}, false, true);
                  },
                  ST::cancelled, RV::cancelledEmpty},
        StateCase{"CutShortWithGroups",
                  [](DuplicatesModelTest& t) {
                      t.model->startScan();
                      t.answer(t.sample(), false, true);
                  },
                  ST::cancelled, RV::results},
        StateCase{"RescanningAfterResults",
                  [](DuplicatesModelTest& t) {
                      t.scanWith(t.sample());
                      t.model->startScan();
                  },
                  ST::scanning, RV::nothing}),
    [](const auto& info) { return std::string(info.param.name); });

struct PhaseCase {
    const char* name;
    DuplicateScanProgress progress;
    bool indeterminate;
    // Ignored when `indeterminate` is true, since such a bar has no position.
    double value;
    QString caption;
};

class DuplicatesPhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(DuplicatesPhase, BarAndCaption)
{
    const PhaseCase& c = GetParam();
    const DuplicatesViewModel::PhaseDisplay shown = DuplicatesViewModel::phaseDisplay(c.progress);
    EXPECT_EQ(shown.indeterminate, c.indeterminate);
    if (!c.indeterminate) {
        EXPECT_NEAR(shown.value, c.value, 1e-9);
    }
    EXPECT_EQ(shown.caption, c.caption);
}

// The expected values fit one bar shared by the phases. Quick hashing covers 0.1 to 0.3: 10 of 20
// files gives 0.1 + 0.2 * 0.5 = 0.2, and 0 of 0 stays at 0.1 instead of dividing by zero. Full
// hashing covers 0.3 to 1.0 by bytes: 2 of 8 MB gives 0.3 + 0.7 * 0.25 = 0.475. At 9 of 8 MB the
// sum would be 1.0875, so it is held at 1.0, while the caption still shows the true byte counts.
INSTANTIATE_TEST_SUITE_P(
    Progress, DuplicatesPhase,
    ::testing::Values(
        PhaseCase{"Collecting", {Phase::collecting, 12345, 0, 0, 0, 0}, true, 0,
                  localizedFormat(QStringLiteral("dup.phase.collecting"), {qint64(12345)})},
        PhaseCase{"QuickHalfway", {Phase::quickHash, 40, 10, 20, 0, 0}, false, 0.2,
                  localizedFormat(QStringLiteral("dup.phase.quick"), {qint64(10), qint64(20)})},
        PhaseCase{"QuickWithNothingToRead", {Phase::quickHash, 0, 0, 0, 0, 0}, false, 0.1,
                  localizedFormat(QStringLiteral("dup.phase.quick"), {qint64(0), qint64(0)})},
        PhaseCase{"FullQuarter", {Phase::fullHash, 40, 3, 8, 2'000'000, 8'000'000}, false, 0.475,
                  localizedFormat(QStringLiteral("dup.phase.full"), {formatBytes(2'000'000), formatBytes(8'000'000)})},
        PhaseCase{"FullPastTheEndIsHeldAtOne", {Phase::fullHash, 4, 4, 4, 9'000'000, 8'000'000}, false, 1.0,
                  localizedFormat(QStringLiteral("dup.phase.full"), {formatBytes(9'000'000), formatBytes(8'000'000)})},
        PhaseCase{"Done", {Phase::done, 4, 4, 4, 8'000'000, 8'000'000}, false, 1.0,
                  localizedFormat(QStringLiteral("dup.phase.full"), {formatBytes(8'000'000), formatBytes(8'000'000)})}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- choosing ----

TEST_F(DuplicatesModelTest, TheRemovableMapComesFromThePolicyAndCoversKeepers)
{
    // The answer has three values: true, false for a view-only copy, and nullopt when the group
    // does not hold that file. Keepers have an answer as well, because another copy may be made
    // the keeper later.
    scanWith(sample());
    EXPECT_EQ(model->removable("a", home() / "Documents/a.pdf"), true) << "a keeper may still be removable";
    EXPECT_EQ(model->removable("a", home() / "Downloads/a.pdf"), true);
    EXPECT_EQ(model->removable("a", home() / "Projects/a.pdf"), false) << "outside the user folders";
    EXPECT_EQ(model->removable("a", home() / "Pictures/b.jpg"), std::nullopt) << "another group's file";
    EXPECT_EQ(model->removable("zzz", home() / "Downloads/a.pdf"), std::nullopt);
    // One copy per group is not counted as waste: "b" wastes 1 * 5 MB and "a" wastes 2 * 2 MB, 9
    // MB in all over three duplicates. The view-only Projects copy counts although it cannot be
    // chosen.
    EXPECT_EQ(model->wastedBytes(), 5'000'000 + 2 * 2'000'000);
    EXPECT_EQ(model->duplicateCount(), 3);
}

// The map of a large result is worked out in parts; each file's answer lands at its own place.
TEST_F(DuplicatesModelTest, ALargeResultsMapAnswersFileByFileAsThePolicyDoes)
{
    std::vector<DuplicateGroup> groups;
    for (int g = 0; g < 2600; ++g) {
        std::vector<fs::path> urls;
        // Groups have 2, 3 or 4 files, and the Projects file sits at a different place in each
        // kind: first when g % 3 is 0, third when it is 1, second when it is 2. An answer stored
        // in the wrong group or slot therefore tends to disagree with the policy.
        for (int i = 0; i < 2 + g % 3; ++i)
            urls.push_back(home() / ((g + i) % 3 == 0 ? "Projects" : "Documents")
                           / ("f" + std::to_string(g) + "-" + std::to_string(i)));
        // The groups can share one id because the flags are matched to them by position, not by
        // id.
        groups.push_back(groupOf("g", 10, urls));
    }
    const SafetyGuard& policy = fake.services->safety;
    // Calls the calculation directly, without a scan. The outer index is the group and the inner
    // one the file, both in the order of the input.
    const std::vector<std::vector<bool>> flags = DuplicatesViewModel::removableFlags(groups, policy);
    ASSERT_EQ(flags.size(), groups.size());
    std::size_t removable = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ASSERT_EQ(flags[g].size(), groups[g].files.size());
        for (std::size_t i = 0; i < flags[g].size(); ++i) {
            // A refusal converts to true when the policy forbids the removal, so a removable file
            // is one without a refusal.
            EXPECT_EQ(flags[g][i], !policy.refusal(groups[g].files[i].url, RemovalScope::userFiles))
                << groups[g].files[i].url;
            removable += flags[g][i];
        }
    }
    EXPECT_GT(removable, 0u);
    EXPECT_LT(removable, 2600u * 3u);
}

struct ToggleCase {
    const char* name;
    const char* group;
    const char* file;   // below the home folder
    bool selects;
};

class DuplicatesToggle : public DuplicatesModelTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(DuplicatesToggle, OnlyRemovableCopiesThatAreNotKeptCanBeChosen)
{
    const ToggleCase& c = GetParam();
    scanWith(sample());
    // Attached after the scan, so signals raised by the scan itself are not counted.
    QSignalSpy changed(model.get(), &DuplicatesViewModel::selectionChanged);
    const fs::path url = home() / c.file;
    model->toggleSelection(url, QString::fromUtf8(c.group));
    EXPECT_EQ(model->isSelected(QString::fromUtf8(c.group), url), c.selects);
    EXPECT_EQ(model->selection().size(), c.selects ? 1u : 0u);
    // A refused toggle is silent: neither the choice nor the signal count moves.
    EXPECT_EQ(changed.count(), c.selects ? 1 : 0);
    if (c.selects) {
        model->toggleSelection(url, QString::fromUtf8(c.group));
        EXPECT_TRUE(model->selection().empty()) << "a second toggle unchooses";
    }
}

// Each refusal has its own cause. Downloads/b.jpg could be chosen under "b" but is named here
// under "a", so a toggle must match both the group and the file. Downloads/a.pdf is removable, yet
// the sample has no group "c".
INSTANTIATE_TEST_SUITE_P(Choice, DuplicatesToggle,
                         ::testing::Values(ToggleCase{"ACopy", "a", "Downloads/a.pdf", true},
                                           ToggleCase{"TheKeeper", "a", "Documents/a.pdf", false},
                                           ToggleCase{"AViewOnlyCopy", "a", "Projects/a.pdf", false},
                                           ToggleCase{"AFileOfAnotherGroup", "a", "Downloads/b.jpg", false},
                                           ToggleCase{"AnUnknownGroup", "c", "Downloads/a.pdf", false},
                                           ToggleCase{"AFileNeverFound", "a", "Music/a.pdf", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicatesModelTest, AChosenCopyMadeTheKeeperLeavesTheChoice)
{
    scanWith(sample());
    const fs::path documents = home() / "Documents/a.pdf";
    const fs::path downloads = home() / "Downloads/a.pdf";
    model->toggleSelection(downloads, "a");
    ASSERT_TRUE(model->isSelected("a", downloads));

    QSignalSpy keepers(model.get(), &DuplicatesViewModel::keepersChanged);
    model->setKeeper(downloads, "a");
    EXPECT_EQ(keepers.count(), 1);
    const DuplicateGroup& a = *model->group("a");
    EXPECT_EQ(model->keeper(a), downloads);
    EXPECT_FALSE(model->isSelected("a", downloads));
    EXPECT_FALSE(model->isSelected("a", documents)) << "the former keeper is not chosen for it";
    // The keeper moves to the front and the others stay in the finder's order, so Documents comes
    // second and Projects last.
    const std::vector<DuplicateFile> ordered = model->orderedFiles(a);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].url, downloads);
    EXPECT_EQ(ordered[1].url, documents);
    EXPECT_EQ(ordered[2].url, home() / "Projects/a.pdf");

    // The former keeper can be chosen now; the new one cannot.
    model->toggleSelection(documents, "a");
    model->toggleSelection(downloads, "a");
    EXPECT_EQ(model->selection(), (std::set<fs::path>{documents}));

    // A view-only copy may be kept.
    model->setKeeper(home() / "Projects/a.pdf", "a");
    EXPECT_EQ(model->orderedFiles(a).front().url, home() / "Projects/a.pdf");
}

TEST_F(DuplicatesModelTest, SelectDuplicatesReplacesTheChoiceAcrossEveryGroupListedOrNot)
{
    std::vector<DuplicateGroup> groups = sample();
    // With the two sample groups this makes 72, twelve more than the 60 listed at first, so the
    // last ones are present but not visible.
    for (int i = 0; i < 70; ++i) {
        const std::string name = "c" + std::to_string(i);
        groups.push_back(groupOf(name.c_str(), 1'000'000,
                                 {home() / "Music" / name, home() / "Downloads" / name}));
    }
    scanWith(groups);
    ASSERT_EQ(model->visibleGroupCount(), 60);
    model->setKeeper(home() / "Downloads/b.jpg", "b");
    model->toggleSelection(home() / "Downloads/a.pdf", "a");

    model->selectDuplicates();
    const std::set<fs::path> chosen = model->selection();
    // One from "b", one from "a", whose three copies include a keeper and a view-only file, and
    // one from each of the 70 added groups, where the Music copy is kept.
    EXPECT_EQ(chosen.size(), 1u + 1u + 70u);
    EXPECT_TRUE(chosen.count(home() / "Pictures/b.jpg")) << "the old keeper, once another copy is kept";
    EXPECT_FALSE(chosen.count(home() / "Downloads/b.jpg"));
    EXPECT_TRUE(chosen.count(home() / "Downloads/a.pdf"));
    EXPECT_FALSE(chosen.count(home() / "Documents/a.pdf"));
    EXPECT_FALSE(chosen.count(home() / "Projects/a.pdf")) << "view-only";
    EXPECT_TRUE(chosen.count(home() / "Downloads/c69")) << "a group beyond the listed ones";
    EXPECT_EQ(model->selectedBytes(), 5'000'000 + 2'000'000 + 70 * 1'000'000);

    // The selection is a set sorted by path, which would put Downloads/a.pdf before
    // Pictures/b.jpg. The file list follows the groups instead, so "b" comes first.
    const std::vector<DuplicateFile> files = model->selectedFiles();
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[0].url, home() / "Pictures/b.jpg") << "group order, then file order";
    EXPECT_EQ(files[1].url, home() / "Downloads/a.pdf");

    model->clearSelection();
    EXPECT_TRUE(model->selection().empty());
}

TEST_F(DuplicatesModelTest, ShowMoreAddsAPageAndANewScanStartsOver)
{
    scanWith(sample());
    model->showMore();
    model->showMore();
    // One page of 60 and two more. The count is not limited by the number of groups, of which
    // there are two here.
    EXPECT_EQ(model->visibleGroupCount(), 180);
    model->setKeeper(home() / "Downloads/b.jpg", "b");
    model->selectDuplicates();
    model->startScan();
    EXPECT_EQ(model->visibleGroupCount(), 60);
    EXPECT_TRUE(model->groups().empty());
    EXPECT_TRUE(model->selection().empty());
    answer(sample());
    // The Downloads copy was made the keeper before the rescan. The same group id comes back, but
    // the earlier decision does not.
    EXPECT_EQ(model->keeper(*model->group("b")), home() / "Pictures/b.jpg") << "keepers start over";
}

// ---- reviewing and trashing ----

TEST_F(DuplicatesModelTest, AReviewNeedsAChoiceAndNoScan)
{
    scanWith(sample());
    model->requestReview();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pending().empty());

    model->selectDuplicates();
    model->startScan();
    model->requestReview();
    EXPECT_FALSE(model->showConfirm()) << "while scanning";
    answer(sample());

    model->selectDuplicates();
    model->requestReview();
    ASSERT_TRUE(model->showConfirm());
    // Downloads/b.jpg and Downloads/a.pdf; the keepers and the view-only Projects copy are left
    // out.
    EXPECT_EQ(model->pending().size(), 2u);
    EXPECT_EQ(model->pendingItems().size(), 2u);

    model->cancelReview();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pending().empty());
    EXPECT_EQ(model->selection().size(), 2u) << "the choice stays";
    // Opening and cancelling a review asks nothing of the finder; the request goes out with
    // moveToTrash().
    EXPECT_TRUE(finder->trashes.empty());
}

struct PruneCase {
    const char* name;
    std::vector<const char*> chosen;   // below the home folder
    std::vector<const char*> failing;
    // Listed in the order the model must show them, as the test compares position by position.
    std::vector<std::pair<const char*, std::size_t>> groupsLeft;   // id, files left
    std::vector<const char*> stillChosen;
};

class DuplicatesPrune : public DuplicatesModelTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(DuplicatesPrune, TrashedCopiesLeaveTheirGroups)
{
    const PruneCase& c = GetParam();
    scanWith(sample());
    // toggleSelection() needs the group's id as well as the path, while a case names just the
    // file. Each path is in one group of the sample, so the lookup is unambiguous.
    std::map<fs::path, QString> groupOfFile;
    for (const DuplicateGroup& group : model->groups())
        for (const DuplicateFile& file : group.files)
            groupOfFile[file.url] = group.id;
    for (const char* file : c.chosen)
        model->toggleSelection(home() / file, groupOfFile[home() / file]);
    model->requestReview();
    model->moveToTrash();
    // The finder has not answered yet: the cleaning state begins and the confirmation closes
    // within moveToTrash() itself.
    EXPECT_TRUE(model->isCleaning());
    EXPECT_FALSE(model->showConfirm());
    model->startScan();
    EXPECT_TRUE(model->hasScanned());
    EXPECT_EQ(finder->scans.size(), 1u) << "no scan while trashing";

    ASSERT_EQ(finder->trashes.size(), 1u);
    const DeferredFinder::TrashCall& call = finder->trashes[0];
    EXPECT_EQ(call.chosen.size(), c.chosen.size());
    // All groups are handed over, including those without a chosen file, and none has been pruned
    // yet.
    EXPECT_EQ(call.groups, sample()) << "the groups as they are now";
    std::set<fs::path> failing;
    for (const char* file : c.failing)
        failing.insert(home() / file);
    // outcomeFor() counts each chosen file as removed unless it is in `failing`. The model learns
    // of it when settle() lets the reply be delivered.
    call.reply.resolve(DeferredFinder::outcomeFor(call, failing));
    settle();

    EXPECT_FALSE(model->isCleaning());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->failures.size(), c.failing.size());
    EXPECT_TRUE(model->pending().empty());
    ASSERT_EQ(model->groups().size(), c.groupsLeft.size());
    for (std::size_t i = 0; i < c.groupsLeft.size(); ++i) {
        EXPECT_EQ(model->groups()[i].id, QString::fromUtf8(c.groupsLeft[i].first));
        EXPECT_EQ(model->groups()[i].files.size(), c.groupsLeft[i].second);
    }
    std::set<fs::path> stillChosen;
    for (const char* file : c.stillChosen)
        stillChosen.insert(home() / file);
    EXPECT_EQ(model->selection(), stillChosen);
}

// A group needs two files to remain a group. "b" has two, so trashing one removes the whole group,
// while "a" goes from three to two and stays. A file that failed was not moved, so it remains in
// its group and stays chosen for another attempt.
INSTANTIATE_TEST_SUITE_P(
    Trash, DuplicatesPrune,
    ::testing::Values(
        PruneCase{"ATwoFileGroupGoesWithItsSurvivorUnchosen", {"Downloads/b.jpg"}, {}, {{"a", 3}}, {}},
        PruneCase{"AThreeFileGroupKeepsTheRest", {"Downloads/a.pdf"}, {}, {{"b", 2}, {"a", 2}}, {}},
        PruneCase{"AFailureStaysListedAndChosen",
                  {"Downloads/b.jpg", "Downloads/a.pdf"},
                  {"Downloads/a.pdf"},
                  {{"a", 3}},
                  {"Downloads/a.pdf"}},
        PruneCase{"EverythingFailed", {"Downloads/b.jpg"}, {"Downloads/b.jpg"}, {{"b", 2}, {"a", 3}}, {"Downloads/b.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicatesModelTest, AGroupLeftAfterPruningKeepsItsIdSizeAndOrder)
{
    scanWith(sample());
    // With the view-only Projects copy as the keeper, Documents/a.pdf, the default keeper, becomes
    // a copy that can be chosen.
    model->setKeeper(home() / "Projects/a.pdf", "a");
    model->toggleSelection(home() / "Documents/a.pdf", "a");
    model->requestReview();
    model->moveToTrash();
    finder->trashes[0].reply.resolve(DeferredFinder::outcomeFor(finder->trashes[0]));
    settle();
    const DuplicateGroup* a = model->group("a");
    ASSERT_NE(a, nullptr);
    // The size is that of one copy, so it does not shrink when a copy leaves.
    EXPECT_EQ(a->size, 2'000'000);
    ASSERT_EQ(a->files.size(), 2u);
    // Keeping a file does not move it within `files`, so Downloads is first now that Documents is
    // gone; orderedFiles() is what puts the keeper in front.
    EXPECT_EQ(a->files[0].url, home() / "Downloads/a.pdf");
    EXPECT_EQ(model->keeper(*a), home() / "Projects/a.pdf") << "keepers are kept";
    // The file moved from the second place to the first, and its removability has to move with it.
    EXPECT_EQ(model->removable("a", home() / "Downloads/a.pdf"), true) << "and removability";
}

// ---- scans overtaken, stopped or outlived ----

TEST_F(DuplicatesModelTest, ASecondScanDropsTheFirst)
{
    model->startScan();
    model->startScan();
    ASSERT_EQ(finder->scans.size(), 2u);
    EXPECT_TRUE(finder->scans[0].cancel->isCancelled());
    EXPECT_FALSE(finder->scans[1].cancel->isCancelled());

    // The first one's late words change nothing.
    std::thread([&] { finder->scans[0].progress({Phase::quickHash, 9, 9, 9, 0, 0}); }).join();
    // Groups, truncation and cancellation are all set in this late result, so whichever of them
    // leaked into the model would show in the checks below.
    finder->scans[0].reply.resolve(DuplicateScanResult{sample(), 5, true, true});
    settle();
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(model->scanProgress(), DuplicateScanProgress{});
    EXPECT_TRUE(model->groups().empty());

    // Progress arrives from another thread. The join makes sure it has been sent, and settle()
    // then lets it be delivered on the test's thread.
    std::thread([&] { finder->scans[1].progress({Phase::fullHash, 4, 1, 4, 10, 40}); }).join();
    settle();
    EXPECT_EQ(model->scanProgress(), (DuplicateScanProgress{Phase::fullHash, 4, 1, 4, 10, 40}));
    answer({sample()[0]});
    EXPECT_EQ(model->groups().size(), 1u);
    EXPECT_FALSE(model->truncated());
    EXPECT_FALSE(model->wasCancelled());
}

TEST_F(DuplicatesModelTest, StopThenALateResult)
{
    model->startScan();
    // Moves the clock between start and stop, so finishedAt() can match only if it was read at the
    // stop.
    clock = clock.addSecs(42);
    model->cancelScan();
    EXPECT_TRUE(finder->scans[0].cancel->isCancelled());
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->wasCancelled());
    EXPECT_EQ(model->finishedAt(), clock);

    std::thread([&] { finder->scans[0].progress({Phase::quickHash, 9, 9, 9, 0, 0}); }).join();
    // This result says it was not cancelled, so applying it would also turn wasCancelled() back to
    // false.
    finder->scans[0].reply.resolve(DuplicateScanResult{sample(), 5, true, false});
    settle();
    QTest::qWait(20);   // a removability worker, were one started, has had its chance
    settle();
    EXPECT_TRUE(model->groups().empty());
    EXPECT_FALSE(model->truncated());
    EXPECT_TRUE(model->wasCancelled());
    EXPECT_EQ(model->scanProgress(), DuplicateScanProgress{});
}

TEST_F(DuplicatesModelTest, ATruncatedResultSaysSo)
{
    model->startScan();
    answer(sample(), true);
    EXPECT_TRUE(model->truncated());
    EXPECT_EQ(model->finishedAt(), clock);
    // Still shown after the next scan starts, until its own result says otherwise.
    model->startScan();
    EXPECT_TRUE(model->truncated());
    answer(sample());
    EXPECT_FALSE(model->truncated());
}

TEST_F(DuplicatesModelTest, DestroyedMidScanTripsTheTokenAndReceivesNothing)
{
    model->startScan();
    ASSERT_EQ(finder->scans.size(), 1u);
    // A copy of the call, so its token, progress callback and reply can be used on their own once
    // the model is gone.
    const DeferredFinder::ScanCall call = finder->scans[0];
    model.reset();
    EXPECT_TRUE(call.cancel->isCancelled());
    // The worker may still report after the model's destruction, so the callback must not touch
    // the model directly.
    std::thread([&] { call.progress({Phase::collecting, 3, 0, 0, 0, 0}); }).join();
    call.reply.resolve(DuplicateScanResult{sample(), 5, false, true});
    settle();   // nothing left to deliver to; nothing crashes
}

TEST_F(DuplicatesModelTest, DestroyedAfterConfirmingTheMoveIsAlreadyQueued)
{
    scanWith(sample());
    model->selectDuplicates();
    model->requestReview();
    model->moveToTrash();
    // The request reaches the finder inside moveToTrash(), before the event loop runs again, so
    // destroying the model afterwards cannot withdraw it.
    ASSERT_EQ(finder->trashes.size(), 1u);
    EXPECT_EQ(finder->trashes[0].chosen.size(), 2u);
    model.reset();
    finder->trashes[0].reply.resolve(DeferredFinder::outcomeFor(finder->trashes[0]));
    settle();   // the pruning is dropped with the model
}

} // namespace
} // namespace duplicatesviewmodeltest
