// Lists whose rows carry a tick, as a screen reader meets them: each row a check box, ticked or
// not, named and described as the row shows it, reached by the list's focus announcement, and
// ticked by its action. A list that shows no tick keeps plain list items. (An app's related
// files are checked with their sheet, in the applications screen's tests.)
#include "models/CleanCategory.h"
#include "screens/KeyboardDriving.h"
#include "screens/largefiles/LargeFileRow.h"
#include "screens/smartscan/SmartGroupCard.h"
#include "screens/smartscan/SmartScanView.h"
#include "support/DeferredServices.h"
#include "support/SpokenText.h"
#include "ui/AccessibleParts.h"
#include "ui/Appearance.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CheckListView.h"
#include "ui/CleanableItemModel.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/RevealService.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace tickedrowstest {
namespace {

struct QuietReveal final : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};

CleanableItem itemAt(const char* url, qint64 size, bool selected)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(fs::path(url).filename().string());
    item.sizeBytes = size;
    item.isSelected = selected;
    return item;
}

// One list as its screen builds it, with a ticked row and an unticked one (when it ticks at all).
struct Shown {
    QListView* list = nullptr;
    std::shared_ptr<void> keep;   // the list's window and what it draws from
};

struct ListCase {
    const char* name;
    bool ticks;
    std::function<Shown()> show;
};

Shown reviewSheet()
{
    struct Held {
        CategoryScanResult result;
        QuietReveal reveal;
        std::unique_ptr<CategoryReviewSheet> sheet;
    };
    auto held = std::make_shared<Held>();
    held->result.category = CleanCategory::lookup(CleanCategoryID::userCache);
    held->result.items = {itemAt("/h/.cache/a", 300, true), itemAt("/h/.cache/b", 200, false)};
    held->sheet = std::make_unique<CategoryReviewSheet>(held->result, [] {}, [] {}, held->reveal);
    held->sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(held->sheet.get()));
    return {held->sheet->itemList(), held};
}

// The list as the Large files screen builds it.
Shown largeFiles()
{
    struct Held {
        std::vector<CleanableItem> items{itemAt("/h/Downloads/film.mkv", 9'000'000, true),
                                         itemAt("/h/Downloads/disk.iso", 8'000'000, false)};
        QuietReveal reveal;
        std::unique_ptr<LargeFileList> list = std::make_unique<LargeFileList>();
    };
    auto held = std::make_shared<Held>();
    held->list->setAccessibleName(QStringLiteral("Large files"));
    held->list->setModel(new CleanableItemModel(held->items, held->list.get()));
    auto* rows = new LargeFileRow(held->reveal, held->list.get());
    held->list->setItemDelegate(rows);
    rows->handleKeysOf(*held->list);
    held->list->resize(600, 200);
    held->list->show();
    held->list->fitToRows();
    return {held->list.get(), held};
}

// The system group of a smart scan that found two caches: the safe one ticked, the other not.
Shown smartScanGroup()
{
    struct Held {
        support::DeferredServices fake;
        std::unique_ptr<SmartScanView> view;
    };
    auto held = std::make_shared<Held>();
    held->fake.scanner->autoAnswer = [](const auto&) {
        CategoryScanResult result;
        result.category = CleanCategory::lookup(CleanCategoryID::userCache);
        result.items = {itemAt("/h/.cache/a", 300, false), itemAt("/h/.cache/b", 200, false)};
        result.items[1].safety = SafetyLevel::caution;
        return std::vector<CategoryScanResult>{result};
    };
    held->fake.developer->autoAnswer = [](const auto&) { return std::vector<CategoryScanResult>{}; };
    held->fake.largeFiles->autoAnswer = [](const auto&) { return std::vector<CleanableItem>{}; };
    held->fake.browser->autoInstalled = [] { return std::vector<BrowserKind>{}; };
    held->fake.browser->autoData = [](const auto&) { return std::vector<BrowserDataItem>{}; };
    auto model = std::make_unique<SmartScanViewModel>(held->fake.services.get());
    model->setEngine(held->fake.engine.engine());
    held->view = std::make_unique<SmartScanView>(std::move(model));
    held->view->resize(860, 700);
    held->view->show();
    support::settle();
    for (SmartGroupCard* card : held->view->cards())
        if (card->groupId() == SmartScanViewModel::kSystem)
            return {card->list(), held};
    ADD_FAILURE() << "no system group";
    return {nullptr, held};
}

// What a confirmation will remove: rows without a tick.
Shown confirmation()
{
    auto sheet = std::make_shared<ConfirmCleanSheet>(
        std::vector<CleanableItem>{itemAt("/h/.cache/a", 300, true), itemAt("/h/.cache/b", 200, true)},
        RemovalMode::trash, true, false, [] {}, [] {});
    sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    return {sheet->itemList(), sheet};
}

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.name;
}

const ListCase kLists[] = {
    {"CategoryReview", true, reviewSheet},
    {"LargeFiles", true, largeFiles},
    {"SmartScanGroup", true, smartScanGroup},
    {"Confirmation", false, confirmation},
};

class TickedRows : public ::testing::TestWithParam<ListCase> {
protected:
    void SetUp() override { Appearance::setReduceMotion(true); }
    void TearDown() override { Appearance::setReduceMotion(false); }
};

