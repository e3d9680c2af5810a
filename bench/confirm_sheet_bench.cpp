// Opens the confirm sheet and the category review sheet over 5,000 items (built, laid out,
// shown and first painted) and compares each time with a plain list widget holding the same
// 5,000 names, the toolkit's own baseline for a list of that length. Runs offscreen unless
// another platform is asked for.
#include "BenchSupport.h"

#include "common/Formatters.h"
#include "ui/Appearance.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/RevealService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kItems = 5000;
constexpr int kRounds = 5;

// Every field derives from the index, so each run gets the same list. Item 100 is
// app-3/entry-100.bin (100 % 97 = 3), 127,796 bytes (4096 + 100 * 1237) and caution, as is every
// fiftieth item from 0 on. The paths are only strings; nothing is created on disk here.
std::vector<CleanableItem> makeItems()
{
    std::vector<CleanableItem> items(kItems);
    for (int i = 0; i < kItems; ++i) {
        CleanableItem& item = items[std::size_t(i)];
        item.url = "/home/user/.cache/app-" + std::to_string(i % 97) + "/entry-" + std::to_string(i) + ".bin";
        item.displayName = QStringLiteral("entry-%1.bin").arg(i);
        item.sizeBytes = 4096 + qint64(i) * 1237;
        item.safety = i % 50 == 0 ? SafetyLevel::caution : SafetyLevel::safe;
    }
    return items;
}

// Milliseconds from nothing to a painted window.
template <typename Make>
double timeToPaint(Make make)
{
    // The clock starts before make() so that construction counts too.
    QElapsedTimer timer;
    timer.start();
    auto widget = make();
    widget->show();
    // grab() renders the widget into a pixmap at once, which forces the pending layout and a full
    // paint without waiting for the event loop.
    widget->grab();
    QApplication::processEvents();
    // The result is computed before `widget` is destroyed, so tearing down 5,000 rows stays out of
    // the time.
    return bench::msSince(timer);
}

using bench::median;

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin while being constructed.
    bench::preferOffscreen();
    QApplication app(argc, argv);
    Appearance::setReduceMotion(true);
    const std::vector<CleanableItem> items = makeItems();

    struct NoReveal : RevealService {
        void reveal(const std::filesystem::path&, QWidget*) override {}
    } noReveal;
    CategoryScanResult result;
    result.category = CleanCategory::lookup(CleanCategoryID::userCache);
    result.items = items;

    std::vector<double> sheet, review, baseline;
    // The three widgets take turns within a round, so a slow spell of the machine falls on all of
    // them rather than on one.
    for (int round = 0; round < kRounds; ++round) {
        sheet.push_back(timeToPaint([&] {
            return std::make_unique<ConfirmCleanSheet>(items, RemovalMode::trash, true, false, [] {}, [] {});
        }));
        review.push_back(timeToPaint([&] {
            return std::make_unique<CategoryReviewSheet>(result, [] {}, [] {}, noReveal);
        }));
        baseline.push_back(timeToPaint([&] {
            auto list = std::make_unique<QListWidget>();
            // Lets the list measure one row and reuse its size, which keeps the baseline fast and
            // the ratios strict.
            list->setUniformItemSizes(true);
            for (const CleanableItem& item : items)
                list->addItem(item.displayName);
            list->resize(512, 180);
            return list;
        }));
    }
    // Built outside the timing and never shown, only to read the summary's count and total.
    auto check = std::make_unique<ConfirmCleanSheet>(items, RemovalMode::trash, true, false, [] {}, [] {});
    std::printf("confirm sheet, %d items (%lld listed, %s in total)\n", kItems, check->summary().count,
                qPrintable(formatBytes(check->summary().totalBytes)));
    std::printf("  sheet open to first paint: median %.1f ms over %d rounds (first %.1f ms)\n", median(sheet), kRounds,
                sheet.front());
    std::printf("  review sheet open to first paint: median %.1f ms (first %.1f ms)\n", median(review), review.front());
    std::printf("  QListWidget with the same names: median %.1f ms\n", median(baseline));
    std::printf("  ratio confirm sheet / list widget: %.2f\n", median(sheet) / median(baseline));
    std::printf("  ratio review sheet / list widget: %.2f\n", median(review) / median(baseline));
    // Only the two sheets' medians decide the exit code, and exactly 1000 ms already fails; the
    // ratios are just printed.
    return median(sheet) < 1000 && median(review) < 1000 ? 0 : 1;
}
