#include "ui/AccessiblePlace.h"
#include "ui/KeyboardAccess.h"
#include "ui/SectionTitle.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace accessibleplacetest {
namespace {

QString heard(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// A page named as the window names its screens, holding a section headed by its title (a row of
// its own inside it), a header strip named after the page only as a place, and a card named by
// its owner.
struct Page {
    Page()
    {
        AccessiblePlace::install();
        window.setAccessibleName(QStringLiteral("Storage"));
        auto* column = new QVBoxLayout(&window);
        header = new QWidget;
        AccessiblePlace::setPlaceName(*header, QStringLiteral("Storage"));
        new QVBoxLayout(header);
        header->layout()->addWidget(new QPushButton(QStringLiteral("Refresh")));
        column->addWidget(header);
        section = new QWidget;
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->addWidget(new SectionTitle(QStringLiteral("System data")));
        row = new QWidget;
        sectionColumn->addWidget(row);
        button = new QPushButton(QStringLiteral("Review"), row);
        column->addWidget(section);
        card = new QWidget;
        card->setAccessibleName(QStringLiteral("Firefox"));
        inCard = new QWidget(card);
        column->addWidget(card);
        window.show();
    }

    QWidget window;
    QWidget* header = nullptr;
    QWidget* section = nullptr;
    QWidget* row = nullptr;
    QPushButton* button = nullptr;
    QWidget* card = nullptr;
    QWidget* inCard = nullptr;
};

// Where the program rests the keyboard on a container, a screen reader hears the name of the place
// around it: the section's title, the group's name, the page's; and it keeps hearing it once the
// keyboard has moved on, as it reads the name after the focus event. A container the keyboard
// never rested on has nothing to say.
TEST(AccessiblePlace, AContainerTheKeyboardRestsOnIsHeardByThePlaceAroundIt)
{
    Page page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    EXPECT_TRUE(heard(page.row).isEmpty());

    const struct {
        QWidget* rest;
        const char* name;
    } cases[] = {{page.row, "System data"}, {page.section, "System data"}, {page.inCard, "Firefox"},
                 {page.header, "Storage"}, {&page.window, "Storage"}};
    for (const auto& c : cases) {
        ASSERT_EQ(KeyboardAccess::restOn(*c.rest), c.rest);
        ASSERT_EQ(page.window.focusWidget(), c.rest);
        EXPECT_EQ(heard(c.rest), QString::fromLatin1(c.name)) << c.name;
        page.button->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(heard(c.rest), QString::fromLatin1(c.name)) << c.name << ", read late";
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page.card)->role(), QAccessible::Grouping);
}

} // namespace
} // namespace accessibleplacetest
