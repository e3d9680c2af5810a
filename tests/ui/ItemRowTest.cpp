/*
 * Checks how a cleanable item is shown and acted on, from the text helpers up through a painted
 * list row to the review sheet that lists such rows. Items are built by one helper and handed to a
 * model or sheet, which writes ticks back into the caller's own data, so the tests send clicks or
 * keys and then read that data. Reveal requests and the sheet's clean and close callbacks are only
 * recorded. Widgets must be exposed before a row is located or clicked. The application font and
 * the reduced-motion setting are global, so the tests that change them set them again before they
 * end.
 */
#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanableItemModel.h"
#include "ui/CleanableItemRow.h"
#include "ui/DisplayText.h"
#include "ui/EmptyStateView.h"
#include "ui/RevealService.h"
#include "ui/Theme.h"

#include "support/KeyStrokes.h"
#include "support/SizeRequests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace itemrowtest {
namespace {

// Records the requested paths and opens nothing, so a click test can tell both whether a reveal
// was asked for and for which path.
struct FakeReveal : RevealService {
    void reveal(const std::filesystem::path& path, QWidget*) override { revealed.push_back(path); }
    std::vector<std::filesystem::path> revealed;
};

// The display name is the last component of the path, so "/c/a" shows as "a". Fields not set here,
// such as the detail, the date and the safety level, keep their defaults, and tests set them when
// they matter.
CleanableItem item(const char* path, qint64 size, bool selected = false)
{
    CleanableItem entry;
    entry.url = path;
    entry.displayName = QString::fromUtf8(std::filesystem::path(path).filename().c_str());
    entry.sizeBytes = size;
    entry.isSelected = selected;
    return entry;
}

TEST(DisplayText, HostileTextBecomesOneSafeLine)
{
    // Both line breaks, \n and \r, become a visible return arrow, the tab becomes a plain space,
    // and the control character 0x01 becomes U+FFFD.
    EXPECT_EQ(safeDisplayText(QStringLiteral("a\nb\tc\r\x01")), QStringLiteral("a\u21B5b c\u21B5\uFFFD"));
    // U+202E reverses the text after it, which would make "fdp.exe" read as "exe.pdf". It is
    // replaced visibly rather than dropped, as is the isolate U+2066.
    EXPECT_EQ(safeDisplayText(QStringLiteral("invoice\u202Efdp.exe\u2066")), QStringLiteral("invoice\uFFFDfdp.exe\uFFFD"));
    EXPECT_EQ(safeDisplayText(QStringLiteral("plain name")), QStringLiteral("plain name"));
    // Marks steer only their neighbours; an Arabic percentage carries one and must not show it.
    EXPECT_EQ(safeDisplayText(QStringLiteral("\u0663\u0667\u066A\u061C a\u200Eb\u200F")),
              QStringLiteral("\u0663\u0667\u066A ab"));

    const QString longText = QStringLiteral("head") + QString(5000, QLatin1Char('x')) + QStringLiteral("tail");
    // The input has 4 + 5000 + 4 = 5008 characters. The limit of 100 counts the ellipsis too, and
    // the cut falls in the middle so that both ends stay readable.
    const QString cut = safeDisplayText(longText, 100);
    EXPECT_EQ(cut.size(), 100);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("head")));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("tail")));
    EXPECT_TRUE(cut.contains(QChar(0x2026)));
    // Never half of a surrogate pair at the cut.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100);
    // Each emoji takes two UTF-16 units. With a limit of 11 and one unit for the ellipsis, 10
    // remain, and an even split of 5 and 5 would break a pair on both sides.
    for (QChar c : safeDisplayText(emoji, 11))
        EXPECT_NE(c.unicode(), 0xFFFD);

    // The bytes E9 and FF do not form valid UTF-8 here. Linux allows such file names, so the
    // readable part must survive and the rest show as replacement characters.
    const QString path = safeDisplayPath(std::string("/tmp/caf\xe9-\xff"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("/tmp/caf")));
    EXPECT_TRUE(path.contains(QChar::ReplacementCharacter));

    // Qt tooltips render text that looks like HTML as rich text, so the markup in a file name has
    // to be escaped to appear as typed.
    const QString tip = plainToolTip(QStringLiteral("/tmp/<b>bold</b>"));
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;")));
}

