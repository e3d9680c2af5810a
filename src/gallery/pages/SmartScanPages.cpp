// The smart-scan screen in each of its states, over fixed fake services: the introduction, a
// scan under way, the findings (with a running browser's rows dimmed), nothing found, a stopped
// scan, the confirm sheet over the chosen entries, and the outcome of a clean with failures.
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "platform/RunningApplications.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/smartscan/SmartScanView.h"
#include "services/AppServices.h"
#include "services/BrowserCleaning.h"
#include "services/CleanerService.h"
#include "services/DeveloperCleaning.h"
#include "services/LargeFileScanning.h"
#include "services/Scanning.h"
#include "ui/ConfirmCleanSheet.h"

#include <QPromise>

#include <cerrno>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace smartscanpages {
namespace {

const fs::path kHome = "/home/sam";

CleanableItem found(const char* path, const char* name, qint64 size, SafetyLevel safety)
{
    CleanableItem item;
    // Paths must be relative: ".cache/pip" becomes "/home/sam/.cache/pip", whereas an absolute
    // path would replace `kHome` instead of being joined to it.
    item.url = kHome / path;
    item.displayName = QString::fromUtf8(name);
    item.sizeBytes = size;
    item.safety = safety;
    item.isDirectory = true;
    return item;
}

CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(id);
    result.items = std::move(items);
    return result;
}

// A future that never finishes, for a scan caught in the middle.
template <typename T>
QFuture<T> never()
{
    // Destroying an unfinished QPromise cancels and finishes its future, so the promises are kept
    // here for the life of the process. There is one list for each `T`, and it grows with every
    // call.
    static std::vector<std::shared_ptr<QPromise<T>>> held;
    held.push_back(std::make_shared<QPromise<T>>());
    // Started but never finished, so watchers see a running operation with no result.
    held.back()->start();
    return held.back()->future();
}

// Switches read by the fakes at the time of each call. With both left false, every service reports
// its full set of findings.
struct Sample {
    bool empty = false;
    bool stopAtDevelopers = false;
};

