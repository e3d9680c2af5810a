// What one user action costs the main thread over a large list: a click on Select all in the
// storage screen's review sheet over a Trash of 100,000 entries (the sheet, the model and the
// cards brought up to date, and the events it posted run), against a plain QListWidget of the
// same names with every row checked; and the match of a removal's failures against the items
// sent, with every item failed and with half of them. Median of the runs; goal under 100 ms for
// the click and for the match. Runs offscreen unless another platform is asked for.
//
//   selection_bench [entries=100000] [runs=5]
//
// The screen's scan is answered at once with generated entries; nothing is read or written on
// the disk but an empty home folder under $TMPDIR (else /tmp), removed afterwards.

#include "BenchSupport.h"

#include "common/PermissionManager.h"
#include "platform/UserDefaults.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/CleaningViewModel.h"
#include "screens/storage/StorageCleanerView.h"
#include "services/AppServices.h"
#include "services/Scanning.h"
#include "ui/Appearance.h"
#include "ui/CategoryReviewSheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPromise>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::median;
using bench::msSince;

namespace {

std::vector<CleanableItem> trashEntries(const fs::path& home, int count)
{
    std::vector<CleanableItem> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        CleanableItem item;
        item.url = home / ".local/share/Trash/files" / ("entry-" + std::to_string(i) + ".txt");
        item.displayName = QString::fromStdString(item.url.filename().native());
        item.sizeBytes = 4096 + i;
        item.isSelected = false;
        items.push_back(std::move(item));
    }
    return items;
}

// A scanner that answers at once with the Trash it was given.
class ReadyScanner final : public Scanning {
public:
    explicit ReadyScanner(std::vector<CleanableItem> trash) : m_trash(std::move(trash)) {}

    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID>, CancellationTokenPtr,
                                                  Progress) override
    {
        CategoryScanResult trash;
        trash.category = CleanCategory::lookup(CleanCategoryID::trash);
        trash.items = m_trash;
        QPromise<std::vector<CategoryScanResult>> promise;
        promise.start();
        promise.addResult(std::vector<CategoryScanResult>{std::move(trash)});
        promise.finish();
        return promise.future();
    }

private:
    std::vector<CleanableItem> m_trash;
};

// Clicks on Select all, alternately ticking and unticking every entry, each until the events it
// posted have run.
std::vector<double> timeSelectAll(const fs::path& home, int entries, int runs)
{
    platform::MemoryUserDefaults defaults;
    AppServices::Parts parts = AppServices::standardParts(home, defaults);
    parts.scanner = std::make_shared<ReadyScanner>(trashEntries(home, entries));
    AppServices services(std::move(parts));
    PermissionManager permissions(home, &PermissionManager::listFolder);
    StorageCleanerView view(std::make_unique<StorageCleanerViewModel>(&services), permissions);
    view.resize(900, 900);
    view.show();
    StorageCleanerViewModel& model = view.model();
    while (model.isScanning() || !model.result(CleanCategoryID::trash))
        QApplication::processEvents();
    model.review(CleanCategoryID::trash);
    CategoryReviewSheet* sheet = view.presenter().reviewSheet();
    if (!sheet) {
        std::fprintf(stderr, "the review sheet did not open\n");
        return {};
    }
    QApplication::processEvents();

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        sheet->selectAll()->click();
        QApplication::processEvents();
        times.push_back(msSince(timer));
        const std::size_t ticked = model.result(CleanCategoryID::trash)->selectedItems().size();
        if (ticked != (run % 2 == 0 ? std::size_t(entries) : 0u))
            std::fprintf(stderr, "run %d: %zu entries ticked\n", run, ticked);
    }
    model.closeReview();
    QApplication::processEvents();
    return times;
}

std::vector<double> timeListWidget(int entries, int runs)
{
    QListWidget list;
    list.resize(900, 900);
    for (int i = 0; i < entries; ++i) {
        auto* row = new QListWidgetItem(QStringLiteral("entry-%1.txt").arg(i), &list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    list.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Qt::CheckState state = run % 2 == 0 ? Qt::Checked : Qt::Unchecked;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < entries; ++i)
            list.item(i)->setCheckState(state);
        QApplication::processEvents();
        times.push_back(msSince(timer));
    }
    return times;
}

// removedIds over `entries` items sent in one batch, one in `failedEvery` of them failed.
std::vector<double> timeFailureMatch(const fs::path& home, int entries, int failedEvery, int runs)
{
    const std::vector<CleanableItem> items = trashEntries(home, entries);
    CleanOutcome outcome;
    for (int i = 0; i < entries; i += failedEvery)
        outcome.failures.push_back(CleanFailure{items[std::size_t(i)].id, items[std::size_t(i)].url, QStringLiteral("no")});
    const std::vector<RemovalBatch> sent{RemovalBatch{items, RemovalMode::trash, RemovalScope::cleaning}};
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QSet<QUuid> removed = CleaningViewModel::removedIds(sent, outcome);
        times.push_back(msSince(timer));
        if (removed.size() != entries - qsizetype(outcome.failures.size()))
            std::fprintf(stderr, "%lld removed\n", static_cast<long long>(removed.size()));
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    Appearance::setReduceMotion(true);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100'000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const bench::ScratchFolder root("fernsby-selection-bench");
    if (!root.isMade())
        return 1;
    const fs::path home = root.path() / "home";
    fs::create_directories(home);

    std::printf("Select all in the storage review sheet over %d Trash entries, median of %d:\n", entries, runs);
    const std::vector<double> click = timeSelectAll(home, entries, runs);
    const std::vector<double> list = timeListWidget(entries, runs);
    std::printf("  one click, main thread:              %9.1f ms (goal under 100 ms)\n", median(click));
    std::printf("  QListWidget, every row checked:      %9.1f ms\n", median(list));
    if (median(list) > 0)
        std::printf("  ratio click / list widget:           %9.2f\n", median(click) / median(list));

    std::printf("Failures matched against %d items sent, median of %d:\n", entries, runs);
    const std::vector<double> allFailed = timeFailureMatch(home, entries, 1, runs);
    const std::vector<double> halfFailed = timeFailureMatch(home, entries, 2, runs);
    std::printf("  every item failed:                   %9.1f ms (goal under 100 ms)\n", median(allFailed));
    std::printf("  every other item failed:             %9.1f ms\n", median(halfFailed));

    return !click.empty() && median(click) < 100 && median(allFailed) < 100 ? 0 : 1;
}
