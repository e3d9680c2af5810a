#include "ui/AdaptiveGridLayout.h"
#include "ui/ScreenPage.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace adaptivegridlayouttest {
namespace {

QWidget* block(int height)
{
    auto* widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

} // namespace

TEST(AdaptiveGridLayout, HoldsAWidePageOnlyAsTallAsItsRows)
{
    // Four 100-px items in four columns: one row. Stacked in one column they would need 430 px,
    // more than the page has.
    QWidget screen;
    QVBoxLayout* page = screenPage(&screen);
    auto* grid = new QWidget;
    auto* layout = new AdaptiveGridLayout(150, 10, 10, grid);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        layout->addWidget(block(100));
    page->addWidget(grid);
    page->addStretch(1);

    EXPECT_EQ(layout->minimumSize().height(), 100);
    screen.resize(900, 300);
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(grid->height(), 100);
    const auto* scroller = screen.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());

    // Narrow, the rows stack and the page scrolls.
    screen.resize(220, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid->height(), 430);
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
}
} // namespace adaptivegridlayouttest
