#include "DashboardFakes.h"

#include "app/NavigationModel.h"
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "models/CleanCategoryID.h"
#include "screens/ToneColor.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/KeyboardDriving.h"
#include "screens/monitors/SensorInspector.h"
#include "support/KeyStrokes.h"
#include "support/SheetHost.h"
#include "support/SpokenText.h"
#include "ui/CapsuleButton.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ColorContrast.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/FitLabel.h"
#include "ui/GlanceTile.h"
#include "ui/InfoBanner.h"
#include "ui/LanguageFonts.h"
#include "ui/MetricCard.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ProcessRow.h"
#include "ui/RingGauge.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/SpaceBubbleChart.h"
#include "ui/StatusEyebrow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "support/InterfaceLanguage.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace dashtest;
namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace dashboardviewtest {
namespace {

QString text(const char* key)
{
    return localized(QString::fromLatin1(key));
}

class DashboardScreen : public ::testing::Test {
protected:
    DashboardScreen()
    {
        fakes.monitor->cpu = {CPUSnapshot{}, CPUSnapshot{0.93, 0.5, 0.4, 0.07, {}, 8}};
        view = std::make_unique<DashboardView>(*fakes.services, [&](NavItem item) { navigation.setSelection(item); }, false, fakes.model());
        view->resize(1100, 1600);
    }
    ~DashboardScreen() override
    {
        view.reset();
        support::settle();
    }

    DashboardViewModel& model() { return view->model(); }

    // Scan now to its end: the refresh's sample, the estimate, then the forced overview.
    void scan(std::vector<FolderEstimate> estimate)
    {
        view->scanNowButton()->click();
        ASSERT_TRUE(finishSample(fakes, model()));
        ASSERT_TRUE(until([&] { return !fakes.storage->calls.empty(); }));
        fakes.storage->calls.back().reply.resolve(std::move(estimate));
        ASSERT_TRUE(until([&] { return model().lastScan().has_value(); }));
    }

    // The quick clean's scan answers with one cache entry of 5000 bytes.
    void answerQuickClean(std::size_t call)
    {
        CleanableItem cache;
        cache.url = fakes.home.path() / ".cache/app";
        cache.displayName = QStringLiteral("app");
        cache.sizeBytes = 5000;
        fakes.scanner->calls[call].reply.resolve(
            {CategoryScanResult{CleanCategory::lookup(CleanCategoryID::userCache), {cache}}});
    }

    Fakes fakes;
    NavigationModel navigation;
    std::unique_ptr<DashboardView> view;
};

TEST_F(DashboardScreen, AFreshScreenInvitesAScanAndShowsTheInitialReadings)
{
    EXPECT_EQ(view->homeState(), DashboardRules::HomeState::notScanned);
    EXPECT_EQ(view->statusEyebrow()->shownText(), text("home.notScanned").toUpper());
    EXPECT_EQ(view->statusEyebrow()->color(), toneColor(Tone::warning));
    EXPECT_TRUE(view->headline()->isHidden());
    EXPECT_TRUE(view->healthCapsule()->isHidden());
    EXPECT_FALSE(view->scanNowButton()->isHidden());
    EXPECT_TRUE(view->cleanButton()->isHidden() || view->cleanButton()->parentWidget()->isHidden());
    EXPECT_FALSE(view->chartPlaceholder()->isHidden());
    EXPECT_TRUE(view->chart()->isHidden());
    EXPECT_GE(view->chartPlaceholder()->minimumHeight(), 240);
    ASSERT_NE(view->measuringLabel(), nullptr);
    EXPECT_TRUE(view->processRows().empty());
    EXPECT_EQ(view->outcomeBanner(), nullptr);

    // The tiles wait for their figures but keep their units.
    ASSERT_EQ(view->tiles().size(), 4u);
    for (GlanceTile* tile : view->tiles())
        EXPECT_EQ(tile->valueLabel()->text(), QStringLiteral("\u2014"));
    EXPECT_NE(view->tiles()[1]->accessibleName().indexOf(text("tile.speed.unit")), -1);
    EXPECT_NE(view->tiles()[2]->accessibleName().indexOf(QStringLiteral("/ 100")), -1);
    EXPECT_NE(view->tiles()[3]->accessibleName().indexOf(
                  localizedFormat(QStringLiteral("tile.apps.caption"), {qint64(0)})),
              -1);

    ASSERT_EQ(view->metricCards().size(), 6u);
    const MetricCard::Fields& battery = view->metricCards()[3]->fields();
    EXPECT_EQ(battery.value, QStringLiteral("AC"));
    EXPECT_EQ(battery.icon, QStringLiteral("powerplug.fill"));
    const MetricCard::Fields& temperature = view->metricCards()[5]->fields();
    EXPECT_EQ(temperature.value, text("dash.temp.unavailable"));
    EXPECT_EQ(temperature.caption, text("dash.temp.unsupported"));
    // Nothing samples until asked.
    support::settle();
    EXPECT_EQ(fakes.monitor->cpuCalls, 0);
}

// At the least window the scan prompt takes the two lines a longer language needs, both shown
// whole, and the body text under it shows all its lines.
TEST(DashboardPrompt, ShowsItsLinesWholeAtTheLeastWindow)
{
    const InterfaceLanguage restore;
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar, Lang::ja}) {
        InterfaceLanguage::use(lang);
        Fakes fakes;
        NavigationModel navigation;
        DashboardView view(*fakes.services, [&](NavItem item) { navigation.setSelection(item); }, false, fakes.model());
        // The detail column of the least window, beside the sidebar.
        view.resize(1080 - 244, 660);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        auto* prompt = view.findChild<FitLabel*>(QStringLiteral("scanPrompt"));
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(prompt->isVisible());
        const std::string where = rawValue(lang).toStdString();
        EXPECT_GE(prompt->height(), prompt->heightForWidth(prompt->width())) << where;
        // The body under it too, held to 420 wide in a card that is wider.
        for (QLabel* label : prompt->parentWidget()->findChildren<QLabel*>()) {
            if (label->isVisible() && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << where << ": " << label->text().toStdString();
            }
        }
        view.hide();
        support::settle();
    }
}

