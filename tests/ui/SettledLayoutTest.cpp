#include "models/ProcessSample.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/FitLabel.h"
#include "ui/ProcessRow.h"
#include "ui/SettledLayout.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace settledtest {

// Counts the layout requests a widget receives: each one means its layout runs again, and for a
// page that means measuring everything on it.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

void letSettle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A page holding, in the layout under test, a card with a box of 20 px in its own layout: what
// happens inside the card should reach the page only when the card's size changes.
struct CardPage {
    explicit CardPage(const std::function<QLayout*(QWidget*)>& makeLayout)
    {
        auto* column = new QVBoxLayout(&page);
        auto* holder = new QWidget;
        QLayout* layout = makeLayout(holder);
        card = new QWidget;
        auto* inside = new QVBoxLayout(card);
        box = new QWidget;
        box->setMinimumHeight(20);
        inside->addWidget(box);
        other = new QWidget;
        other->setMinimumHeight(20);
        layout->addWidget(card);
        layout->addWidget(other);
        column->addWidget(holder);
        column->addStretch(1);
        page.resize(600, 400);
        page.show();
        letSettle();
    }
    QWidget page;
    QWidget* card = nullptr;
    QWidget* box = nullptr;
    QWidget* other = nullptr;
};

// Counts the paints a widget receives.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

struct LayoutCase {
    const char* name;
    std::function<QLayout*(QWidget*)> make;
};

struct ChangeCase {
    const char* name;
    std::function<void(CardPage&)> change;
    bool reachesPage;
};

} // namespace settledtest

using namespace settledtest;

TEST(SettledLayout, OnlyAChangeOfSizeInsideAnItemReachesThePage)
{
    const LayoutCase layouts[] = {
        {"grid", [](QWidget* holder) { return new AdaptiveGridLayout(150, 10, 10, holder); }},
        {"column", [](QWidget* holder) { return new SettledVBoxLayout(holder); }},
    };
    const ChangeCase changes[] = {
        // Something in the card asks to be measured again but keeps its size.
        {"same size", [](CardPage& p) { p.box->updateGeometry(); }, false},
        {"taller", [](CardPage& p) { p.box->setMinimumHeight(60); }, true},
        {"hidden", [](CardPage& p) { p.other->hide(); }, true},
        {"one more", [](CardPage& p) { p.other->parentWidget()->layout()->addWidget(new QWidget); }, true},
    };
    for (const LayoutCase& layout : layouts) {
        for (const ChangeCase& change : changes) {
            CardPage page(layout.make);
            const int cardHeight = page.card->height();
            LayoutRequests requests(&page.page);
            change.change(page);
            letSettle();
            EXPECT_EQ(requests.count > 0, change.reachesPage) << layout.name << ", " << change.name;
            if (std::string(change.name) == "taller") {
                EXPECT_GT(page.card->height(), cardHeight) << layout.name;
            }
        }
    }
}

// A live figure that changes its words but not its width is drawn again without asking the
// layouts above to measure anything; one that grows does ask.
TEST(SettledLayout, AFigureOfTheSameWidthIsOnlyDrawnAgain)
{
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    auto* figure = new FitLabel(QStringLiteral("12"), Theme::font(30), Theme::textPrimary());
    column->addWidget(figure);
    holder.resize(300, 100);
    holder.show();
    letSettle();
    LayoutRequests requests(&holder);

    figure->setText(QStringLiteral("21"));
    letSettle();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(figure->text(), QStringLiteral("21"));

    figure->setText(QStringLiteral("21 000"));
    letSettle();
    EXPECT_GT(requests.count, 0);
}

// The roll of a changing figure is for the window the user works in; elsewhere the new figure
// simply shows.
TEST(SettledLayout, AFigureRollsOnlyInTheActiveWindow)
{
    for (const bool active : {false, true}) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* figure = new FitLabel(QStringLiteral("10 %"), Theme::font(30), Theme::textPrimary());
        figure->setAnimatesChanges(true);
        column->addWidget(figure);
        window.show();
        // Another window the user works in, or this one.
        QWidget elsewhere;
        elsewhere.show();
        QWidget* const current = active ? &window : &elsewhere;
        current->activateWindow();
        QApplication::setActiveWindow(current);
        letSettle();
        ASSERT_EQ(window.isActiveWindow(), active);
        figure->setText(QStringLiteral("11 %"));
        EXPECT_EQ(figure->isRolling(), active) << active;
    }
}

// A process row takes a new reading in place, except one that offers to end its process: that
// action belongs to the process it was made for.
TEST(SettledLayout, AProcessRowTakesANewReadingUnlessItCanEndItsProcess)
{
    ProcessSample first;
    first.pid = 100;
    first.name = QStringLiteral("first");
    first.cpuPercent = 1.5;
    first.memoryBytes = 1'000'000;
    first.isOwnedByCurrentUser = true;
    ProcessSample second = first;
    second.pid = 200;
    second.name = QStringLiteral("second");
    second.cpuPercent = 12.5;

    ProcessRow looking(first, ProcessRow::Metric::cpu);
    EXPECT_TRUE(looking.setProcess(second));
    EXPECT_NE(looking.cpuLabel()->text(), ProcessRow(first, ProcessRow::Metric::cpu).cpuLabel()->text());
    EXPECT_EQ(looking.cpuLabel()->text(), ProcessRow(second, ProcessRow::Metric::cpu).cpuLabel()->text());
    QStringList shown;
    for (const FitLabel* label : looking.findChildren<FitLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("second"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("PID 200"))) << shown.join(u'|').toStdString();

    int ended = 0;
    ProcessRow ending(first, ProcessRow::Metric::cpu, false, [&] { ++ended; }, 1);
    ASSERT_NE(ending.terminateButton(), nullptr);
    const QString before = ending.cpuLabel()->text();
    EXPECT_FALSE(ending.setProcess(second));
    EXPECT_EQ(ending.cpuLabel()->text(), before);
}

// A monitor hands its bar the same tint and nearly the same share every second: neither draws
// the bar again. A share it can show is drawn, at once in a window the user is not working in.
TEST(SettledLayout, AUsageBarDrawsOnlyWhatChanged)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new UsageBar(0.3, 8, Theme::accent());
    column->addWidget(bar);
    window.resize(300, 40);
    window.show();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QApplication::setActiveWindow(&elsewhere);
    letSettle();
    Paints paints(bar);

    bar->setTint(Theme::accent());
    bar->setFraction(0.3000001);
    letSettle();
    EXPECT_EQ(paints.count, 0);

    bar->setFraction(0.6);
    letSettle();
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(paints.count, 1);   // no ease in a window the user is not working in
}
