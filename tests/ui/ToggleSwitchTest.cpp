// The toggle switch: a check box to assistive tools and the keyboard, mirrored right to left,
// and, bound to its owner's value, a request instead of a change.
#include "ui/ToggleSwitch.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace toggleswitchtest {
namespace {

TEST(ToggleSwitch, AnnouncedAsANamedCheckBox)
{
    ToggleSwitch toggle(QStringLiteral("Syncthing"));
    toggle.show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Syncthing"));
    EXPECT_FALSE(accessible->state().checked);
    toggle.setChecked(true);
    EXPECT_TRUE(accessible->state().checked);
}

TEST(ToggleSwitch, SpaceFlipsAFreeSwitchAndAsksForABoundOne)
{
    ToggleSwitch free;
    free.show();
    free.setFocus();
    QTest::keyClick(&free, Qt::Key_Space);
    EXPECT_TRUE(free.isChecked());

    ToggleSwitch bound;
    bound.setHoldsState(false);
    bound.setChecked(true);
    bound.show();
    QSignalSpy asked(&bound, &ToggleSwitch::flipRequested);
    QSignalSpy toggled(&bound, &QAbstractButton::toggled);
    QTest::keyClick(&bound, Qt::Key_Space);
    QTest::mouseClick(&bound, Qt::LeftButton);
    ASSERT_EQ(asked.count(), 2);
    EXPECT_FALSE(asked.at(0).at(0).toBool());   // on asks for off
    EXPECT_TRUE(bound.isChecked());             // and shows on until the owner says otherwise
    EXPECT_EQ(toggled.count(), 0);

    bound.setEnabled(false);
    QTest::mouseClick(&bound, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 2);
}

TEST(ToggleSwitch, KnobSitsAtTheTrailingEndWhenOn)
{
    const QRectF track(0, 0, 38, 22);
    EXPECT_LT(ToggleSwitch::knobRect(track, 0, Qt::LeftToRight).center().x(), 19);
    EXPECT_GT(ToggleSwitch::knobRect(track, 1, Qt::LeftToRight).center().x(), 19);
    EXPECT_GT(ToggleSwitch::knobRect(track, 0, Qt::RightToLeft).center().x(), 19);
    EXPECT_LT(ToggleSwitch::knobRect(track, 1, Qt::RightToLeft).center().x(), 19);

    // In pixels: the white knob is on the right in a left-to-right "on" switch, on the left in a
    // right-to-left one. Hidden, the knob goes straight to its end.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        ToggleSwitch toggle;
        toggle.setLayoutDirection(direction);
        toggle.setChecked(true);
        toggle.resize(toggle.sizeHint());
        QImage image(toggle.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        toggle.render(&image);
        const QPoint centre = ToggleSwitch::knobRect(QRectF(3, 3, 38, 22), 1, direction).center().toPoint();
        EXPECT_EQ(QColor(image.pixel(centre)), QColor(Qt::white)) << int(direction);
        const int mirrored = toggle.width() - 1 - centre.x();
        EXPECT_NE(QColor(image.pixel(mirrored, centre.y())), QColor(Qt::white)) << int(direction);
    }
}

} // namespace
} // namespace toggleswitchtest