TEST(RevealService, UrlsSpellThePathBytesExactly)
{
    // The lone byte E9 must come out as %E9, since re-encoding it as UTF-8 (%C3%A9) would name
    // another file. Unescaped, # would start a fragment and ? a query, cutting the path short.
    const std::filesystem::path odd = std::string("/home/u/caf\xe9 #1/notes?.txt");
    EXPECT_EQ(RevealService::fileUrl(odd).toString(QUrl::FullyEncoded),
              QStringLiteral("file:///home/u/caf%E9%20%231/notes%3F.txt"));
    EXPECT_EQ(RevealService::parentFolderUrl(odd).toString(QUrl::FullyEncoded),
              QStringLiteral("file:///home/u/caf%E9%20%231"));
    // The root has no parent above it, so its parent folder is the root itself.
    EXPECT_EQ(RevealService::parentFolderUrl("/").toString(QUrl::FullyEncoded), QStringLiteral("file:///"));
}

TEST(CleanableItemRow, AgeLineWithAndWithoutADate)
{
    CleanableItem entry = item("/tmp/a", 1);
    // One clock reading serves both the call and the expected text, so the relative date cannot
    // differ between them.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(CleanableItemRow::ageText(entry, now), localizedFormat(QStringLiteral("comp.itemRow.modified"), {QStringLiteral("—")}));
    entry.modifiedDate = now.addDays(-2);
    EXPECT_EQ(CleanableItemRow::ageText(entry, now),
              localizedFormat(QStringLiteral("comp.itemRow.modified"), {formatRelativeDate(entry.modifiedDate, now)}));
}

// A detail is shown whole, on as many lines as it wraps onto: the row grows with it, and only
// text past the display limit of 2048 characters is left out.
TEST(CleanableItemRow, ADetailShowsEveryLineItWrapsOnto)
{
    CleanableItem entry = item("/tmp/a", 1);
    const qreal plain = CleanableItemRow::heightFor(entry, 600);
    // The expected growth is given in line heights of the size 10 theme font, so the checks hold
    // whatever font is installed.
    const qreal line = QFontMetricsF(Theme::font(10)).height();
    entry.detail = QStringLiteral("short");
    const qreal oneLine = CleanableItemRow::heightFor(entry, 600);
    EXPECT_GT(oneLine, plain);
    entry.detail = QString(QStringLiteral("word ")).repeated(200);   // some twelve lines at this width
    const qreal long200 = CleanableItemRow::heightFor(entry, 600);
    // Five lines more than a one-line detail means at least six lines, which is also what the
    // geometry is asked for below.
    EXPECT_GE(long200 - oneLine, 5 * line) << "more than three lines";
    const CleanableItemRow::Geometry g = CleanableItemRow::geometry(QRectF(0, 0, 600, long200), entry, Qt::LeftToRight);
    EXPECT_GE(g.detail.height(), 6 * line);
    // Narrower, the same words take more lines.
    EXPECT_GT(CleanableItemRow::heightFor(entry, 380), long200);
    // This is 10,000 characters, well past the display limit. The 2048 that are kept still exceed
    // the 1000 characters of the 200 words above, so the row must be taller.
    entry.detail = QString(QStringLiteral("word ")).repeated(2000);
    EXPECT_GT(CleanableItemRow::heightFor(entry, 600), long200);
}

