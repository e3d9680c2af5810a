// The storage screen and its system-data section in each of their states, over fixed fake
// services: the first scan under way, the results, the review of a category, the Trash's
// confirm sheet (always permanent), a stopped first scan, the Downloads warning; the section
// idle, analysing, with a partial report, stopped, and after a clean with failures.
#include "common/PermissionManager.h"
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "platform/RunningApplications.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/storage/StorageCleanerView.h"
#include "screens/storage/SystemDataSection.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/Scanning.h"
#include "services/SystemDataAnalyzing.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/RevealService.h"

#include <QPromise>

#include <cerrno>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace storagepages {
namespace {

// The root of the sample paths, also handed to the services and the permission probe so that they
// agree. Paths joined to it must be relative, as joining an absolute one would discard the home.
const fs::path kHome = "/home/sam";

// The category is given here and again to resultOf(), and nothing checks that the two match, so
// pass the same one to both.
CleanableItem found(const char* path, qint64 size, SafetyLevel safety, bool selected, CleanCategoryID category)
{
    CleanableItem item;
    item.url = kHome / path;
    // The last path component serves as the name: ".cache/pip" is shown as "pip".
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.safety = safety;
    item.isDirectory = true;
    item.isSelected = selected;
    item.categoryID = category;
    return item;
}

CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(id);
    result.items = std::move(items);
    result.isExpanded = true;
    return result;
}