TEST_F(DashboardScreen, ScanNowShowsTheFigureThenTheCleanButtonWithoutTheTrash)
{
    scan({{"/h/.cache", CleanCategoryID::userCache, 40'000'000},
          {"/h/.local/share/Trash/files", CleanCategoryID::trash, 3'000'000}});
    EXPECT_EQ(view->homeState(), DashboardRules::HomeState::ready);
    EXPECT_FALSE(view->headline()->isHidden());
    EXPECT_EQ(view->statusEyebrow()->color(), toneColor(Tone::success));
    EXPECT_EQ(view->figureText(), formatBytes(43'000'000));
    EXPECT_EQ(view->cleanButtonSize(), formatBytes(40'000'000));
    EXPECT_TRUE(view->scanNowButton()->parentWidget()->isHidden());
    EXPECT_FALSE(view->healthCapsule()->isHidden());
    EXPECT_EQ(view->healthText(), DashboardRules::healthText(model().health().score));
    // The forced overview went out.
    EXPECT_EQ(fakes.listing->calls.size(), 1u);
    EXPECT_NE(view->tiles()[0]->accessibleName().indexOf(DashboardRules::splitSize(formatBytes(43'000'000)).number.value()),
              -1);

    // The processor card reads the second sample; 93 % is in danger.
    const MetricCard::Fields& cpu = view->metricCards()[2]->fields();
    EXPECT_EQ(cpu.value, formatPercent(0.93, 0));
    EXPECT_EQ(cpu.statusColor, toneColor(Tone::danger));
    EXPECT_EQ(view->diskSummaryText(),
              localizedFormat(QStringLiteral("home.diskSummary"), {formatBytes(400), formatBytes(1000)}));
}

// The storage detail's reclaimable line and the cleanup tile beside it read one figure: "—"
// until a scan has measured, then the same size, the open sheet following the scan.
TEST_F(DashboardScreen, TheStorageDetailAndTheCleanupTileReadOneReclaimableFigure)
{
    const auto sheetFigure = [&]() -> QString {
        for (const MetricDetailRow& row : view->detailSheet()->shownRows())
            if (row.title == text("dash.reclaimable"))
                return row.value;
        ADD_FAILURE() << "no reclaimable line";
        return {};
    };
    view->metricCards()[0]->fields().action();
    ASSERT_NE(view->detailSheet(), nullptr);
    ASSERT_EQ(view->detailSheet()->metric(), DashboardMetric::storage);
    EXPECT_EQ(sheetFigure(), QStringLiteral("\u2014"));
    EXPECT_EQ(view->tiles()[0]->valueLabel()->text(), QStringLiteral("\u2014"));

    // A refresh alone leaves both unknown; a completed scan gives both the estimate.
    model().refresh();
    ASSERT_TRUE(finishSample(fakes, model()));
    EXPECT_EQ(sheetFigure(), QStringLiteral("\u2014"));
    QPointer<MetricDetailSheet> sheet = view->detailSheet();
    scan({{"/h/.cache", CleanCategoryID::userCache, 40'000'000},
          {"/h/.local/share/Trash/files", CleanCategoryID::trash, 3'000'000}});
    ASSERT_EQ(view->detailSheet(), sheet.data()) << "the same sheet, redrawn";
    EXPECT_EQ(sheetFigure(), formatBytes(43'000'000));
    const DashboardRules::SizeParts parts = DashboardRules::splitSize(sheetFigure());
    ASSERT_TRUE(parts.number);
    EXPECT_EQ(view->tiles()[0]->valueLabel()->text(), *parts.number);
    view->closeDetail();
}

