// The confirm sheet and the category review sheet, on ordinary and on hostile items.
#include "gallery/GalleryPage.h"
#include "gallery/SampleItems.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanableItemModel.h"
#include "ui/CleanableItemRow.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/RevealService.h"

#include <QListView>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace sheetpages {
namespace {

// A sheet shown inside the gallery's frame instead of as a window of its own.
template <typename Sheet>
Sheet* embedded(Sheet* sheet)
{
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

QWidget* confirm(std::vector<CleanableItem> items, RemovalMode mode, bool allow, bool force)
{
    return embedded(new ConfirmCleanSheet(std::move(items), mode, allow, force, [] {}, [] {}));
}

// Reveal requests from the gallery go nowhere.
struct NoReveal : RevealService {
    void reveal(const std::filesystem::path&, QWidget*) override {}
};
NoReveal noReveal;

// The sheet keeps a reference to the result; the gallery keeps each one for the process.
QWidget* review(std::vector<CleanableItem> items, CleanCategoryID id)
{
    auto* result = new CategoryScanResult;
    result->category = CleanCategory::lookup(id);
    result->items = std::move(items);
    auto* sheet = embedded(new CategoryReviewSheet(*result, [] {}, [] {}, noReveal));
    QObject::connect(sheet, &QObject::destroyed, [result] { delete result; });
    return sheet;
}

// Item rows as the large-files and applications screens list them.
QWidget* rows(std::vector<CleanableItem> source)
{
    auto* list = new QListView;
    auto* items = new std::vector<CleanableItem>(std::move(source));
    auto* model = new CleanableItemModel(*items, list);
    QObject::connect(list, &QObject::destroyed, [items] { delete items; });
    list->setModel(model);
    list->setItemDelegate(new CleanableItemRow(noReveal, list));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("confirm-sheet-trash"), [] { return confirm(sampleItems(), RemovalMode::trash, true, false); }},
    {QStringLiteral("confirm-sheet-permanent"),
     [] { return confirm(sampleItems(), RemovalMode::permanentDelete, true, false); }},
    {QStringLiteral("confirm-sheet-forced"), [] { return confirm({sampleItems()[4]}, RemovalMode::trash, false, true); }},
    {QStringLiteral("confirm-sheet-empty"), [] { return confirm({}, RemovalMode::trash, false, false); }},
    {QStringLiteral("confirm-sheet-hostile"), [] { return confirm(hostileItems(), RemovalMode::trash, false, false); }},
    {QStringLiteral("review-sheet"), [] { return review(sampleItems(), CleanCategoryID::userCache); }},
    {QStringLiteral("review-sheet-empty"), [] { return review({}, CleanCategoryID::trash); }},
    {QStringLiteral("review-sheet-hostile"), [] { return review(hostileItems(), CleanCategoryID::downloadsLargeFiles); }},
    {QStringLiteral("item-rows"), [] { return rows(sampleItems()); }, 720, 300},
    {QStringLiteral("item-rows-hostile"), [] { return rows(hostileItems()); }, 720, 340},
});

} // namespace
} // namespace sheetpages
