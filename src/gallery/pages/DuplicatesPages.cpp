// The duplicates screen in each of its states, over a fixed fake finder: before the first scan
// (with folders, one of them a link, and without any), the three phases of a scan, the groups
// with a kept copy, a view-only copy, a choice and the truncation warning, the end of a long
// list with Show more, nothing found, a stopped scan, the review sheet, and the outcome of a
// move to the Trash that the finder partly refused.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "screens/duplicates/DuplicatesReviewSheet.h"
#include "screens/duplicates/DuplicatesView.h"
#include "services/AppServices.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/DisclosureButton.h"

#include <QApplication>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace duplicatespages {
namespace {

// Runs the duplicates view model and view over a finder that answers from fixed data, so each page
// comes out the same every time. A page name leads to screen(), review() or reviewLongPaths().
// screen() turns a State into settings on SampleFinder, builds the model, scans, waits for the
// model to settle and then acts on it as a user would. The sample paths tie the parts together:
// sampleGroups() creates them, screen() selects some by exact path and group id, and trash()
// decides its answer from words in them, so they have to change together.
const fs::path kHome = "/home/sam";

// Dates count back from a fixed 1 March 2026, 10:30, not from today: 30 days ago gives 30 January
// 2026. The path must be relative, since joining an absolute one would drop kHome.
DuplicateFile fileAt(const char* path, qint64 size, int daysAgo)
{
    DuplicateFile file;
    file.url = kHome / path;
    file.size = size;
    file.modified = QDateTime(QDate(2026, 3, 1), QTime(10, 30)).addDays(-daysAgo);
    return file;
}

// All files of a group get the one size given for the group, as identical copies must. Their order
// is kept.
DuplicateGroup groupOf(QString id, qint64 size, std::vector<std::pair<const char*, int>> files)
{
    DuplicateGroup group;
    group.id = std::move(id);
    group.size = size;
    for (const auto& [path, days] : files)
        group.files.push_back(fileAt(path, size, days));
    return group;
}

std::vector<DuplicateGroup> sampleGroups(int filler)
{
    // The folder names in g3 matter: trash() refuses the copies under Desktop and Imports, and no
    // other sample path contains either word.
    std::vector<DuplicateGroup> groups{
        groupOf(QStringLiteral("g1"), 1'840'000'000,
                {{"Videos/Vacation 2024.mp4", 210},
                 {"Downloads/Vacation 2024.mp4", 30},
                 {"Projects/edit/footage/Vacation 2024.mp4", 12}}),
        groupOf(QStringLiteral("g2"), 658'505'728,
                {{"Documents/ISOs/debian-12.5.0-amd64-netinst.iso", 120}, {"Downloads/debian-12.5.0-amd64-netinst.iso", 2}}),
        groupOf(QStringLiteral("g3"), 4'200'000,
                {{"Pictures/2025/Summer/IMG_2041.jpg", 300},
                 {"Pictures/Imports/IMG_2041.jpg", 200},
                 {"Desktop/IMG_2041 (copy).jpg", 40},
                 {"Downloads/IMG_2041.jpg", 5}}),
    };
    // Adds pairs of small files to make the list long. The number is padded to four digits, so i =
    // 7 gives scan_0007.pdf in group s7.
    for (int i = 0; i < filler; ++i) {
        const QString name = QStringLiteral("scan_%1.pdf").arg(i, 4, 10, QLatin1Char('0'));
        const std::string documents = "Documents/Scans/" + name.toStdString();
        const std::string downloads = "Downloads/" + name.toStdString();
        DuplicateGroup group;
        group.id = QStringLiteral("s%1").arg(i);
        group.size = 1'200'000;
        group.files = {fileAt(documents.c_str(), group.size, 90), fileAt(downloads.c_str(), group.size, 3)};
        groups.push_back(std::move(group));
    }
    return groups;
}

// A future that never finishes, for a scan caught in the middle.
QFuture<DuplicateScanResult> never()
{
    // The promises stay here until the program ends. Destroying an unfinished QPromise cancels its
    // future and finishes it, which would end the scan that is meant to hang.
    static std::vector<std::shared_ptr<QPromise<DuplicateScanResult>>> held;
    held.push_back(std::make_shared<QPromise<DuplicateScanResult>>());
    // Marks the future as started, so watchers see a running computation.
    held.back()->start();
    return held.back()->future();
}

// The fields are set before the scan starts and choose its answer. caughtAt wins over the others:
// with it set, no result is ever delivered.
class SampleFinder final : public DuplicateFinding {
public:
    std::optional<DuplicateScanProgress> caughtAt;   // a scan held open at this report
    bool cancelled = false;
    int filler = 0;
    bool nothing = false;

