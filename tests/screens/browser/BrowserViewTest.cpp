// The browser-data screen's selection bar: the chosen amount in counting tabular digits and the
// Clean button as the large control.
#include "screens/browser/BrowserView.h"

#include "common/Formatters.h"
#include "models/BrowserDataKind.h"
#include "support/DeferredServices.h"
#include "ui/Appearance.h"
#include "ui/CountingFigure.h"
#include "ui/PrimaryGradientButton.h"

#include <QTest>

#include <gtest/gtest.h>

using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace browserviewtest {
namespace {

BrowserDataItem dataOf(BrowserDataKind kind, const char* path, qint64 size, bool selected)
{
    BrowserDataItem item;
    item.browser = BrowserKind::firefox;
    item.kind = kind;
    item.paths = {path};
    item.sizeBytes = size;
    item.isSelected = selected;
    return item;
}

TEST(BrowserViewSelection, TheAmountCountsUpBesideTheLargeCleanButton)
{
    const bool reduced = Appearance::reduceMotion();
    Appearance::setReduceMotion(false);
    support::DeferredServices fake;
    auto model = std::make_unique<BrowserViewModel>(fake.services.get());
    model->setEngine(fake.engine.engine());
    model->setRunningApplications(fake.running);
    BrowserViewModel* vm = model.get();
    BrowserView view(std::move(model));
    view.resize(860, 700);
    view.show();
    if (fake.browser->installedCalls.empty())
        vm->refresh();
    fake.browser->installedCalls.back().reply.resolve(std::vector<BrowserKind>{BrowserKind::firefox});
    settle();
    fake.browser->dataCalls.back().reply.resolve(std::vector<BrowserDataItem>{
        dataOf(BrowserDataKind::cache, "/h/.cache/mozilla/firefox/p/cache2", 700'000, true),
        dataOf(BrowserDataKind::cookies, "/h/.mozilla/firefox/p/cookies.sqlite", 300'000, false)});
    settle();

    CountingFigure* amount = view.selectedSizeFigure();
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(view.selectedSizeText(), formatBytes(700'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !amount->isCounting(); }, 2000));

    vm->setItemSelected(dataOf(BrowserDataKind::cookies, "", 0, false).id(), true);
    settle();
    EXPECT_EQ(view.selectedSizeText(), formatBytes(1'000'000)) << "the figure settles on the new amount";
    EXPECT_TRUE(amount->isCounting());
    EXPECT_LT(amount->shownValue(), 1'000'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !amount->isCounting(); }, 2000));
    EXPECT_EQ(amount->shownText(), formatBytes(1'000'000));

    const PrimaryGradientButton regular(QStringLiteral("Clean"), QStringLiteral("trash"));
    EXPECT_GT(view.cleanButton()->sizeHint().height(), regular.sizeHint().height());
    EXPECT_GT(view.cleanButton()->font().pixelSize(), regular.font().pixelSize());
    Appearance::setReduceMotion(reduced);
}

} // namespace
} // namespace browserviewtest