// Shared by the results, the review sheet and the confirm sheet, so the three pictures show the
// same Trash: 1,820,000,000 + 640,000,000 + 12,000 = 2,460,012,000 bytes.
std::vector<CleanableItem> trashItems()
{
    return {found(".local/share/Trash/files/holiday-photos", 1'820'000'000, SafetyLevel::caution, true,
                  CleanCategoryID::trash),
            found(".local/share/Trash/files/old-project.tar.gz", 640'000'000, SafetyLevel::caution, true,
                  CleanCategoryID::trash),
            found(".local/share/Trash/files/notes.txt", 12'000, SafetyLevel::caution, true, CleanCategoryID::trash)};
}

std::vector<CategoryScanResult> sampleResults()
{
    using ID = CleanCategoryID;
    // The three caches add up to 1,920,500,000 bytes, the figure the "caches" group of
    // sampleReport() states by hand. Change a size here and that list and total need the same
    // change.
    return {resultOf(ID::userCache, {found(".cache/thumbnails", 412'000'000, SafetyLevel::safe, true, ID::userCache),
                                     found(".cache/pip", 268'500'000, SafetyLevel::safe, true, ID::userCache),
                                     found(".cache/spotify", 1'240'000'000, SafetyLevel::safe, true, ID::userCache)}),
            resultOf(ID::userLogs,
                     {found(".local/share/xorg/Xorg.0.log", 2'400'000, SafetyLevel::safe, true, ID::userLogs)}),
            resultOf(ID::trash, trashItems()),
            resultOf(ID::downloadsLargeFiles,
                     {found("Downloads/debian-12.5.0-amd64-DVD-1.iso", 3'994'000'000, SafetyLevel::caution, false,
                            ID::downloadsLargeFiles)})};
}

// A future that never finishes, for work caught in the middle.
template <typename T>
QFuture<T> never()
{
    // The promises are kept for the life of the process, one more for each call. Destroying an
    // unfinished QPromise cancels and finishes its future, which would end the work that the
    // picture shows as under way.
    static std::vector<std::shared_ptr<QPromise<T>>> held;
    held.push_back(std::make_shared<QPromise<T>>());
    // Marks the future as started, so that a watcher sees it running and not merely pending.
    held.back()->start();
    return held.back()->future();
}

// Answers at once or not at all. The category list and the cancellation token are ignored, so
// cancelling does not finish the future, and the stopped picture depends on what the view model
// does by itself.
class SampleScanner final : public Scanning {
public:
    explicit SampleScanner(bool finishes) : m_finishes(finishes) {}
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID>, CancellationTokenPtr,
                                                  Progress progress) override
    {
        // The future is finished before scan() returns, yet a watcher still hears of it through
        // the event loop, which is why the pages settle events after starting work.
        if (m_finishes)
            return QtFuture::makeReadyFuture(sampleResults());
        // The callback may be empty, and calling an empty std::function throws. Progress is
        // reported before the future is handed back, so the caller must be ready for it while
        // still inside scan().
        if (progress)
            progress(ScanProgress{0.5, QStringLiteral("Scanning Trash…"), std::nullopt});
        return never<std::vector<CategoryScanResult>>();
    }

private:
    bool m_finishes;
};

// The size is taken as given and not summed from the items, so groups without items can still show
// one, such as "containers" with 5,600,000,000 bytes.
SystemDataGroup group(const char* id, const char* titleKey, const char* root, qint64 size,
                      std::optional<CleanCategoryID> category, std::vector<CleanableItem> items = {},
                      bool partial = false)
{
    SystemDataGroup made;
    made.id = QString::fromUtf8(id);
    made.titleKey = QString::fromUtf8(titleKey);
    // An empty root means the home folder itself. Joining an empty path instead would leave a
    // trailing separator on it.
    made.root = *root ? kHome / root : kHome;
    made.sizeBytes = size;
    made.categoryID = category;
    made.items = std::move(items);
    made.isPartial = partial;
    return made;
}

// The partial flag reaches two groups, "support" and "hidden"; the others stay complete. The
// "caches" group has to stay first and keep its "spotify" entry, because the outcome picture
// reviews the front group and makes that item fail. Its items start unselected, unlike those in
// sampleResults().
SystemDataReport sampleReport(bool partial)
{
    using ID = CleanCategoryID;
    return SystemDataReport{{
        group("caches", "cat.userCache.title", ".cache", 1'920'500'000, ID::userCache,
              {found(".cache/spotify", 1'240'000'000, SafetyLevel::safe, false, ID::userCache),
               found(".cache/thumbnails", 412'000'000, SafetyLevel::safe, false, ID::userCache),
               found(".cache/pip", 268'500'000, SafetyLevel::safe, false, ID::userCache)}),
        group("logs", "cat.userLogs.title", ".local/share/xorg", 2'400'000, ID::userLogs,
              {found(".local/share/xorg/Xorg.0.log", 2'400'000, SafetyLevel::safe, false, ID::userLogs)}),
        group("gradle", "cat.gradleCache.title", ".gradle/caches", 0, ID::gradleCache),
        group("support", "sd.supportConfig", ".config", 845'000'000, std::nullopt, {}, partial),
        group("supportData", "sd.supportData",
              ".local/share/an/unusually/deep/folder/that/must/be/elided/in/the/middle/of/its/path", 3'210'000'000,
              std::nullopt),
        group("containers", "sd.containers", ".var/app", 5'600'000'000, std::nullopt),
        group("hidden", "sd.hidden", "", 2'130'000'000, std::nullopt, {}, partial),
    }};
}

// By default the analysis finishes with a complete report. When finishes is false no report is
// delivered, so partial then has no effect.
struct SectionSample {
    bool finishes = true;
    bool partial = false;
};

// The counterpart of SampleScanner for the section: a ready report, or one progress step followed
// by a future that stays open.
class SampleSystemData final : public SystemDataAnalyzing {
public:
    explicit SampleSystemData(SectionSample sample) : m_sample(sample) {}
    QFuture<std::optional<SystemDataReport>> analyze(CancellationTokenPtr, Progress progress) override
    {
        // The optional is spelled out because makeReadyFuture() takes its result type from the
        // argument, and the interface promises an optional report.
        if (m_sample.finishes)
            return QtFuture::makeReadyFuture(std::optional<SystemDataReport>(sampleReport(m_sample.partial)));
        if (progress)
            progress(ScanProgress{0.45, QStringLiteral("App settings"), QStringLiteral("/home/sam/.config")});
        return never<std::optional<SystemDataReport>>();
    }

private:
    SectionSample m_sample;
};

// One container per picture, kept for the process (pages are built several times).
AppServices& servicesFor(bool scanFinishes, SectionSample section = {})
{
    CleanerService::Facilities facilities;
    facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
    // The lambda borrows scanFinishes and section by reference, so it has to be run before
    // servicesFor() returns and must not be stored.
    return gallery::sampleServices(
        kHome,
        [&](AppServices::Parts& parts) {
            parts.scanner = std::make_shared<SampleScanner>(scanFinishes);
            parts.systemData = std::make_shared<SampleSystemData>(section);
        },
        std::move(facilities));
}

// The window's probe, listing the sample Downloads folder with the answer given.
PermissionManager& permissions(bool denied)
{
    // The probe answers with an errno value, 0 meaning that the folder could be listed. Both
    // managers are static because a reference is returned and the views using it outlive this
    // call.
    static PermissionManager granted(kHome, [](const fs::path&) { return 0; });
    static PermissionManager refused(kHome, [](const fs::path&) { return EACCES; });
    return denied ? refused : granted;
}

enum class Screen { firstScan, results, stopped, downloadsDenied };

StorageCleanerView* screen(Screen state)
{
    // The denied picture needs a finished scan as well, since its warning is shown along with
    // results. The first-scan and stopped pictures get the scanner that stays open.
    AppServices& services = servicesFor(state == Screen::results || state == Screen::downloadsDenied);
    auto* view = new StorageCleanerView(std::make_unique<StorageCleanerViewModel>(&services),
                                        permissions(state == Screen::downloadsDenied));
    view->model().scan();
    gallery::settleEvents();
    // Cancelling comes after the events have settled, so that it meets a scan that is already
    // under way and has reported its progress.
    if (state == Screen::stopped)
        view->model().cancelScan();
    return view;
}

// A sheet shown inside the gallery's frame instead of as a window of its own.
template <typename Sheet>
Sheet* embedded(Sheet* sheet)
{
    // Replaces the window flags a sheet sets for itself, so that it behaves as an ordinary child
    // once it has a parent. The same pointer comes back with its own type, which lets the call
    // wrap a new expression.
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

struct NoReveal : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};
// Lives at namespace scope so that it outlasts the sheet it is passed to.
NoReveal noReveal;

QWidget* reviewSheet()
{
    // The result is on the heap so that it lives as long as the sheet built from it. destroyed is
    // emitted from the QObject destructor, after the sheet's own destructor has run, so the result
    // is still there during that teardown.
    auto* result = new CategoryScanResult(resultOf(CleanCategoryID::trash, trashItems()));
    auto* sheet = embedded(new CategoryReviewSheet(*result, [] {}, [] {}, noReveal));
    QObject::connect(sheet, &QObject::destroyed, [result] { delete result; });
    return sheet;
}

// The confirm sheet as the screen opens it over the whole Trash: permanent, no choice.
QWidget* trashConfirm()
{
    // Both callbacks are empty, so neither of them can start a removal.
    return embedded(new ConfirmCleanSheet(trashItems(), RemovalMode::permanentDelete, true, true, [] {}, [] {}));
}

enum class Section { idle, analysing, partial, stopped, outcome };

// Each state goes a step further along one path: build, analyse, then cancel, or review and clean.
// The idle state stops after the first step.
SystemDataSection* section(Section state)
{
    SectionSample sample;
    sample.finishes = state != Section::analysing && state != Section::stopped;
    sample.partial = state == Section::partial;
    AppServices& services = servicesFor(true, sample);
    auto model = std::make_unique<SystemDataViewModel>(&services);
    // Taken before the model is moved into the widget. The pointer stays good for as long as the
    // widget keeps the model.
    SystemDataViewModel* vm = model.get();
    if (state == Section::outcome) {
        // Stands in for the cleaning engine and touches no files; it has to be set before
        // performClean(). Of the three caches "spotify" fails, so the outcome counts 2 removed and
        // 412,000,000 + 268,500,000 = 680,500,000 bytes processed, with one failure.
        vm->setEngine([](const RemovalBatch& batch) {
            CleanOutcome outcome;
            for (const CleanableItem& item : batch.items) {
                if (item.url.filename() == "spotify") {
                    outcome.failures.push_back(
                        CleanFailure{QUuid::createUuid(), item.url, CleanerService::failureReason(platform::RemovalError{EACCES})});
                    continue;
                }
                ++outcome.removedCount;
                outcome.processedBytes += item.sizeBytes;
            }
            return QtFuture::makeReadyFuture(outcome);
        });
    }
    auto* widget = new SystemDataSection(std::move(model), *services.settings, [] {});
    if (state == Section::idle)
        return widget;
    // The report must have arrived before the steps below, which dereference it; settling the
    // events sees to that.
    vm->analyze(false);
    gallery::settleEvents();
    if (state == Section::stopped)
        vm->cancelAnalysis();
    if (state == Section::outcome) {
        vm->review(vm->report()->groups.front());
        // A copy of its own, so the loop does not depend on the model's items while
        // setItemSelected() changes them.
        const std::optional<CategoryScanResult> reviewed = vm->reviewedResult();
        for (const CleanableItem& item : reviewed->items)
            vm->setItemSelected(item.id, true);
        // The order matters: the items start unselected, so they are ticked first, then confirmed,
        // and the clean acts on what was confirmed. The last settling lets its outcome reach the
        // widget.
        vm->confirmReviewed();
        vm->performClean();
        gallery::settleEvents();
    }
    return widget;
}

// The lambdas turn builders that take a state into the form without arguments that a page needs.
// Each call builds a new widget, with services chosen for that state.
const bool registered = registerGalleryPages({
    {QStringLiteral("storage-first-scan"), [] { return screen(Screen::firstScan); }, 900, 1000},
    {QStringLiteral("storage-results"), [] { return screen(Screen::results); }, 900, 1000},
    {QStringLiteral("storage-stopped"), [] { return screen(Screen::stopped); }, 900, 1000},
    {QStringLiteral("storage-downloads-denied"), [] { return screen(Screen::downloadsDenied); }, 900, 1100},
    {QStringLiteral("storage-review"), [] { return reviewSheet(); }},
    {QStringLiteral("storage-trash-confirm"), [] { return trashConfirm(); }},
    {QStringLiteral("storage-section-idle"), [] { return section(Section::idle); }, 820},
    {QStringLiteral("storage-section-analysing"), [] { return section(Section::analysing); }, 820},
    {QStringLiteral("storage-section-partial"), [] { return section(Section::partial); }, 820},
    {QStringLiteral("storage-section-stopped"), [] { return section(Section::stopped); }, 820},
    {QStringLiteral("storage-section-outcome"), [] { return section(Section::outcome); }, 820},
});

} // namespace
} // namespace storagepages