// The Clean button paints its own label; its focus ring is still drawn, and seen on its fill:
// along the top edge the focused button stands at least 3:1 from the same button at rest.
TEST_F(DashboardScreen, TheCleanButtonShowsItsFocusRing)
{
    scan({{"/h/.cache", CleanCategoryID::userCache, 40'000'000}});
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    CapsuleButton* clean = view->cleanButton();
    ASSERT_TRUE(clean->isVisible());
    const auto drawn = [&] {
        QImage image(clean->size(), QImage::Format_ARGB32);
        image.fill(Theme::surface().resolve(schemeOf(*clean)));
        clean->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    clean->clearFocus();
    const QImage rest = drawn();
    clean->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(clean->hasFocus());
    const QImage focused = drawn();
    int columns = 0, seen = 0;
    for (int x = clean->height(); x < clean->width() - clean->height(); ++x, ++columns) {
        double strongest = 1;
        for (int y = 0; y < 6; ++y)
            strongest = std::max(strongest, contrastRatio(focused.pixelColor(x, y), rest.pixelColor(x, y)));
        seen += strongest >= 3 ? 1 : 0;
    }
    EXPECT_GT(columns, 0);
    EXPECT_EQ(seen, columns);
}

TEST_F(DashboardScreen, ButtonsFollowTheBusyFlags)
{
    view->scanNowButton()->click();
    // A refresh runs: Scan now and the header's Refresh wait for it.
    EXPECT_FALSE(view->scanNowButton()->isEnabled());
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    ASSERT_TRUE(finishSample(fakes, model()));
    ASSERT_TRUE(until([&] { return model().isEstimating(); }));
    // The first estimate: the spinner and the post-scan row, Scan again held, Clean free.
    EXPECT_EQ(view->homeState(), DashboardRules::HomeState::estimating);
    EXPECT_TRUE(view->scanNowButton()->parentWidget()->isHidden());
    EXPECT_TRUE(view->cleanButton()->isEnabled());
    EXPECT_FALSE(view->scanAgainButton()->isEnabled());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_TRUE(view->statusEyebrow()->shownText() == text("home.notScanned").toUpper());
}

TEST_F(DashboardScreen, TheDetailAndTheConfirmationSitOnTheScreensWindow)
{
    support::SheetHost host(view.get());
    view->metricCards()[0]->fields().action();
    ASSERT_NE(view->detailSheet(), nullptr);
    support::expectSeatedOn(view->detailSheet(), host.window());
    view->detailSheet()->closeButton()->click();

    scan({});
    view->cleanButton()->click();
    answerQuickClean(0);
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    support::expectSeatedOn(view->confirmSheet(), host.window());
    view->confirmSheet()->cancelButton()->click();
}

TEST_F(DashboardScreen, CleanAsksThenMovesToTheTrashAndReports)
{
    scan({});
    const fs::path home = fakes.home.path();
    view->cleanButton()->click();
    ASSERT_EQ(fakes.scanner->calls.size(), 1u);
    EXPECT_FALSE(view->cleanButton()->isEnabled());
    CleanableItem cache;
    cache.url = home / ".cache/app";
    cache.displayName = QStringLiteral("app");
    cache.sizeBytes = 5000;
    fakes.scanner->calls[0].reply.resolve({CategoryScanResult{CleanCategory::lookup(CleanCategoryID::userCache), {cache}}});
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    ConfirmCleanSheet* sheet = view->confirmSheet();
    EXPECT_EQ(sheet->mode(), RemovalMode::trash);

    // Cancel forgets the items.
    sheet->cancelButton()->click();
    ASSERT_TRUE(until([&] { return view->confirmSheet() == nullptr; }));
    EXPECT_TRUE(model().pendingItems().empty());

    view->cleanButton()->click();
    fakes.scanner->calls[1].reply.resolve({CategoryScanResult{CleanCategory::lookup(CleanCategoryID::userCache), {cache}}});
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    view->confirmSheet()->confirmButton()->click();
    ASSERT_TRUE(until([&] { return view->confirmSheet() == nullptr; }));
    ASSERT_EQ(fakes.engine.batches.size(), 1u);
    EXPECT_EQ(fakes.engine.batches[0].batch.mode, RemovalMode::trash);
    fakes.engine.finish(0);
    ASSERT_TRUE(until([&] { return view->outcomeBanner() != nullptr; }));
    EXPECT_EQ(view->outcomeBanner()->banner()->message(),
              localizedFormat(QStringLiteral("stor.outcomeSuccess"), {formatBytes(5000), qint64(1)}));
}

// Clean waits for its own work with the keyboard on it, not on Review beside it: Escape on the
// sheet gives the keyboard back to Clean, and Return there asks again rather than leaving.
TEST_F(DashboardScreen, AfterTheConfirmationTheKeyboardIsBackOnClean)
{
    scan({});
    keyboard::showActive(*view);
    CapsuleButton* clean = view->cleanButton();
    ASSERT_TRUE(keyboard::tabTo(*view, clean));
    QTest::keyClick(clean, Qt::Key_Return);
    ASSERT_EQ(fakes.scanner->calls.size(), 1u);
    EXPECT_FALSE(clean->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), view->reviewButton()) << "not on Review while Clean works";
    answerQuickClean(0);
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    ConfirmCleanSheet* sheet = view->confirmSheet();
    sheet->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*sheet));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return view->confirmSheet() == nullptr; }));
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    EXPECT_EQ(QApplication::focusWidget(), clean);

    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
    support::settle();
    EXPECT_TRUE(navigation.selection() == NavItem::dashboard) << "Return left the screen";
    EXPECT_EQ(fakes.scanner->calls.size(), 2u) << "Return on Clean asks again";
}