    QFuture<DuplicateScanResult> scan(std::vector<fs::path>, fs::path, qint64, qint64, CancellationTokenPtr,
                                      Progress progress) override
    {
        // The report is made from inside scan(), before the caller has the future in its hands.
        if (caughtAt) {
            progress(*caughtAt);
            return never();
        }
        DuplicateScanResult result;
        if (!nothing)
            result.groups = sampleGroups(filler);
        result.filesScanned = 4200;
        // Only the plain three-group result counts as truncated. With 61 fillers or with nothing
        // found the flag stays false, so the warning belongs to the results and outcome pages.
        result.truncated = !nothing && filler == 0;
        result.cancelled = cancelled;
        return QtFuture::makeReadyFuture(std::move(result));
    }

    // The first chosen copy goes; the Desktop copy changed since the scan; the last copy of
    // anything else is refused.
    QFuture<CleanOutcome> trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup>) override
    {
        // The path text alone decides, and the groups passed in are ignored. Desktop is tested
        // before Imports, and a path with neither word counts as removed.
        CleanOutcome outcome;
        for (const DuplicateFile& file : chosen) {
            const std::string path = file.url.native();
            if (path.find("Desktop") != std::string::npos) {
                outcome.failures.push_back(
                    CleanFailure{QUuid::createUuid(), file.url, localized(QStringLiteral("dup.changed"))});
            } else if (path.find("Imports") != std::string::npos) {
                outcome.failures.push_back(
                    CleanFailure{QUuid::createUuid(), file.url, localized(QStringLiteral("dup.noSurvivor"))});
            } else {
                ++outcome.removedCount;
                // Only removed files add bytes: the Downloads copies of g1 and g2 together give
                // 1,840,000,000 + 658,505,728 = 2,498,505,728.
                outcome.processedBytes += file.size;
            }
        }
        return QtFuture::makeReadyFuture(outcome);
    }
};

// One set of services is made at the first call and shared by all the models built here.
AppServices& services()
{
    static AppServices& made = gallery::sampleServices(kHome);
    return made;
}

// Answers the model's questions about the file system without touching the disk, so the pages
// don't depend on the machine they are drawn on.
DuplicatesViewModel::Disk disk(bool folders)
{
    DuplicatesViewModel::Disk disk;
    // Only the last part of the path is compared: /home/sam/Videos is absent, while a file inside
    // it would count as present. With folders false nothing exists. The flag is captured by value
    // because the callback outlives this call.
    disk.exists = [folders](const fs::path& path) {
        return folders && path.filename() != "Music" && path.filename() != "Videos";
    };
    // Downloads alone is a link, to a folder on another mount. An empty optional means the path is
    // not a link.
    disk.linkTarget = [](const fs::path& path) -> std::optional<fs::path> {
        if (path == kHome / "Downloads")
            return fs::path("/media/sam/Data/Downloads");
        return std::nullopt;
    };
    return disk;
}

// idle and noFolders never start a scan; collecting, quick, full and stopped hold one open; the
// other four let it finish.
enum class State { idle, noFolders, collecting, quick, full, results, showMore, empty, stopped, outcome };

