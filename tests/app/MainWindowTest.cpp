#include "app/MainWindow.h"
#include "models/NavItem.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

TEST(MainWindow, OpensWithEveryDestinationInTheSidebar)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fernsby"));
    ASSERT_EQ(window.sidebar()->count(), static_cast<int>(allNavItems().size()));
    EXPECT_EQ(window.sidebar()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("dashboard"));
    EXPECT_EQ(window.sidebar()->item(16)->data(Qt::UserRole).toString(), QStringLiteral("settings"));
}