// The same screen in a language of the test's choosing.
class DashboardInLanguage : public DashboardScreen, public ::testing::WithParamInterface<Lang> {
protected:
    DashboardInLanguage()
    {
        InterfaceLanguage::use(GetParam());
        view = std::make_unique<DashboardView>(*fakes.services, [&](NavItem item) { navigation.setSelection(item); },
                                               false, fakes.model());
    }
    ~DashboardInLanguage() override
    {
        view.reset();
        support::settle();
        InterfaceLanguage::use(Lang::en);
    }
};

struct HeldKey {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

class DashboardHeldKey : public DashboardScreen, public ::testing::WithParamInterface<HeldKey> {
protected:
    support::KeyStroke::Key key(QEvent::Type type, quint64 at) const
    {
        return {type, GetParam().key, false, GetParam().modifiers, at};
    }
    // The held key's repeats, as a busy machine with a screen reader delivers them, reach
    // whatever has the keyboard.
    void repeat(quint64 from)
    {
        for (const support::KeyStroke::Key& event : support::busyRepeats(GetParam().key, GetParam().modifiers, from)) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            support::sendKey(focused, event);
        }
    }
};

// One long hold across the whole round: on Cancel, then on Clean once a click on Cancel hands the
// keyboard back, then in the sheet a click on Clean opens again, its focus on Move to Trash from
// the start. Nothing is pressed by it and nothing opens; a press of its own, after, confirms.
TEST_P(DashboardHeldKey, OnABusyMachineAHoldNeitherCancelsNorAsksAgainNorCleans)
{
    scan({});
    keyboard::showActive(*view);
    CapsuleButton* clean = view->cleanButton();
    ASSERT_TRUE(keyboard::tabTo(*view, clean));
    QTest::keyClick(clean, Qt::Key_Return);
    answerQuickClean(0);
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    QPointer<ConfirmCleanSheet> sheet = view->confirmSheet();
    sheet->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*sheet));
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->cancelButton()));

    support::sendKey(sheet->cancelButton(), key(QEvent::KeyPress, 1000));
    ASSERT_NO_FATAL_FAILURE(repeat(1660));
    support::settle();
    ASSERT_TRUE(sheet && view->confirmSheet() == sheet) << "Cancel was not pressed";

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return view->confirmSheet() == nullptr; }));
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    ASSERT_EQ(QApplication::focusWidget(), clean);
    ASSERT_NO_FATAL_FAILURE(repeat(6000));
    support::settle();
    EXPECT_EQ(fakes.scanner->calls.size(), 1u) << "Clean was not pressed";
    ASSERT_EQ(view->confirmSheet(), nullptr) << "nothing opened";

    QTest::mouseClick(clean, Qt::LeftButton);
    ASSERT_EQ(fakes.scanner->calls.size(), 2u);
    answerQuickClean(1);
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    sheet = view->confirmSheet();
    sheet->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*sheet));
    ASSERT_EQ(QApplication::focusWidget(), sheet->confirmButton());
    ASSERT_NO_FATAL_FAILURE(repeat(11000));
    support::sendKey(sheet->confirmButton(), key(QEvent::KeyRelease, 16000));
    support::settle();
    EXPECT_TRUE(fakes.engine.batches.empty()) << "nothing was removed";
    ASSERT_TRUE(sheet && view->confirmSheet() == sheet);
    support::settleKeys();

    support::sendKey(sheet->confirmButton(), key(QEvent::KeyPress, 20000));
    support::sendKey(sheet->confirmButton(), key(QEvent::KeyRelease, 20090));
    EXPECT_TRUE(until([&] { return fakes.engine.batches.size() == 1u; })) << "a press of its own confirms";
}