// Rows are measured with fonts taken once, so a change of the application font (a language
// with its own family) must measure them again, and going back gives the first heights.
TEST(CleanableItemRow, HeightsFollowTheApplicationFont)
{
    const QFont original = QApplication::font();
    CleanableItem plain = item("/tmp/a", 1);
    CleanableItem detailed = item("/tmp/b", 1);
    detailed.safety = SafetyLevel::risky;
    detailed.detail = QString(QStringLiteral("word ")).repeated(40);
    // The order matters when reading a failure: index 0 is the plain row, 1 the detailed row at
    // width 600, and 2 the same row at width 380.
    const auto heights = [&] {
        return std::vector<qreal>{CleanableItemRow::heightFor(plain, 600), CleanableItemRow::heightFor(detailed, 600),
                                  CleanableItemRow::heightFor(detailed, 380)};
    };
    // Starts from the original font each time, so only the family differs between measurements.
    const auto withFamily = [&](const char* family) {
        QFont font = original;
        font.setFamilies({QString::fromLatin1(family)});
        QApplication::setFont(font);
        return heights();
    };
    // Two families whose lines differ in height at the same pixel size.
    const std::vector<qreal> compact = withFamily("DejaVu Sans");
    const std::vector<qreal> tall = withFamily("Noto Sans");
    const std::vector<qreal> again = withFamily("DejaVu Sans");
    // Restored before any check, because GTEST_SKIP returns from the test at once and would leave
    // the changed font to the tests that follow.
    QApplication::setFont(original);
    // Equal heights suggest that both names resolved to the same fallback font, in which case the
    // rows could not differ either.
    if (QFontMetricsF(QFont(QStringLiteral("DejaVu Sans"))).height() == QFontMetricsF(QFont(QStringLiteral("Noto Sans"))).height())
        GTEST_SKIP() << "the two families are not both installed";
    for (std::size_t i = 0; i < compact.size(); ++i) {
        EXPECT_NE(compact[i], tall[i]) << i;
        EXPECT_EQ(compact[i], again[i]) << i;
    }
}

// Clicks on each part of a shown row, in both directions.
struct AreaCase {
    const char* name;
    // Picks the click position from the geometry at run time, since the rectangles depend on the
    // row's size and on the layout direction. Lambdas without captures convert to this pointer
    // type.
    QPointF (*point)(const CleanableItemRow::Geometry&);
    bool toggles;
    bool reveals;
};

// Eight areas in two directions give sixteen tests.
class RowClicks : public ::testing::TestWithParam<std::tuple<AreaCase, Qt::LayoutDirection>> {};

TEST_P(RowClicks, OnlyTheCheckboxAndTheNameBlockToggle)
{
    const auto& [area, direction] = GetParam();
    std::vector<CleanableItem> items{item("/home/u/.cache/thumbnails", 4096)};
    items[0].detail = QStringLiteral("detail");
    FakeReveal reveal;
    // The model works on this vector rather than on a copy: the click's effect is read from
    // items[0] below. The vector is declared first so that it outlives the model.
    CleanableItemModel model(items);
    QListView view;
    view.setLayoutDirection(direction);
    view.setModel(&model);
    // A view does not take ownership of its delegate, so the view is passed as parent to have the
    // delegate deleted with it.
    view.setItemDelegate(new CleanableItemRow(reveal, &view));
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.resize(700, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the view. The geometry has to be computed with the same rectangle, item and direction
    // as the row on screen.
    const QRect rowRect = view.visualRect(model.index(0));
    const auto g = CleanableItemRow::geometry(QRectF(rowRect), items[0], direction);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, area.point(g).toPoint());
    EXPECT_EQ(items[0].isSelected, area.toggles);
    EXPECT_EQ(reveal.revealed.size(), area.reveals ? 1u : 0u);
    if (area.reveals) {
        EXPECT_EQ(reveal.revealed.front(), items[0].url);
    }
}

// The spacer point is the middle of the gap between the name and size blocks, whichever comes
// first. With the name at 40 to 400 and the size at 500 to 580, the larger left is 500 and the
// smaller right 400, giving 450. Mirrored, the same formula still finds the gap.
INSTANTIATE_TEST_SUITE_P(ItemRow, RowClicks, ::testing::Combine(::testing::Values(
    AreaCase{"Checkbox",  [](const auto& g) { return g.checkbox.center(); }, true, false},
    AreaCase{"Name",      [](const auto& g) { return g.name.topLeft() + QPointF(3, 3); }, true, false},
    AreaCase{"Path",      [](const auto& g) { return g.path.center(); }, true, false},
    AreaCase{"EmptyPartOfNameBlock", [](const auto& g) { return QPointF(g.nameBlock.center().x(), g.nameBlock.bottom() - 1); }, true, false},
    AreaCase{"Size",      [](const auto& g) { return g.sizeBlock.center(); }, false, false},
    AreaCase{"Badge",     [](const auto& g) { return g.badge.center(); }, false, false},
    AreaCase{"Spacer",    [](const auto& g) { return QPointF((std::max(g.nameBlock.left(), g.sizeBlock.left()) + std::min(g.nameBlock.right(), g.sizeBlock.right())) / 2, g.sizeBlock.center().y()); }, false, false},
    AreaCase{"Reveal",    [](const auto& g) { return g.reveal.center(); }, false, true}),
    ::testing::Values(Qt::LeftToRight, Qt::RightToLeft)),
    [](const auto& info) {
        // GoogleTest requires unique parameter names of letters, digits and underscores, so the
        // parts are joined directly, as in "CheckboxRtl".
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Qt::RightToLeft ? "Rtl" : "Ltr");
    });

