// The developer-caches screen in each of its states, over fixed fake services: before the first
// scan, a first scan under way, the caches with Docker measured, a first scan stopped before
// anything was measured, and the review sheet of one cache.
#include "gallery/GalleryPage.h"
#include "gallery/SampleServices.h"
#include "gallery/ScreenSettle.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/developer/DeveloperCleanerView.h"
#include "services/AppServices.h"
#include "services/DeveloperCleaning.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/RevealService.h"

#include <QPromise>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace developerpages {
namespace {

const fs::path kHome = "/home/sam";

CleanableItem cached(const char* path, qint64 size, int daysAgo, SafetyLevel safety = SafetyLevel::safe)
{
    CleanableItem item;
    item.url = kHome / path;
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.modifiedDate = QDateTime::currentDateTime().addDays(-daysAgo);
    item.safety = safety;
    item.categoryID = CleanCategoryID::gradleCache;
    item.isDirectory = true;
    return item;
}

CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    return CategoryScanResult{CleanCategory::lookup(id), std::move(items), false};
}

std::vector<CategoryScanResult> sampleResults()
{
    return {resultOf(CleanCategoryID::swiftPMCache, {}),
            resultOf(CleanCategoryID::homebrewCache, {cached(".cache/Homebrew/downloads", 612'000'000, 12)}),
            resultOf(CleanCategoryID::gradleCache, {cached(".gradle/caches/modules-2", 2'860'000'000, 1),
                                                    cached(".gradle/caches/transforms-3", 734'000'000, 3),
                                                    cached(".gradle/caches/jars-9", 48'200'000, 40),
                                                    cached(".gradle/caches/8.5", 12'400'000, 95)})};
}

// A future that never finishes, for a scan caught in the middle.
template <typename T>
QFuture<T> never()
{
    static std::vector<std::shared_ptr<QPromise<T>>> held;
    held.push_back(std::make_shared<QPromise<T>>());
    held.back()->start();
    return held.back()->future();
}

class SampleDeveloper final : public DeveloperCleaning {
public:
    explicit SampleDeveloper(bool finishes) : m_finishes(finishes) {}
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID>, CancellationTokenPtr,
                                                  Progress progress) override
    {
        if (!m_finishes) {
            if (progress)
                progress({0.4, QStringLiteral("Scanning Homebrew cache\u2026"), std::nullopt});
            return never<std::vector<CategoryScanResult>>();
        }
        return QtFuture::makeReadyFuture(sampleResults());
    }
    QFuture<qint64> displayOnlySize(CleanCategoryID, CancellationTokenPtr) override
    {
        return QtFuture::makeReadyFuture(qint64(18'400'000'000));
    }

private:
    bool m_finishes;
};

AppServices& servicesFor(bool finishes)
{
    return gallery::sampleServices(kHome, [finishes](AppServices::Parts& parts) {
        parts.developer = std::make_shared<SampleDeveloper>(finishes);
    });
}

enum class State { neverScanned, scanning, results, stopped };

DeveloperCleanerView* screen(State state)
{
    const bool finishes = state == State::results;
    auto* view = new DeveloperCleanerView(std::make_unique<DeveloperCleanerViewModel>(&servicesFor(finishes)));
    view->presenter().setScanOnFirstShow(false);
    if (state == State::neverScanned)
        return view;
    view->model().startScan();
    gallery::settleEvents();
    if (state == State::stopped)
        view->model().cancelScan();
    return view;
}

// Reveal requests from the gallery go nowhere.
struct NoReveal : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};

// The review sheet as a card's Review opens it, shown in the frame.
QWidget* review()
{
    static NoReveal noReveal;
    auto* result = new CategoryScanResult(sampleResults().back());
    result->items[1].isSelected = true;
    auto* sheet = new CategoryReviewSheet(*result, [] {}, [] {}, noReveal);
    sheet->setWindowFlags(Qt::Widget);
    QObject::connect(sheet, &QObject::destroyed, [result] { delete result; });
    return sheet;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("developer-never-scanned"), [] { return screen(State::neverScanned); }, 860, 1100},
    {QStringLiteral("developer-scanning"), [] { return screen(State::scanning); }, 860, 900},
    {QStringLiteral("developer-results"), [] { return screen(State::results); }, 860, 900},
    {QStringLiteral("developer-stopped"), [] { return screen(State::stopped); }, 860, 900},
    {QStringLiteral("developer-review"), [] { return review(); }},
});

} // namespace
} // namespace developerpages