// The finder must be set up before startScan(), because SampleFinder reads its fields during the
// scan call. The view comes back without a parent.
DuplicatesView* screen(State state)
{
    auto finder = std::make_shared<SampleFinder>();
    switch (state) {
    case State::collecting:
        finder->caughtAt = DuplicateScanProgress{DuplicateScanProgress::Phase::collecting, 18'342, 0, 0, 0, 0};
        break;
    case State::quick:
        finder->caughtAt = DuplicateScanProgress{DuplicateScanProgress::Phase::quickHash, 18'342, 1'210, 2'904, 0, 0};
        break;
    case State::full:
        finder->caughtAt = DuplicateScanProgress{
            DuplicateScanProgress::Phase::fullHash, 18'342, 96, 212, 7'350'000'000, 12'900'000'000};
        break;
    case State::showMore:
        // With the three fixed groups this makes 64, enough for a list that has to be scrolled.
        finder->filler = 61;
        break;
    case State::empty:
        finder->nothing = true;
        break;
    case State::stopped:
        // A stopped scan first has to be under way, so it is held open here and cancelled further
        // down.
        finder->caughtAt = DuplicateScanProgress{DuplicateScanProgress::Phase::quickHash, 9'000, 100, 800, 0, 0};
        break;
    case State::idle:
    case State::noFolders:
    case State::results:
    case State::outcome:
        break;
    }
    // The model's clock stands at 14:05 on the day the file dates count back from, so any age
    // worked out from it stays the same between runs.
    auto model = std::make_unique<DuplicatesViewModel>(&services(), kHome, finder, disk(state != State::noFolders),
                                                       [] { return QDateTime(QDate(2026, 3, 1), QTime(14, 5)); });
    // Taken before the model moves into the view. Moving a unique_ptr leaves the object where it
    // is, so the pointer stays good as long as the view keeps the model.
    DuplicatesViewModel* vm = model.get();
    if (state != State::idle && state != State::noFolders)
        vm->addFolders({kHome / "Projects"});
    // Gives each finder an owner that lasts until the program ends, so it outlives the view and
    // its model.
    static std::vector<std::shared_ptr<SampleFinder>> finders;
    finders.push_back(finder);
    auto* view = new DuplicatesView(std::move(model));
    // The window's header is not in the picture: the actions show in the screen's own frame.
    if (state == State::idle || state == State::noFolders)
        return view;
    vm->startScan();
    // A held scan never finishes, so waiting for isScanning() to turn false would be waiting in
    // vain. Those states wait until the progress differs from a default one, which means caughtAt
    // must never equal the default.
    gallery::settle([vm, state] {
        return state == State::collecting || state == State::quick || state == State::full || state == State::stopped
            ? vm->scanProgress() != DuplicateScanProgress{}
            : !vm->isScanning();
    });
    // Cancelled only after the report has arrived, so the scan stops midway and not before it has
    // shown anything.
    if (state == State::stopped)
        vm->cancelScan();
    // Path and id must both match sampleGroups(). This picks one copy in g1 and one in g2, and
    // leaves g3 untouched.
    if (state == State::results || state == State::outcome) {
        vm->toggleSelection(kHome / "Downloads/Vacation 2024.mp4", QStringLiteral("g1"));
        vm->toggleSelection(kHome / "Downloads/debian-12.5.0-amd64-netinst.iso", QStringLiteral("g2"));
    }
    // The two toggles chose only files in Downloads, which trash() never refuses.
    // selectDuplicates() widens the choice so that refusals can occur. The banner is looked up
    // only after the cleaning has ended, since it reports the result.
    if (state == State::outcome) {
        vm->selectDuplicates();
        vm->requestReview();
        vm->moveToTrash();
        gallery::settle([vm] { return !vm->isCleaning(); });
        // The refusals open, so the finder's reasons show.
        if (CleanOutcomeBanner* banner = view->outcomeBanner(); banner && banner->failureToggle())
            banner->failureToggle()->click();
    }
    if (state == State::showMore) {
        // Pending layout work has to run first: until the content has its size the scroll bar's
        // maximum is out of date, and the view would stop short of the end.
        QApplication::processEvents();
        if (auto* scroller = view->findChild<QScrollArea*>())
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    }
    return view;
}

// The review sheet as the screen opens it over the chosen copies, shown in the frame.
QWidget* review()
{
    // The sheet's callback refers to its model by reference, so the models live until the program
    // ends. Holding them by pointer keeps that reference good when the vector grows.
    static std::vector<std::unique_ptr<DuplicatesViewModel>> models;
    auto finder = std::make_shared<SampleFinder>();
    models.push_back(std::make_unique<DuplicatesViewModel>(&services(), kHome, finder, disk(true)));
    DuplicatesViewModel& vm = *models.back();
    vm.startScan();
    gallery::settle([&vm] { return !vm.isScanning(); });
    vm.selectDuplicates();
    // The keeper is asked of the model, so the sheet and the screen agree on which copy stays. The
    // last two callbacks are empty: nothing happens when the sheet calls them.
    auto* sheet = new DuplicatesReviewSheet(
        vm.selectedFiles(), vm.groups(), [&vm](const DuplicateGroup& group) { return vm.keeper(group); }, [] {},
        [] {});
    // Makes the sheet a plain widget instead of a window of its own, so it can sit inside the
    // gallery's frame.
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

// The review with paths far longer than a line: each shows whole, wrapped, never cut short.
QWidget* reviewLongPaths()
{
    // The compiler joins the adjacent literals into one string before the path operator applies,
    // so the slashes inside them are needed.
    const fs::path deep = kHome /
        "Projects/client-archive/2019-2024/deliverables/final-approved-versions/high-resolution-exports"
        "/marketing-campaign-spring-launch-with-partner-agencies/social-media-assets/instagram-and-facebook"
        "/carousel-slides-variant-b-with-updated-brand-colours";
    DuplicateGroup group;
    group.id = QStringLiteral("long");
    group.size = 48'500'000;
    for (const char* name : {"slide-07-master.psd", "slide-07-master (copy).psd"}) {
        DuplicateFile file;
        file.url = deep / name;
        file.size = group.size;
        group.files.push_back(file);
    }
    // The third copy has a short path, so a wrapped and an unwrapped one appear together.
    DuplicateFile other;
    other.url = kHome / "Downloads/slide-07-master.psd";
    other.size = group.size;
    group.files.push_back(other);
    // This copies the group, so it has to come after the last file is added.
    const std::vector<DuplicateGroup> groups{group};
    // Files 1 and 2, the "(copy)" and the one in Downloads, are the chosen ones; file 0 is named
    // as the keeper and must stay out of that list.
    auto* sheet = new DuplicatesReviewSheet({group.files[1], group.files[2]}, groups,
                                            [](const DuplicateGroup& g) { return g.files.front().url; }, [] {}, [] {});
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

// Runs during static initialisation, before main(). The lambdas put off building any widget until
// a page is asked for, because widgets need a QApplication.
const bool registered = registerGalleryPages({
    {QStringLiteral("duplicates-idle"), [] { return screen(State::idle); }, 860, 900},
    {QStringLiteral("duplicates-idle-no-folders"), [] { return screen(State::noFolders); }, 860, 760},
    {QStringLiteral("duplicates-collecting"), [] { return screen(State::collecting); }, 860, 560},
    {QStringLiteral("duplicates-quick"), [] { return screen(State::quick); }, 860, 560},
    {QStringLiteral("duplicates-full"), [] { return screen(State::full); }, 860, 560},
    {QStringLiteral("duplicates-results"), [] { return screen(State::results); }, 860, 1500},
    {QStringLiteral("duplicates-show-more"), [] { return screen(State::showMore); }, 860, 700},
    {QStringLiteral("duplicates-empty"), [] { return screen(State::empty); }, 860, 860},
    {QStringLiteral("duplicates-stopped"), [] { return screen(State::stopped); }, 860, 600},
    {QStringLiteral("duplicates-review"), [] { return review(); }},
    {QStringLiteral("duplicates-review-long-path"), [] { return reviewLongPaths(); }},
    {QStringLiteral("duplicates-outcome"), [] { return screen(State::outcome); }, 860, 1400},
});

} // namespace
} // namespace duplicatespages