class ReviewSheet : public ::testing::Test {
protected:
    void SetUp() override { Appearance::setReduceMotion(true); }
    void TearDown() override { Appearance::setReduceMotion(false); }

    // The sheet edits the given result in place, so the result must outlive it; the tests declare
    // it first. The exposure check uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<CategoryReviewSheet> open(CategoryScanResult& result)
    {
        auto sheet = std::make_unique<CategoryReviewSheet>(result, [this] { ++cleaned; }, [this] { ++closed; }, reveal);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }

    FakeReveal reveal;
    int cleaned = 0;
    int closed = 0;
};

TEST_F(ReviewSheet, SelectAllSetsEveryItemAndTheCountsFollow)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(CleanCategoryID::userCache);
    result.items = {item("/c/a", 100), item("/c/b", 20, true), item("/c/c", 3)};
    auto sheet = open(result);
    // Builds the expected text through the same localized format, so the test does not depend on
    // the language in use.
    const auto count = [](qint64 selected, qint64 total) {
        return localizedFormat(QStringLiteral("comp.review.selectedCount"), {selected, total});
    };
    EXPECT_FALSE(sheet->selectAll()->isChecked());   // partial shows unticked
    EXPECT_EQ(sheet->countText(), count(1, 3));
    EXPECT_EQ(sheet->freedText(), formatBytes(20));
    EXPECT_TRUE(sheet->cleanButton()->isEnabled());

    // From a partial selection, a click selects everything: 100 + 20 + 3 = 123 bytes. Only the
    // next click, from a full selection, clears it.
    QTest::mouseClick(sheet->selectAll(), Qt::LeftButton);
    EXPECT_TRUE(result.allSelected());
    EXPECT_TRUE(sheet->selectAll()->isChecked());
    EXPECT_EQ(sheet->countText(), count(3, 3));
    EXPECT_EQ(sheet->freedText(), formatBytes(123));

    QTest::mouseClick(sheet->selectAll(), Qt::LeftButton);
    EXPECT_TRUE(result.selectedItems().empty());
    EXPECT_FALSE(sheet->cleanButton()->isEnabled());
    // With nothing selected the button is disabled, and a click on it must not reach the clean
    // callback.
    QTest::mouseClick(sheet->cleanButton(), Qt::LeftButton);
    EXPECT_EQ(cleaned, 0);

    // A row's tick lands in the caller's result and the select-all follows.
    sheet->model()->setData(sheet->model()->index(2), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(result.items[2].isSelected);
    EXPECT_EQ(sheet->countText(), count(1, 3));
    QTest::mouseClick(sheet->cleanButton(), Qt::LeftButton);
    EXPECT_EQ(cleaned, 1);

    // Escape only reports through the close callback. The sheet stays visible, since hiding it is
    // left to whoever opened it.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet.get(), Qt::Key_Return);   // Clean has no shortcut
    support::settleKeys();
    EXPECT_EQ(cleaned, 1);
}

class ReviewSheetKeys : public ReviewSheet, public ::testing::WithParamInterface<support::KeyStroke> {};