INSTANTIATE_TEST_SUITE_P(DashboardScreen, DashboardHeldKey,
                         ::testing::Values(HeldKey{"Return", Qt::Key_Return, Qt::NoModifier},
                                           HeldKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
                                           HeldKey{"Space", Qt::Key_Space, Qt::NoModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// A live card opens its detail on Return, Enter or Space as a button would: once for a clean
// stroke; never for a held key, however its repeats arrive, or a press released after the focus
// moved on to the next card.
class DashboardCardStrokes : public DashboardScreen, public ::testing::WithParamInterface<support::KeyStroke> {};

TEST_P(DashboardCardStrokes, OnlyACleanStrokeOpensTheCardsDetail)
{
    keyboard::showActive(*view);
    MetricCard* card = view->metricCards()[1];
    ASSERT_TRUE(until([&] { return card->isVisible(); })) << "the live cards show";
    ASSERT_TRUE(keyboard::tabTo(*view, card));
    support::sendStroke(view.get(), GetParam());
    support::settle();
    const bool opens = GetParam().answers && GetParam().key != Qt::Key_Select;
    EXPECT_EQ(view->detailSheet() != nullptr, opens);
    if (opens) {
        EXPECT_EQ(view->detailMetric(), DashboardMetric::memory);
    }
}

INSTANTIATE_TEST_SUITE_P(DashboardScreen, DashboardCardStrokes, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// At the least window a quick clean's outcome is brought into sight where it stands, under the
// processes: one that found nothing as well as one that removed something. It stays in sight
// while the refresh and estimate that follow regrow the home card above it, unless the person
// scrolled; and the keyboard, which pressed Clean far above, is never left out of sight.
TEST_P(DashboardInLanguage, TheOutcomeAndTheKeyboardStayInSightAtTheLeastWindow)
{
    // The detail column of the least window, beside the sidebar and under the header.
    view->resize(1080 - 244, 630);
    keyboard::showActive(*view);
    view->metricCards();
    auto* area = view->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const auto inSight = [&](const QWidget* widget) {
        if (!widget || !widget->isVisible())
            return false;
        const QRect shown(widget->mapTo(area->viewport(), QPoint()), widget->size());
        return area->viewport()->rect().contains(shown);
    };
    const auto outcomeInSight = [&] { return inSight(view->outcomeBanner()); };
    const auto keyboardInSight = [&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && view->isAncestorOf(focused) && inSight(focused);
    };
    const auto refreshAndEstimate = [&](std::vector<FolderEstimate> estimate) {
        const std::size_t estimates = fakes.storage->calls.size();
        ASSERT_TRUE(finishSample(fakes, model()));
        ASSERT_TRUE(until([&] { return fakes.storage->calls.size() > estimates; }));
        fakes.storage->calls.back().reply.resolve(std::move(estimate));
        ASSERT_TRUE(until([&] { return !model().isEstimating() && !model().isLoading(); }));
        support::settle();
    };
    const auto wheelToTheTop = [&] {
        QScrollBar* bar = area->verticalScrollBar();
        for (int turn = 0; turn < 50 && bar->value() > 0; ++turn) {
            const QPointF at = area->viewport()->rect().center();
            QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &wheel);
        }
        return bar->value() == 0;
    };
    const std::vector<FolderEstimate> inTheTrash{{"/h/.local/share/Trash/files", CleanCategoryID::trash, 3'000'000}};
    scan(inTheTrash);
    CapsuleButton* clean = view->cleanButton();

    // Clean 0 KB: nothing to take, and the empty outcome says so.
    ASSERT_TRUE(keyboard::tabTo(*view, clean));
    QTest::keyClick(clean, Qt::Key_Return);
    ASSERT_EQ(fakes.scanner->calls.size(), 1u);
    fakes.scanner->calls[0].reply.resolve({});
    ASSERT_TRUE(until([&] { return model().lastOutcome().has_value(); }));
    EXPECT_EQ(model().lastOutcome()->removedCount, 0);
    EXPECT_TRUE(until(outcomeInSight));
    support::settle();
    EXPECT_TRUE(outcomeInSight());
    EXPECT_TRUE(keyboardInSight()) << "the focus is out of sight";
    EXPECT_EQ(support::heardAtFocus().toStdString(), view->outcomeBanner()->banner()->message().toStdString())
        << "the banner is heard by its text";

    // Read from the top again, the page stays there through a refresh.
    ASSERT_TRUE(wheelToTheTop());
    ASSERT_FALSE(outcomeInSight());
    view->refreshButton()->click();
    refreshAndEstimate(inTheTrash);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the page was taken from where the person scrolled";

    // A clean that removes something, then the refresh and estimate that follow it.
    ASSERT_TRUE(keyboard::tabTo(*view, clean));
    QTest::keyClick(clean, Qt::Key_Return);
    ASSERT_EQ(fakes.scanner->calls.size(), 2u);
    answerQuickClean(1);
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    view->confirmSheet()->confirmButton()->click();
    ASSERT_TRUE(until([&] { return view->confirmSheet() == nullptr; }));
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    ASSERT_EQ(fakes.engine.batches.size(), 1u);
    fakes.engine.finish(0);
    ASSERT_TRUE(until([&] { return model().lastOutcome()->removedCount == 1; }));
    EXPECT_TRUE(until(outcomeInSight));
    refreshAndEstimate({{"/h/.cache", CleanCategoryID::userCache, 40'000'000},
                        {"/h/.local/share/Trash/files", CleanCategoryID::trash, 3'005'000}});
    ASSERT_TRUE(until([&] { return !model().isCleaning() && clean->isEnabled(); }));
    support::settle();
    EXPECT_TRUE(outcomeInSight()) << "the regrown home card pushed the outcome away";
    ASSERT_TRUE(keyboardInSight()) << "the focus is out of sight";

    // Where the keyboard rests, it is seen.
    QWidget* focused = QApplication::focusWidget();
    const QImage withFocus = focused->grab().toImage();
    focused->clearFocus();
    EXPECT_NE(focused->grab().toImage(), withFocus) << "no ring where the keyboard rests";
}

INSTANTIATE_TEST_SUITE_P(DashboardScreen, DashboardInLanguage, ::testing::Values(Lang::en, Lang::ar),
                         [](const auto& info) { return rawValue(info.param).toStdString(); });

// Scan now hides itself while it works: the keyboard waits in its card, not on a control the
// window would pass it to, so the next Space and Return neither leave the screen nor start or
// open anything, during the scan and after it.
TEST_F(DashboardScreen, AfterScanNowByKeyboardTheNextKeysDoNothing)
{
    keyboard::showActive(*view);
    QAbstractButton* scanNow = view->scanNowButton();
    ASSERT_TRUE(keyboard::tabTo(*view, scanNow));
    QTest::keyClick(scanNow, Qt::Key_Space);
    support::settle();
    ASSERT_TRUE(model().isSampling() || model().isEstimating());

    const auto shown = navigation.selection();
    const auto pressKeys = [&](const char* when) {
        const std::size_t estimates = fakes.storage->calls.size();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << when;
            QTest::keyClick(focused, key);
            support::settle();
        }
        EXPECT_TRUE(navigation.selection() == shown) << when << ": a key left the screen";
        EXPECT_EQ(fakes.storage->calls.size(), estimates) << when << ": a key scanned again";
        EXPECT_TRUE(fakes.scanner->calls.empty()) << when << ": a key began a clean";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << when << ": a key opened a sheet";
    };
    pressKeys("while it scans");
    ASSERT_TRUE(finishSample(fakes, model()));
    ASSERT_TRUE(until([&] { return !fakes.storage->calls.empty(); }));
    fakes.storage->calls.back().reply.resolve({});
    ASSERT_TRUE(until([&] { return model().lastScan().has_value(); }));
    support::settle();
    pressKeys("after the scan");
}

TEST_F(DashboardScreen, CardsOpenTheirDetailAndTilesTheirScreens)
{
    const DashboardMetric order[] = {DashboardMetric::storage, DashboardMetric::memory,  DashboardMetric::cpu,
                                     DashboardMetric::battery, DashboardMetric::network, DashboardMetric::temperature};
    for (std::size_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(view->metricCards()[i]->fields().action);
        view->metricCards()[i]->fields().action();
        EXPECT_EQ(view->detailMetric(), order[i]);
        ASSERT_NE(view->detailSheet(), nullptr);
        EXPECT_EQ(view->detailSheet()->metric(), order[i]);
        EXPECT_EQ(view->metricCards()[i]->fields().title, text(titleKey(order[i]).toLatin1().constData()));
    }
    view->detailSheet()->closeButton()->click();
    EXPECT_FALSE(view->detailMetric());

    // Open selects the metric's own screen and closes the sheet.
    view->metricCards()[5]->fields().action();
    view->detailSheet()->openButton()->click();
    EXPECT_EQ(navigation.selection(), NavItem::temperature);
    EXPECT_FALSE(view->detailMetric());

    const NavItem opens[] = {NavItem::storage, NavItem::speed, NavItem::protection, NavItem::applications};
    for (std::size_t i = 0; i < 4; ++i) {
        view->tiles()[i]->actionButton()->click();
        EXPECT_EQ(navigation.selection(), opens[i]);
    }
    view->reviewButton()->click();
    EXPECT_EQ(navigation.selection(), NavItem::smartScan);

    // Any bubble opens the space map.
    model().loadOverview(false);
    fakes.listing->calls[0].reply.resolve(SpaceListing{{SpaceNode{fakes.home.path() / "Videos", QStringLiteral("Videos"), 900, true, {}}}, 900, 0, 0, false});
    ASSERT_TRUE(until([&] { return !view->chart()->isHidden(); }));
    EXPECT_TRUE(view->chartPlaceholder()->isHidden());
    navigation.setSelection(NavItem::dashboard);
    view->chart()->activate(0);
    EXPECT_EQ(navigation.selection(), NavItem::spaceMap);
}

// An empty home folder: once its listing has ended the card stops saying it scans, and says so
// again only while a new listing runs.
TEST_F(DashboardScreen, TheSpaceMapCardStopsScanningWhenTheListingEndsEmpty)
{
    const auto scanning = [&] {
        return !view->chartSpinner()->isHidden() && view->chartPlaceholderText()->text() == text("common.scanning");
    };
    EXPECT_TRUE(scanning());
    model().loadOverview(false);
    fakes.listing->calls[0].reply.resolve(SpaceListing{});
    ASSERT_TRUE(until([&] { return model().spaceListed(); }));
    EXPECT_FALSE(view->chartPlaceholder()->isHidden());
    EXPECT_TRUE(view->chart()->isHidden());
    EXPECT_TRUE(view->chartSpinner()->isHidden());
    EXPECT_EQ(view->chartPlaceholderText()->text(), text("spacemap.empty.message"));

    model().loadOverview(true);
    EXPECT_TRUE(scanning()) << "a new listing runs";
}

// The sheet keeps nothing of its own: while it is open each sample redraws it in place.
TEST_F(DashboardScreen, AnOpenDetailFollowsTheNewSamples)
{
    view->metricCards()[2]->fields().action();
    QPointer<MetricDetailSheet> sheet = view->detailSheet();
    ASSERT_TRUE(sheet);
    ASSERT_NE(sheet->gauge(), nullptr);
    EXPECT_DOUBLE_EQ(sheet->gauge()->fraction(), 0.0);
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    ASSERT_EQ(view->detailSheet(), sheet.data()) << "the same sheet, redrawn";
    EXPECT_DOUBLE_EQ(sheet->gauge()->fraction(), 0.93);
    EXPECT_EQ(sheet->shownRows().at(0).title, text("cpu.user"));
    EXPECT_EQ(sheet->shownRows().at(0).value, formatPercent(0.5, 0));

    // The temperatures come with the sample's later reads.
    view->metricCards()[5]->fields().action();
    sheet = view->detailSheet();
    ASSERT_TRUE(sheet && sheet->sensorInspector());
    EXPECT_TRUE(sheet->sensorInspector()->rowTexts().empty());
    TemperatureSnapshot temperatures;
    temperatures.cpu = 52;
    temperatures.readings = {TemperatureReading{QStringLiteral("Package id 0"), 52, QStringLiteral("coretemp:temp1"), std::nullopt}};
    fakes.temperature->set(temperatures);
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    ASSERT_EQ(view->detailSheet(), sheet.data());
    ASSERT_EQ(sheet->sensorInspector()->rowTexts().size(), 1u);
    EXPECT_EQ(sheet->sensorInspector()->rowTexts()[0].label, QStringLiteral("Package id 0"));
    view->closeDetail();
}

// A change of the temperature source in the settings shows on the card at once, from the
// readings already taken: no sample runs for it.
TEST_F(DashboardScreen, TheTemperatureCardFollowsAChangeOfItsSource)
{
    TemperatureSnapshot temperatures;
    temperatures.cpu = 45;
    temperatures.average = 63;
    fakes.temperature->set(temperatures);
    SettingsStore& settings = *fakes.services->settings;
    settings.setTemperatureSource(TemperatureSource::cpu);
    view->show();
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    const auto card = [&] { return view->metricCards()[5]->fields(); };
    EXPECT_EQ(card().value, QStringLiteral("45"));
    EXPECT_EQ(card().caption, text("temp.src.cpu"));
    const int reads = fakes.monitor->cpuCalls;

    settings.setTemperatureSource(TemperatureSource::average);
    EXPECT_EQ(card().value, QStringLiteral("63"));
    EXPECT_EQ(card().caption, text("temp.src.average"));
    // A source without a reading says so; it never falls back to another.
    settings.setTemperatureSource(TemperatureSource::gpu);
    EXPECT_EQ(card().value, text("dash.temp.unavailable"));
    EXPECT_EQ(card().caption, text("sensor.sourceUnavailable"));
    EXPECT_EQ(fakes.monitor->cpuCalls, reads);
    view->hide();
}

TEST_F(DashboardScreen, TheBusiestProcessesShowWithoutAnEndButton)
{
    fakes.monitor->processes = {monitortest::process(10), monitortest::process(11), monitortest::process(12)};
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    ASSERT_EQ(view->processRows().size(), 3u);
    EXPECT_EQ(view->measuringLabel(), nullptr);
    for (ProcessRow* row : view->processRows())
        EXPECT_EQ(row->terminateButton(), nullptr);
}

// Each sample brings new figures for the busiest processes: the rows already shown take them
// in place (none is built again, so nothing around them is laid out again); a list of another
// length is built anew.
TEST_F(DashboardScreen, TheBusiestProcessesTakeNewFiguresInTheRowsAlreadyShown)
{
    fakes.monitor->processes = {monitortest::process(10), monitortest::process(11)};
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    ASSERT_EQ(view->processRows().size(), 2u);
    const QPointer<ProcessRow> first = view->processRows()[0];

    ProcessSample busier = monitortest::process(12, true, 5'000'000, "busier");
    busier.cpuPercent = 42.0;
    fakes.monitor->processes = {busier, monitortest::process(10)};
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(view->processRows().size(), 2u);
    EXPECT_EQ(view->processRows()[0], first.data());
    EXPECT_EQ(first->cpuLabel()->text(), formatPercentTenths(42.0));
    EXPECT_EQ(first->memoryLabel()->text(), formatBytes(5'000'000));

    fakes.monitor->processes = {monitortest::process(10), monitortest::process(11), monitortest::process(13)};
    model().sampleLive();
    ASSERT_TRUE(finishSample(fakes, model()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->processRows().size(), 3u);
    EXPECT_TRUE(first.isNull());
}

TEST_F(DashboardScreen, NarrowWindowsStackTheTopCardsAndSquareTheTiles)
{
    EXPECT_TRUE(DashboardView::topCardsInRow(1000));
    EXPECT_FALSE(DashboardView::topCardsInRow(700));
    EXPECT_TRUE(DashboardView::tilesInRow(820));
    EXPECT_FALSE(DashboardView::tilesInRow(700));
    view->show();
    view->resize(700, 1600);
    ASSERT_TRUE(until([&] { return !view->showsTopCardsInRow(); }));
    EXPECT_FALSE(view->showsTilesInRow());
    view->resize(1200, 1600);
    ASSERT_TRUE(until([&] { return view->showsTopCardsInRow(); }));
    EXPECT_TRUE(view->showsTilesInRow());
    view->hide();
}

TEST_F(DashboardScreen, ShowingStartsTheTaskAndHidingEndsItsSample)
{
    auto shown = std::make_unique<DashboardView>(*fakes.services, [&](NavItem item) { navigation.setSelection(item); }, true, fakes.model());
    shown->show();
    // Nothing is read before the screen's first frame is out; then the task starts on its own.
    EXPECT_FALSE(shown->model().isLoading());
    EXPECT_EQ(fakes.listing->calls.size(), 0u);
    ASSERT_TRUE(until([&] { return shown->model().isLoading(); }));
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty(); }));
    shown->hide();
    fakes.pause.end();
    ASSERT_TRUE(until([&] { return !shown->model().isLoading(); }));
    // The refresh still scored, but nothing of the unfinished sample was published.
    EXPECT_EQ(shown->model().cpu(), CPUSnapshot::empty());
    EXPECT_TRUE(shown->model().lastUpdated());
    EXPECT_EQ(fakes.listing->calls.size(), 1u);
    shown.reset();
    support::settle();
}