// Answers at once and ignores the requested categories, the cancellation token and the progress
// callback. The full set holds four items in two categories, 1,922.9 MB together, with one marked
// `caution` so that both safety levels appear.
class SampleScanner final : public Scanning {
public:
    explicit SampleScanner(const Sample& sample) : m_sample(sample) {}
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID>, CancellationTokenPtr, Progress) override
    {
        if (m_sample.empty)
            return QtFuture::makeReadyFuture(std::vector<CategoryScanResult>{});
        return QtFuture::makeReadyFuture(std::vector<CategoryScanResult>{
            resultOf(CleanCategoryID::userCache,
                     {found(".cache/thumbnails", "thumbnails", 412'000'000, SafetyLevel::safe),
                      found(".cache/pip", "pip", 268'500'000, SafetyLevel::safe),
                      found(".cache/spotify", "spotify", 1'240'000'000, SafetyLevel::caution)}),
            resultOf(CleanCategoryID::userLogs,
                     {found(".local/share/xorg/Xorg.0.log", "Xorg.0.log", 2'400'000, SafetyLevel::safe)})});
    }

private:
    // A reference, not a copy: the sample must outlive the service, and therefore the container
    // holding it.
    const Sample& m_sample;
};

// The one fake that can stall. `stopAtDevelopers` is tested before `empty`, so a sample with both
// set would hang rather than report nothing.
class SampleDeveloper final : public DeveloperCleaning {
public:
    explicit SampleDeveloper(const Sample& sample) : m_sample(sample) {}
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID>, CancellationTokenPtr, Progress) override
    {
        // The token is not watched, so even a cancelled scan gets no answer from this future;
        // whoever stops the scan must not wait for it to finish.
        if (m_sample.stopAtDevelopers)
            return never<std::vector<CategoryScanResult>>();
        if (m_sample.empty)
            return QtFuture::makeReadyFuture(std::vector<CategoryScanResult>{});
        return QtFuture::makeReadyFuture(std::vector<CategoryScanResult>{resultOf(
            CleanCategoryID::gradleCache, {found(".gradle/caches/modules-2", "modules-2", 2'860'000'000, SafetyLevel::safe),
                                           found(".gradle/caches/transforms-3", "transforms-3", 734'000'000,
                                                 SafetyLevel::safe)})});
    }
    QFuture<qint64> displayOnlySize(CleanCategoryID, CancellationTokenPtr) override
    {
        return QtFuture::makeReadyFuture(qint64(0));
    }

private:
    const Sample& m_sample;
};

// Reports two large downloads and recordings, both `caution`, whatever folders and minimum size
// are asked for; the size filter is not applied here.
class SampleLargeFiles final : public LargeFileScanning {
public:
    explicit SampleLargeFiles(const Sample& sample) : m_sample(sample) {}
    QFuture<std::vector<CleanableItem>> scan(std::optional<std::vector<fs::path>>, qint64, CancellationTokenPtr,
                                             Progress) override
    {
        if (m_sample.empty)
            return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
        return QtFuture::makeReadyFuture(std::vector<CleanableItem>{
            found("Downloads/debian-12.5.0-amd64-DVD-1.iso", "debian-12.5.0-amd64-DVD-1.iso", 3'994'000'000,
                  SafetyLevel::caution),
            found("Desktop/Screencasts/demo-recording.webm", "demo-recording.webm", 845'000'000, SafetyLevel::caution)});
    }

private:
    const Sample& m_sample;
};

// Lists Chrome and Firefox as installed even for the empty sample; only their data items disappear
// then. The browsers passed to `dataItems` are not used to filter, so the result covers both.
class SampleBrowser final : public BrowserCleaning {
public:
    explicit SampleBrowser(const Sample& sample) : m_sample(sample) {}
    QFuture<std::vector<BrowserKind>> installedBrowsers() override
    {
        return QtFuture::makeReadyFuture(std::vector<BrowserKind>{BrowserKind::chrome, BrowserKind::firefox});
    }
    QFuture<std::vector<BrowserDataItem>> dataItems(std::vector<BrowserKind>, CancellationTokenPtr) override
    {
        if (m_sample.empty)
            return QtFuture::makeReadyFuture(std::vector<BrowserDataItem>{});
        // Builds an item with a single path below `kHome`; like `found`, it needs a relative path.
        const auto data = [](BrowserKind browser, BrowserDataKind kind, const char* path, qint64 size) {
            BrowserDataItem item;
            item.browser = browser;
            item.kind = kind;
            item.paths = {kHome / path};
            item.sizeBytes = size;
            return item;
        };
        return QtFuture::makeReadyFuture(std::vector<BrowserDataItem>{
            data(BrowserKind::chrome, BrowserDataKind::cache, ".cache/google-chrome", 512'000'000),
            data(BrowserKind::chrome, BrowserDataKind::cookies, ".config/google-chrome/Default/Cookies", 4'100'000),
            data(BrowserKind::firefox, BrowserDataKind::cache, ".cache/mozilla/firefox", 388'000'000),
            data(BrowserKind::firefox, BrowserDataKind::history, ".mozilla/firefox/x.default/places.sqlite", 21'000'000)});
    }

private:
    const Sample& m_sample;
};

// One container per kind of sample, kept for the process (pages are built several times).
AppServices& servicesFor(const Sample& sample)
{
    CleanerService::Facilities facilities;
    // Firefox runs: its rows show dimmed.
    facilities.runningApplications =
        std::make_shared<platform::FixedRunningApplications>(QSet<QString>{QStringLiteral("org.mozilla.firefox")});
    // The callback overwrites four scanning services in the parts it is given. The reference to
    // `sample` is handed on to each fake and outlives this call, so passing a temporary `Sample`
    // here would leave the fakes with a dangling reference.
    return gallery::sampleServices(
        kHome,
        [&sample](AppServices::Parts& parts) {
            parts.scanner = std::make_shared<SampleScanner>(sample);
            parts.developer = std::make_shared<SampleDeveloper>(sample);
            parts.largeFiles = std::make_shared<SampleLargeFiles>(sample);
            parts.browser = std::make_shared<SampleBrowser>(sample);
        },
        std::move(facilities));
}

const Sample kFull;
// Positional values: the first is `empty`, the second `stopAtDevelopers`. Reordering the members
// of `Sample` would silently swap the meaning of this line and the next.
const Sample kEmpty{true, false};
const Sample kStopping{false, true};

enum class State { introduction, scanning, results, empty, interrupted, outcome };

// Brings a new view to the requested state by making the model's own calls in order: start,
// settle, then stop or clean if the state asks for it. The introduction leaves before any scan
// starts.
SmartScanView* screen(State state)
{
    // Introduction, results and outcome fall through to the full sample; scanning and interrupted
    // share the one that hangs, and differ only in whether `stopScan` follows.
    const Sample& sample = state == State::empty ? kEmpty : state == State::scanning || state == State::interrupted
        ? kStopping
        : kFull;
    auto model = std::make_unique<SmartScanViewModel>(&servicesFor(sample));
    // Taken before the model is moved into the view. The move transfers ownership but not the
    // object, so the pointer stays valid as long as the view keeps the model.
    SmartScanViewModel* vm = model.get();
    if (state == State::outcome) {
        // Replaces the removal step, so no file is touched. An item named "modules-2" fails with a
        // permission error and the others count as removed: a batch of "modules-2" and
        // "transforms-3" gives one failure, one removal and 734,000,000 bytes.
        vm->setEngine([](const RemovalBatch& batch) {
            CleanOutcome outcome;
            for (const CleanableItem& item : batch.items) {
                if (item.url.filename() == "modules-2") {
                    outcome.failures.push_back(CleanFailure{QUuid::createUuid(), item.url,
                                                            CleanerService::failureReason(platform::RemovalError{EACCES})});
                    continue;
                }
                ++outcome.removedCount;
                outcome.processedBytes += item.sizeBytes;
            }
            return QtFuture::makeReadyFuture(outcome);
        });
    }
    auto* view = new SmartScanView(std::move(model));
    if (state == State::introduction) {
        // Must be set before the view is returned and shown, so that showing it does not begin a
        // scan and replace the introduction.
        view->presenter().setScanOnFirstShow(false);
        return view;
    }
    vm->startScan(false);
    // Gives the scan's finished futures a chance to be handled. In the hanging sample this leaves
    // the scan at the developer step, which is what the scanning picture needs.
    gallery::settleEvents();
    if (state == State::interrupted)
        vm->stopScan();
    if (state == State::outcome) {
        vm->requestClean();
        // Follows `requestClean`, as in the screen's ask-then-confirm sequence, and needs the
        // findings settled above. The second settling lets the engine's outcome reach the view.
        vm->performClean();
        gallery::settleEvents();
    }
    return view;
}

// The confirm sheet as the screen opens it over the chosen entries, shown in the frame.
QWidget* confirm()
{
    // The sheet is not given ownership of the model, so models stay here until the process ends,
    // one more for each call.
    static std::vector<std::unique_ptr<SmartScanViewModel>> models;
    models.push_back(std::make_unique<SmartScanViewModel>(&servicesFor(kFull)));
    // Refers to the model on the heap, not to the vector's element, so later growth of the vector
    // does not invalidate it.
    SmartScanViewModel& vm = *models.back();
    vm.startScan(false);
    gallery::settleEvents();
    // Takes its entries from the scanned groups, so the scan has to be settled first; otherwise
    // there might be nothing to list. Both callbacks are empty, so the sheet's buttons clean
    // nothing.
    auto* sheet = new ConfirmCleanSheet(SmartScanViewModel::confirmItems(vm.groups()), RemovalMode::trash, false,
                                        false, [] {}, [] {});
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

// Runs during static initialisation, but the callbacks build nothing until called, by which time
// the constants above exist. The results and outcome pages are the tallest because they show the
// full sample.
const bool registered = registerGalleryPages({
    {QStringLiteral("smart-scan-intro"), [] { return screen(State::introduction); }, 860, 640},
    {QStringLiteral("smart-scan-scanning"), [] { return screen(State::scanning); }, 860, 640},
    {QStringLiteral("smart-scan-results"), [] { return screen(State::results); }, 860, 1500},
    {QStringLiteral("smart-scan-empty"), [] { return screen(State::empty); }, 860, 760},
    {QStringLiteral("smart-scan-interrupted"), [] { return screen(State::interrupted); }, 860, 560},
    {QStringLiteral("smart-scan-confirm"), [] { return confirm(); }},
    {QStringLiteral("smart-scan-outcome"), [] { return screen(State::outcome); }, 860, 1200},
});

} // namespace
} // namespace smartscanpages