bool ticked(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Each row is heard as the row shows it: a check box where it carries a tick, ticked or not, so
// an unticked row is heard as one that can be ticked; a plain list item where it carries none.
TEST_P(TickedRows, EachRowIsHeardAsACheckBoxWhereItCarriesATick)
{
    const ListCase& c = GetParam();
    const Shown shown = c.show();
    ASSERT_NE(shown.list, nullptr);
    QAbstractItemModel* model = shown.list->model();
    ASSERT_EQ(model->rowCount(), 2);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), shown.list->accessibleName());
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    ASSERT_EQ(list->childCount(), 2);
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), 2);

    bool someTicked = false;
    bool someUnticked = false;
    for (int row = 0; row < 2; ++row) {
        const std::string where = std::string(c.name) + " row " + std::to_string(row);
        const QModelIndex index = model->index(row, 0);
        QAccessibleInterface* item = list->child(row);
        ASSERT_NE(item, nullptr) << where;
        EXPECT_EQ(list->tableInterface()->cellAt(row, 0), item) << where;
        EXPECT_EQ(item->role(), c.ticks ? QAccessible::CheckBox : QAccessible::ListItem) << where;
        EXPECT_EQ(item->state().checkable, c.ticks) << where;
        EXPECT_EQ(item->state().checked, c.ticks && ticked(index)) << where;
        someTicked |= c.ticks && ticked(index);
        someUnticked |= c.ticks && !ticked(index);
        EXPECT_EQ(item->text(QAccessible::Name), index.data(Qt::AccessibleTextRole).toString()) << where;
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << where;
        EXPECT_EQ(item->text(QAccessible::Description), index.data(Qt::AccessibleDescriptionRole).toString()) << where;
        EXPECT_EQ(item->parent(), list) << where;
        EXPECT_EQ(list->indexOfChild(item), row) << where;
        const QRect rect = item->rect();
        EXPECT_FALSE(rect.isEmpty()) << where;
        EXPECT_EQ(list->childAt(rect.center().x(), rect.center().y()), item) << where;

        // The list tells of the row the keys move to by its index; the reader finds this row.
        QAccessibleEvent moved(shown.list, QAccessible::Focus);
        moved.setChild(row);
        EXPECT_EQ(moved.accessibleInterface(), item) << where;
    }
    EXPECT_EQ(someTicked && someUnticked, c.ticks) << "the case shows no ticked and unticked row";

    // Tab onto the list: the reader goes on with the row the keys act on, after the list.
    keyboard::showActive(*shown.list->window());
    {
        support::FocusAnnouncements reader;
        reader.focus(*shown.list, Qt::TabFocusReason);
        const QModelIndex current = shown.list->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(reader.last(), current.data(Qt::AccessibleTextRole).toString().toStdString());
        EXPECT_EQ(reader.last(), support::FocusAnnouncements::expectedAt(*shown.list));
    }
    // The keys' current row has the keyboard while the list has it.
    shown.list->setCurrentIndex(model->index(1, 0));
    ASSERT_TRUE(shown.list->hasFocus());
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().focused);
    EXPECT_EQ(list->focusChild(), list->child(1));
}

// A row's action ticks and unticks it, as Space does; a row without a tick offers no toggling.
TEST_P(TickedRows, ARowsToggleActionTicksIt)
{
    const ListCase& c = GetParam();
    const Shown shown = c.show();
    ASSERT_NE(shown.list, nullptr);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(shown.list)->child(1);
    ASSERT_NE(item, nullptr);
    QAccessibleActionInterface* actions = item->actionInterface();
    if (!c.ticks) {
        EXPECT_TRUE(!actions || !actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        return;
    }
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    const QModelIndex index = shown.list->model()->index(1, 0);
    ASSERT_FALSE(ticked(index));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    support::settle();
    EXPECT_TRUE(ticked(index));
    EXPECT_TRUE(item->state().checked);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    support::settle();
    EXPECT_FALSE(ticked(index));
    EXPECT_FALSE(item->state().checked);
}

// What a screen reader is told of a row's new state: the row, and whether it is ticked now.
struct Told {
    int row;
    bool checked;
    friend bool operator==(const Told&, const Told&) = default;
};

std::vector<Told>* toldStates = nullptr;

void recordState(QAccessibleEvent* event)
{
    if (!toldStates || event->type() != QAccessible::StateChanged
        || !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked)
        return;
    QAccessibleInterface* row = event->accessibleInterface();
    toldStates->push_back({event->child(), row && row->state().checked});
}

// Space on the keys' row, or its action, ticks it and the reader is told the row is ticked now,
// or unticked, as a check box tells; another row ticked, or a row without a tick, tells nothing.
TEST_P(TickedRows, TickingTheKeysRowTellsItsNewState)
{
    const ListCase& c = GetParam();
    const Shown shown = c.show();
    ASSERT_NE(shown.list, nullptr);
    QAbstractItemModel* model = shown.list->model();
    keyboard::showActive(*shown.list->window());
    shown.list->setFocus(Qt::TabFocusReason);
    shown.list->setCurrentIndex(model->index(1, 0));
    ASSERT_TRUE(shown.list->hasFocus());

    std::vector<Told> told;
    toldStates = &told;
    const AccessibleParts::Teller before = AccessibleParts::setTeller(&recordState);
    if (c.ticks) {
        QTest::keyClick(shown.list, Qt::Key_Space);
        support::settle();
        EXPECT_EQ(told, (std::vector<Told>{{1, true}}));
        QAccessible::queryAccessibleInterface(shown.list)->child(1)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        support::settle();
        EXPECT_EQ(told, (std::vector<Told>{{1, true}, {1, false}}));
        auto* ticks = qobject_cast<CheckListView*>(shown.list);
        ASSERT_NE(ticks, nullptr);
        ticks->toggle(model->index(0, 0));
        support::settle();
        EXPECT_EQ(told.size(), 2u);
    }
    emit model->dataChanged(model->index(0, 0), model->index(1, 0));
    EXPECT_EQ(told.size(), c.ticks ? 2u : 0u);
    AccessibleParts::setTeller(before);
    toldStates = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Lists, TickedRows, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tickedrowstest