// Clean, Close and the select-all each answer only a clean stroke; Return on the select-all
// stands for the default, and the review has none.
TEST_P(ReviewSheetKeys, OnlyACleanStrokePressesTheFocusedButton)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(CleanCategoryID::userCache);
    // One item of two is ticked, so Clean is enabled from the start while the result is not yet
    // fully selected. A change in allSelected can then only come from the select-all.
    result.items = {item("/c/a", 100, true), item("/c/b", 20)};
    auto sheet = open(result);
    const support::KeyStroke& stroke = GetParam();
    sheet->cleanButton()->setFocus();
    support::sendStroke(sheet.get(), stroke);
    EXPECT_EQ(cleaned, stroke.answers ? 1 : 0);
    sheet->closeButton()->setFocus();
    support::sendStroke(sheet.get(), stroke);
    EXPECT_EQ(closed, stroke.answers ? 1 : 0);
    sheet->selectAll()->setFocus();
    support::sendStroke(sheet.get(), stroke);
    EXPECT_EQ(result.allSelected(), stroke.answers && stroke.key != Qt::Key_Return && stroke.key != Qt::Key_Enter);
    // Checked again at the end, so that a stroke on Close or on the select-all cannot have
    // triggered Clean as well.
    EXPECT_EQ(cleaned, stroke.answers ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(ReviewSheet, ReviewSheetKeys, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

TEST_F(ReviewSheet, TicksRepaintTheRowsWithoutLayingTheListOutAgain)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(CleanCategoryID::trash);
    for (int i = 0; i < 200; ++i)
        result.items.push_back(item("/t/entry", 10));
    auto sheet = open(result);
    auto* rows = new support::SizeRequests(*sheet->itemList());
    sheet->itemList()->doItemsLayout();
    support::settleLayouts();
    // Shows that the counter does see a full layout of the 200 rows; without this, a count of none
    // later on would prove nothing.
    ASSERT_GE(rows->asked, 200);

    CleanableItemModel* model = sheet->model();
    // The flag in each case says whether the list should be laid out again. Ticks leave row
    // heights alone, while a changed name may not. In Qt, dataChanged without roles means that any
    // role may have changed, so it has to count as a layout change too.
    const std::vector<support::ListChange> cases{
        {"select all", [&] { sheet->selectAll()->click(); }, false},
        {"one tick", [&] { model->toggle(7); }, false},
        {"a name changed", [&] { emit model->dataChanged(model->index(0), model->index(199), {Qt::DisplayRole}); }, true},
        {"anything changed", [&] { emit model->dataChanged(model->index(0), model->index(199)); }, true},
    };
    support::expectLayouts(*rows, cases, 200);
    // The cases ran in order: select all ticked every row, then the toggle of row 7 unticked that
    // one.
    EXPECT_TRUE(result.items[0].isSelected);
    EXPECT_FALSE(result.items[7].isSelected);
}

TEST(ReviewSheetTotals, NegativeSizesCountAsNothingAndTheSumNeverWraps)
{
    CategoryScanResult result;
    // The selected sizes are 100 and -4096. The negative one counts as 0 instead of reducing the
    // sum, and the 7 is not selected, so 100 remains.
    result.items = {item("/c/a", 100, true), item("/c/b", -4096, true), item("/c/c", 7, false)};
    EXPECT_EQ(CategoryReviewSheet::freedBytes(result), 100);
    const qint64 max = std::numeric_limits<qint64>::max();
    // Adding the largest value to itself would overflow a signed 64-bit integer, so the sum has to
    // stop at the maximum.
    result.items = {item("/c/a", max, true), item("/c/b", max, true)};
    EXPECT_EQ(CategoryReviewSheet::freedBytes(result), max);
}

TEST_F(ReviewSheet, AnEmptyResultShowsTheEmptyState)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(CleanCategoryID::trash);
    auto sheet = open(result);
    // An assertion that ends the test, because the lines below dereference this pointer.
    ASSERT_NE(sheet->emptyState(), nullptr);
    EXPECT_EQ(sheet->emptyState()->height(), 280);
    EXPECT_EQ(sheet->emptyState()->title(), localized(QStringLiteral("comp.review.empty")));
    // With no items there is nothing to select, so the control does not exist and callers must
    // expect a null pointer.
    EXPECT_EQ(sheet->selectAll(), nullptr);
    EXPECT_EQ(sheet->freedText(), formatBytes(0));
    EXPECT_FALSE(sheet->cleanButton()->isEnabled());
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    // The secondary action is the kit's capsule, standing as tall as the Clean button beside it.
    EXPECT_EQ(sheet->closeButton()->height(), sheet->cleanButton()->height());
    EXPECT_EQ(sheet->closeButton()->geometry().center().y(), sheet->cleanButton()->geometry().center().y());
}

} // namespace
} // namespace itemrowtest