TEST_F(DashboardScreen, HidingMidEstimateStopsTheWalk)
{
    fakes.services->settings->setAutoScanOnLaunch(true);
    auto shown = std::make_unique<DashboardView>(*fakes.services, [&](NavItem item) { navigation.setSelection(item); }, true, fakes.model());
    shown->show();
    ASSERT_TRUE(until([&] { return shown->model().isSampling(); }));
    ASSERT_TRUE(finishSample(fakes, shown->model()));
    ASSERT_TRUE(until([&] { return fakes.storage->calls.size() == 1; }));
    EXPECT_TRUE(shown->model().isEstimating());
    EXPECT_FALSE(fakes.storage->calls[0].cancel->isCancelled());

    shown->hide();
    EXPECT_TRUE(fakes.storage->calls[0].cancel->isCancelled());
    fakes.storage->calls[0].reply.resolve({});
    ASSERT_TRUE(until([&] { return !shown->model().isEstimating(); }));
    EXPECT_FALSE(shown->model().lastScan());
    shown.reset();
    support::settle();
}

TEST_F(DashboardScreen, LeavingDuringACleanLeavesTheBatchToTheQueue)
{
    model().prepareClean();
    CleanableItem cache;
    cache.url = fakes.home.path() / ".cache/app";
    cache.sizeBytes = 10;
    fakes.scanner->calls[0].reply.resolve({CategoryScanResult{CleanCategory::lookup(CleanCategoryID::userCache), {cache}}});
    ASSERT_TRUE(until([&] { return view->confirmSheet() != nullptr; }));
    view->confirmSheet()->confirmButton()->click();
    ASSERT_EQ(fakes.engine.batches.size(), 1u);
    view->deleteLater();
    view.release();
    support::settle();
    fakes.engine.finish(0);
    support::settle();
    EXPECT_TRUE(fakes.engine.batches[0].reply.isResolved());
    EXPECT_EQ(fakes.monitor->cpuCalls, 0);
}

TEST(DashboardSymbols, EveryCardSymbolIsInTheTable)
{
    BatterySnapshot battery;
    battery.isPresent = true;
    std::vector<QString> names{DashboardRules::batteryCard(BatterySnapshot{}).icon, DashboardRules::batteryCard(battery).icon,
                               DashboardRules::temperatureCard({}, TemperatureSource::cpu).icon};
    battery.isCharging = true;
    names.push_back(DashboardRules::batteryCard(battery).icon);
    for (const QString& name : names)
        EXPECT_TRUE(Symbols::codepoint(name)) << name.toStdString();
}

} // namespace
} // namespace dashboardviewtest
