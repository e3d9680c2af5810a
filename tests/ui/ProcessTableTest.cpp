#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "ui/LanguageFonts.h"
#include "ui/ProcessRow.h"
#include "ui/ProcessTable.h"
#include "ui/ProcessTableModel.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "support/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QEnterEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace processtabletest {
namespace {

constexpr qint64 kOwnPid = 4242;

ProcessSample process(qint32 pid, bool owned = true, double cpu = 1.0, const char* name = "app")
{
    ProcessSample sample;
    sample.pid = pid;
    sample.name = QString::fromUtf8(name);
    sample.cpuPercent = cpu;
    sample.memoryBytes = 1'000'000;
    sample.isOwnedByCurrentUser = owned;
    sample.threadCount = 4;
    return sample;
}

struct TerminateCase {
    const char* name;
    qint32 pid;
    bool owned;
    bool hasAction;
    bool offered;
};

class TerminateRule : public ::testing::TestWithParam<TerminateCase> {};

TEST_P(TerminateRule, OffersTheButtonOnlyForTheUsersOwnOrdinaryProcesses)
{
    const TerminateCase& c = GetParam();
    const ProcessSample sample = process(c.pid, c.owned);
    EXPECT_EQ(c.hasAction && mayTerminate(sample, kOwnPid), c.offered);

    // The table and the row apply the same rule.
    ProcessTable table(240, c.hasAction ? ProcessTable::TerminateAction([](const ProcessSample&) {})
                                        : ProcessTable::TerminateAction(), kOwnPid);
    table.setProcesses({sample});
    EXPECT_EQ(table.processModel()->index(0, ProcessTableModel::Terminate).data(ProcessTableModel::CanTerminateRole).toBool(),
              c.offered);
    ProcessRow row(sample, ProcessRow::Metric::cpu, false, c.hasAction ? std::function<void()>([] {}) : nullptr, kOwnPid);
    EXPECT_EQ(row.terminateButton() != nullptr, c.offered);
}

INSTANTIATE_TEST_SUITE_P(Processes, TerminateRule, ::testing::Values(
    TerminateCase{"OwnOrdinary",  100,     true,  true,  true},
    TerminateCase{"PidZero",      0,       true,  true,  false},
    TerminateCase{"PidOne",       1,       true,  true,  false},
    TerminateCase{"PidTwo",       2,       true,  true,  true},
    TerminateCase{"Negative",     -5,      true,  true,  false},
    TerminateCase{"Itself",       kOwnPid, true,  true,  false},
    TerminateCase{"OtherUser",    100,     false, true,  false},
    TerminateCase{"NoAction",     100,     true,  false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessTable, CellTextsAndTheProcessorThreshold)
{
    EXPECT_FALSE(ProcessTableModel::cpuIsHigh(80.0));
    EXPECT_TRUE(ProcessTableModel::cpuIsHigh(80.1));
    EXPECT_FALSE(ProcessTableModel::cpuIsHigh(std::nan("")));
    EXPECT_EQ(ProcessTableModel::threadsText(0), QStringLiteral("—"));
    EXPECT_EQ(ProcessTableModel::threadsText(-3), QStringLiteral("—"));
    EXPECT_EQ(ProcessTableModel::threadsText(12), QStringLiteral("12"));
    EXPECT_EQ(ProcessTableModel::threadsText(1500), QStringLiteral("1500"));
    {
        // A count, and the process id as the system writes it: plain digits in every language.
        LanguageState::shared().setValue(Lang::ar);
        const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
        EXPECT_EQ(ProcessTableModel::threadsText(12), QStringLiteral("12"));
        EXPECT_EQ(ProcessTableModel::detailLine(process(7, true, 1.0, "a")), QStringLiteral("PID 7"));
    }

    ProcessTableModel model(kOwnPid);
    model.setProcesses({process(7, false, 250.0, "line\nbreak")});
    EXPECT_EQ(model.index(0, ProcessTableModel::Cpu).data().toString(), formatPercentTenths(250.0));
    EXPECT_TRUE(model.index(0, ProcessTableModel::Cpu).data().toString().contains(QStringLiteral("250")));
    EXPECT_FALSE(model.index(0, ProcessTableModel::Process).data().toString().contains(QLatin1Char('\n')));
    EXPECT_EQ(model.index(0, 0).data(ProcessTableModel::DetailRole).toString(),
              QStringLiteral("PID 7") + localized(QStringLiteral("comp.procRow.systemTag")));
    EXPECT_EQ(model.headerData(ProcessTableModel::Cpu, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("CPU"));
}

TEST(ProcessTable, RowsKeepTheirIdentityAcrossAnUpdate)
{
    ProcessTableModel model(kOwnPid);
    model.setProcesses({process(10), process(20), process(30), process(40)});
    const QPersistentModelIndex thirty = model.index(2, 0);
    const QPersistentModelIndex twenty = model.index(1, 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // 30 climbs to the top, 10 ends, 50 starts; a pid listed twice keeps its first sample.
    model.setProcesses({process(30, true, 90.0), process(20), process(50), process(40), process(30, true, 1.0)});
    ASSERT_EQ(model.rowCount(), 4);
    std::vector<qint32> order;
    for (const ProcessSample& sample : model.processes())
        order.push_back(sample.pid);
    EXPECT_EQ(order, (std::vector<qint32>{30, 20, 50, 40}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_TRUE(thirty.isValid());
    EXPECT_EQ(thirty.row(), 0);
    EXPECT_EQ(thirty.data(ProcessTableModel::SampleRole).value<ProcessSample>().cpuPercent, 90.0);
    EXPECT_EQ(twenty.row(), 1);
}

TEST(ProcessTable, TheButtonHandsTheRowsSampleToTheCaller)
{
    std::vector<qint32> asked;
    ProcessTable table(240, [&](const ProcessSample& sample) { asked.push_back(sample.pid); }, kOwnPid);
    table.resize(520, 240);
    table.setProcesses({process(100), process(200, false), process(300)});
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    for (int row = 0; row < 3; ++row)
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.terminateRect(row).center());
    EXPECT_EQ(asked, (std::vector<qint32>{100, 300}));
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(table.isSortingEnabled());
    EXPECT_EQ(table.height(), 240);
    EXPECT_GE(table.columnWidth(ProcessTableModel::Cpu), ProcessTable::minimumWidth(ProcessTableModel::Cpu));
    EXPECT_EQ(table.columnWidth(ProcessTableModel::Terminate), 40);
}

// Pixels of `image` inside `area` within a small distance of `color`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

// The rows are reached by Tab and walked by the arrows; Return, Enter and Space press the current
// row's button as a click does, and do nothing on a row that offers none. The ring follows.
TEST(ProcessTable, RowsTakeTheFocusAndTheirButtonAnswersTheKeys)
{
    std::vector<qint32> asked;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("before"));
    column->addWidget(before);
    auto* table = new ProcessTable(240, [&](const ProcessSample& sample) { asked.push_back(sample.pid); }, kOwnPid);
    column->addWidget(table);
    table->setProcesses({process(100), process(200, false), process(300)});
    window.resize(560, 320);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(table->hasFocus());
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_EQ(table->focusRingRect(), QRectF(table->terminateRect(0)).adjusted(-2, -2, 2, 2));

    const QColor accent = Theme::accent().resolve(schemeOf(*table));
    const QRect ring = table->focusRingRect().toAlignedRect();
    EXPECT_GT(pixelsNear(table->viewport()->grab().toImage(), ring, accent), 10) << "the ring is seen";

    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(asked, (std::vector<qint32>{100}));

    // Another user's process: no button, so the keys do nothing and the ring goes round the row.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_GT(table->focusRingRect().width(), table->viewport()->width() / 2);
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(asked, (std::vector<qint32>{100}));

    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Space);
    QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(asked, (std::vector<qint32>{100, 300, 300}));
    // A key held down presses nothing, not even at its release.
    QTest::keyPress(table, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(table, &repeat);
    }
    QTest::keyRelease(table, Qt::Key_Space);
    EXPECT_EQ(asked, (std::vector<qint32>{100, 300, 300}));

    // Tab leaves the table rather than walking its cells; the ring goes with the focus.
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_FALSE(table->hasFocus());
    EXPECT_TRUE(table->focusRingRect().isEmpty());
    EXPECT_EQ(pixelsNear(table->viewport()->grab().toImage(), ring, accent), 0);

    // A table that offers nothing is not a stop on the way.
    ProcessTable readOnly(240, {}, kOwnPid);
    EXPECT_EQ(readOnly.focusPolicy(), Qt::NoFocus);
}

// In a page that scrolls, the row the keys reach is brought into the page's view, not only into
// the table's: a table taller than the window would otherwise hide it below the window's edge.
TEST(ProcessTable, TheKeysBringTheirRowIntoThePagesView)
{
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* before = new QPushButton(QStringLiteral("before"));
    column->addWidget(before);
    column->addSpacing(400);
    auto* table = new ProcessTable(340, [](const ProcessSample&) {}, kOwnPid);
    column->addWidget(table);
    page.setWidget(body);
    std::vector<ProcessSample> many;
    for (int pid = 100; pid < 106; ++pid)
        many.push_back(process(pid));
    table->setProcesses(many);
    page.resize(560, 300);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(table->hasFocus());
    QTest::keyClick(table, Qt::Key_End);
    ASSERT_EQ(table->currentIndex().row(), 5);
    const QRect row = table->visualRect(table->currentIndex());
    const QRect shown(table->viewport()->mapTo(page.viewport(), row.topLeft()), row.size());
    EXPECT_TRUE(page.viewport()->rect().contains(shown)) << shown.top() << " in " << page.viewport()->height();
}

// A sample keeps the table where the person scrolled it while the keyboard is in it: the view
// follows the current row only when that row moved in the sample and could be seen before.
TEST(ProcessTable, ASampleLeavesAScrolledTableWhereItIs)
{
    struct Case {
        const char* name;
        bool scrolledAway;        // the wheel took the current row (the first) out of view
        int currentMovesTo;       // where the sample puts the current row's process; -1: nowhere new
        bool followsTheRow;
    };
    const Case cases[] = {
        {"TheSameList", true, -1, false},
        {"RowMovedOutOfSight", true, 2, false},
        {"RowInSightMovedAway", false, 29, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("before"));
        column->addWidget(before);
        auto* table = new ProcessTable(240, [](const ProcessSample&) {}, kOwnPid);
        column->addWidget(table);
        std::vector<ProcessSample> sample;
        for (qint32 pid = 100; pid < 130; ++pid)
            sample.push_back(process(pid));
        table->setProcesses(sample);
        window.resize(560, 320);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(table->hasFocus());
        ASSERT_EQ(table->currentIndex().row(), 0);
        QScrollBar* bar = table->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        if (c.scrolledAway)
            bar->setValue(bar->maximum());
        const int scrolled = bar->value();

        if (c.currentMovesTo >= 0) {
            const ProcessSample first = sample.front();
            sample.erase(sample.begin());
            sample.insert(sample.begin() + c.currentMovesTo, first);
        }
        table->setProcesses(sample);
        ASSERT_EQ(table->currentIndex().row(), std::max(c.currentMovesTo, 0)) << "the current row stays on its process";
        if (c.followsTheRow) {
            EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->currentIndex())));
        } else {
            EXPECT_EQ(bar->value(), scrolled);
        }
    }
}

// The leftmost column with ink in `area` of `image`.
int leftmostInk(const QImage& image, const QRect& area)
{
    for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
        for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

// The figures keep their place from one sample to the next: in a face whose own digits differ
// in width (this serif face's 1 is narrower than its 8), a share of 11111.1 % starts where one of
// 88888.8 % does, the trailing-aligned digits each in a slot of one width.
TEST(ProcessTable, FiguresAreDrawnInDigitsOfOneWidth)
{
    const QFont original = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
    QFont serif = original;
    serif.setFamilies({QStringLiteral("Noto Serif CJK JP")});
    QApplication::setFont(serif);
    const QFont probe = Theme::font(13);
    ASSERT_GT(QFontMetricsF(probe).horizontalAdvance(QStringLiteral("88888")) -
                  QFontMetricsF(probe).horizontalAdvance(QStringLiteral("11111")),
              4)
        << "the face's own digits differ in width";

    const auto startOf = [](double cpu) {
        ProcessTable table(240, {}, kOwnPid);
        table.resize(600, 240);
        table.horizontalHeader()->resizeSection(ProcessTableModel::Cpu, 200);
        table.setProcesses({process(100, true, cpu)});
        table.show();
        QImage image(table.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        table.viewport()->render(&image);
        return leftmostInk(image, table.visualRect(table.processModel()->index(0, ProcessTableModel::Cpu)));
    };
    const int ones = startOf(11111.1);
    const int eights = startOf(88888.8);
    ASSERT_GE(ones, 0);
    ASSERT_GE(eights, 0);
    EXPECT_LE(std::abs(ones - eights), 3);
}

TEST(ProcessTable, WhileThePointerIsOverItARefreshKeepsTheOrder)
{
    const auto pids = [](const ProcessTable& table) {
        std::vector<qint32> order;
        for (const ProcessSample& sample : table.processModel()->processes())
            order.push_back(sample.pid);
        return order;
    };
    std::vector<qint32> asked;
    ProcessTable table(240, [&](const ProcessSample& sample) { asked.push_back(sample.pid); }, kOwnPid);
    table.resize(520, 240);
    table.setProcesses({process(100, true, 50.0), process(200, true, 40.0), process(300, true, 30.0)});
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.clearFocus();   // here the pointer alone holds the order (the keyboard's focus does too)

    const QPointF inside = table.rect().center();
    QEnterEvent enter(inside, inside, table.mapToGlobal(inside));
    QCoreApplication::sendEvent(&table, &enter);
    // 300 climbs to the top, 200 ends, 400 starts: the rows stay where they are, with new figures.
    table.setProcesses({process(300, true, 90.0), process(100, true, 10.0), process(400, true, 5.0)});
    EXPECT_EQ(pids(table), (std::vector<qint32>{100, 200, 300}));
    EXPECT_EQ(table.processModel()->processes()[0].cpuPercent, 10.0);
    EXPECT_EQ(table.processModel()->processes()[1].cpuPercent, 40.0) << "an ended process keeps its last figures";
    EXPECT_EQ(table.processModel()->processes()[2].cpuPercent, 90.0);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.terminateRect(0).center());
    EXPECT_EQ(asked, (std::vector<qint32>{100})) << "the row aimed at is the one asked about";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&table, &leave);
    EXPECT_EQ(pids(table), (std::vector<qint32>{300, 100, 400})) << "the order catches up";
    table.setProcesses({process(400, true, 70.0), process(300, true, 60.0)});
    EXPECT_EQ(pids(table), (std::vector<qint32>{400, 300}));
}

TEST(ProcessRow, TheMetricDecidesWhichValueIsEmphasised)
{
    ProcessRow byCpu(process(100), ProcessRow::Metric::cpu);
    EXPECT_EQ(byCpu.cpuLabel()->color(), Theme::textPrimary());
    EXPECT_EQ(byCpu.memoryLabel()->color(), Theme::textSecondary());
    ProcessRow byMemory(process(100), ProcessRow::Metric::memory, true);
    EXPECT_EQ(byMemory.cpuLabel()->color(), Theme::textSecondary());
    EXPECT_EQ(byMemory.memoryLabel()->color(), Theme::textPrimary());
    EXPECT_EQ(byMemory.cpuLabel()->font(), byCpu.cpuLabel()->font());
    EXPECT_EQ(byMemory.iconSymbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(byCpu.iconSymbol(), QStringLiteral("app.dashed"));
}

} // namespace

TEST(ProcessTableRows, HoldTheNameOverItsDetailInEveryLanguagesFace)
{
    for (Lang lang : {Lang::en, Lang::ar, Lang::zhHans}) {
        LanguageFonts::apply(lang);
        ProcessTable table(240, {}, kOwnPid);
        const qreal lines = QFontMetricsF(Theme::font(13)).height() + 1 + QFontMetricsF(Theme::fontCaption()).height();
        EXPECT_GE(table.verticalHeader()->defaultSectionSize(), lines) << int(lang);
    }
    LanguageFonts::apply(Lang::en);
}
// Every column title shows whole in every language: a longer word ("Arbeitsspeicher", Arabic's
// two words for threads) widens its column, which may still be dragged no narrower than it.
TEST(ProcessTableHeader, EveryTitleFitsItsColumnInEveryLanguage)
{
    const InterfaceLanguage restore;
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar, Lang::ja}) {
        InterfaceLanguage::use(lang);
        ProcessTable table(240, [](const ProcessSample&) {}, kOwnPid);
        table.resize(table.minimumSize().width(), 240);
        table.show();
        QCoreApplication::processEvents();
        QHeaderView* header = table.horizontalHeader();
        const QFontMetricsF metrics(Theme::fontCaptionBold());
        for (int column = 0; column < ProcessTableModel::ColumnCount; ++column) {
            const QString title = table.model()->headerData(column, Qt::Horizontal).toString();
            // Eight points of padding on either side of a title.
            EXPECT_GE(header->sectionSize(column) - 16, metrics.horizontalAdvance(title))
                << rawValue(lang).toStdString() << " " << title.toStdString();
            // Dragged narrower, it springs back to what its title needs.
            if (header->sectionResizeMode(column) == QHeaderView::Interactive) {
                header->resizeSection(column, 10);
                EXPECT_GE(header->sectionSize(column) - 16, metrics.horizontalAdvance(title)) << title.toStdString();
                EXPECT_GE(header->sectionSize(column), ProcessTable::minimumWidth(column));
            }
        }
    }
}
} // namespace processtabletest
