// The kit's keyboard access: Return on a focused button, the parts of a painted control, the
// arrow keys through a list of row widgets, and the focus ring that shows where the keys act.
#include "ui/KeyboardAccess.h"
#include "support/KeyStrokes.h"
#include "ui/DisclosureButton.h"
#include "ui/PartedControl.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace keyboardaccesstest {
namespace {

void send(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

// A window that holds `button`, active and with the button focused.
void focusInWindow(QWidget& window, QWidget& focused)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focused.setFocus();
    ASSERT_TRUE(focused.hasFocus());
}

struct ReturnCase {
    const char* name;
    std::vector<std::pair<QEvent::Type, bool>> events;   // type, auto-repeat
    int clicks;
};

class ReturnOnButton : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnOnButton, ClicksOnlyOnAPressAndReleaseItSaw)
{
    const ReturnCase& c = GetParam();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    KeyboardAccess::activateOnReturn(*button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    focusInWindow(window, *button);
    for (const auto& [type, repeat] : c.events)
        send(button, type, Qt::Key_Return, repeat);
    EXPECT_EQ(clicked.count(), c.clicks);
    EXPECT_FALSE(button->isDown());
}

INSTANTIATE_TEST_SUITE_P(
    Kit, ReturnOnButton,
    ::testing::Values(
        ReturnCase{"PressAndRelease", {{QEvent::KeyPress, false}, {QEvent::KeyRelease, false}}, 1},
        ReturnCase{"ReleaseOfAPressElsewhere", {{QEvent::KeyRelease, false}}, 0},
        // A held key never acts, not even at its release.
        ReturnCase{"HeldKeyNeverClicks",
                   {{QEvent::KeyPress, false},
                    {QEvent::KeyRelease, true},
                    {QEvent::KeyPress, true},
                    {QEvent::KeyRelease, false}},
                   0},
        ReturnCase{"OnlyRepeats", {{QEvent::KeyPress, true}, {QEvent::KeyRelease, true}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A key held on a screen's button, its repeats arriving late and unmarked as on a busy machine,
// never clicks it, and the button it pushed down comes up again once the key is let go. The keys
// go where the window system sends them: to the window, which hands them to its focused control.
TEST(KeyboardAccess, AHeldKeyLeavesAScreensButtonUpAndUnclicked)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        QWidget window;
        auto* button = new SoftCapsuleButton(QStringLiteral("Clean"));
        (new QVBoxLayout(&window))->addWidget(button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        focusInWindow(window, *button);
        const auto send = [&](const support::KeyStroke::Key& stroke) {
            QCoreApplication::sendEvent(window.windowHandle(), support::keyEvent(stroke).get());
        };
        send({QEvent::KeyPress, key, false, Qt::NoModifier, 1000});
        EXPECT_TRUE(button->isDown());
        for (const support::KeyStroke::Key& repeat : support::busyRepeats(key, Qt::NoModifier, 1660))
            send(repeat);
        send({QEvent::KeyRelease, key, false, Qt::NoModifier, 9000});
        EXPECT_EQ(clicked.count(), 0);
        EXPECT_FALSE(button->isDown());
        support::settleKeys();
    }
}

// A screen's Return shortcut answers a press of its own, never a held key, whether its repeats
// come marked or, as on a busy machine, unmarked, late and apart. Each press is offered to the
// shortcuts first, as the window system's keys are.
TEST(KeyboardAccess, AScreensShortcutIgnoresAHeldKey)
{
    using Key = support::KeyStroke::Key;
    const std::vector<Key> marked{{QEvent::KeyRelease, Qt::Key_Return, true, Qt::NoModifier, 1660, true},
                                  {QEvent::KeyPress, Qt::Key_Return, true, Qt::NoModifier, 1660},
                                  {QEvent::KeyRelease, Qt::Key_Return, true, Qt::NoModifier, 1700, true},
                                  {QEvent::KeyPress, Qt::Key_Return, true, Qt::NoModifier, 1700}};
    for (const auto& [name, repeats] : {std::pair{"marked", marked},
                                        std::pair{"busy", support::busyRepeats(Qt::Key_Return, Qt::NoModifier, 1660)}}) {
        SCOPED_TRACE(name);
        QWidget window;
        auto* field = new QWidget;   // a control that leaves Return to its screen
        field->setFocusPolicy(Qt::StrongFocus);
        (new QVBoxLayout(&window))->addWidget(field);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QSignalSpy screen(shortcut, &QShortcut::activated);
        focusInWindow(window, *field);
        const auto send = [&](const Key& key) {
            if (key.type == QEvent::KeyPress &&
                qt_sendShortcutOverrideEvent(field, key.timestamp, key.key, key.modifiers, QString(), key.autoRepeat))
                return;
            support::sendKey(field, key);
        };
        send({QEvent::KeyPress, Qt::Key_Return, false, Qt::NoModifier, 1000});
        for (const Key& repeat : repeats)
            send(repeat);
        send({QEvent::KeyRelease, Qt::Key_Return, false, Qt::NoModifier, 9000});
        EXPECT_EQ(screen.count(), 1);
        send({QEvent::KeyPress, Qt::Key_Return, false, Qt::NoModifier, 9500});
        send({QEvent::KeyRelease, Qt::Key_Return, false, Qt::NoModifier, 9580});
        EXPECT_EQ(screen.count(), 2) << "a press of its own";
    }
}

// A held key acts on no control, yet a text field still types the repeats the window system
// marks, and takes the key again once it is let go.
TEST(KeyboardAccess, ATextFieldStillTypesAHeldSpace)
{
    QWidget window;
    auto* field = new QLineEdit;
    (new QVBoxLayout(&window))->addWidget(field);
    focusInWindow(window, *field);
    const auto send = [&](QEvent::Type type, bool repeat, bool stillDown = false) {
        const auto event = support::keyEvent({type, Qt::Key_Space, repeat, Qt::NoModifier, 0, stillDown}, QStringLiteral(" "));
        QCoreApplication::sendEvent(window.windowHandle(), event.get());
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(field->text(), QStringLiteral("    "));
    send(QEvent::KeyPress, false);
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(field->text(), QStringLiteral("     "));
    support::settleKeys();
}

TEST(KeyboardAccess, AFocusedButtonTakesReturnAheadOfItsScreensShortcut)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* plain = new QPushButton(QStringLiteral("Plain"));
    auto* button = new TextButton(QStringLiteral("Reveal"), Theme::accent(), Theme::fontBody());
    column->addWidget(plain);
    column->addWidget(button);
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QSignalSpy screen(shortcut, &QShortcut::activated);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    focusInWindow(window, *button);

    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(screen.count(), 0);

    // A disabled button leaves the key to the screen, as does a control that does not take it.
    button->setEnabled(false);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    EXPECT_EQ(screen.count(), 1);
    EXPECT_EQ(clicked.count(), 2);
}

struct KitButtonCase {
    const char* name;
    std::function<QAbstractButton*()> make;
};

class KitButtonReturn : public ::testing::TestWithParam<KitButtonCase> {};

TEST_P(KitButtonReturn, ReturnActsAsSpaceDoes)
{
    QWidget window;
    QAbstractButton* button = GetParam().make();
    (new QVBoxLayout(&window))->addWidget(button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    focusInWindow(window, *button);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, KitButtonReturn,
    ::testing::Values(
        KitButtonCase{"TextButton", [] { return new TextButton(QStringLiteral("t"), Theme::accent(), Theme::fontBody()); }},
        KitButtonCase{"CapsuleButton", [] { return new SoftCapsuleButton(QStringLiteral("c")); }},
        KitButtonCase{"DisclosureButton", [] { return new DisclosureButton(QStringLiteral("d"), Theme::fontBody()); }},
        KitButtonCase{"ToggleSwitch", [] { return new ToggleSwitch(QStringLiteral("s")); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardAccess, InASheetTheSheetDecides)
{
    QDialog sheet;
    auto* column = new QVBoxLayout(&sheet);
    auto* button = new TextButton(QStringLiteral("Cancel"), Theme::accent(), Theme::fontBody());
    column->addWidget(button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    focusInWindow(sheet, *button);
    send(button, QEvent::KeyPress, Qt::Key_Return);
    send(button, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 0);
}

// Three parts side by side, the middle one disabled.
class ThreeParts : public PartedControl {
public:
    std::vector<Part> parts() const override
    {
        Part tick{QRectF(4, 4, 16, 16), QStringLiteral("tick"), QAccessible::CheckBox, ticked, true, 4};
        Part keep{QRectF(30, 4, 40, 16), QStringLiteral("keep"), QAccessible::Button, false, keepEnabled, 4};
        Part reveal{QRectF(80, 4, 16, 16), QStringLiteral("reveal"), QAccessible::Button, false, true, 8};
        return {tick, keep, reveal};
    }
    void activatePart(int index) override
    {
        activated.push_back(index);
        if (index == 0)
            ticked = !ticked;
    }
    QSize sizeHint() const override { return QSize(100, 24); }

    bool ticked = false;
    bool keepEnabled = false;
    std::vector<int> activated;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintFocusRing(p);
    }
};

TEST(PartedControl, ArrowsMoveBetweenEnabledPartsInTheReadingDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const int forward = direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
        const int back = direction == Qt::LeftToRight ? Qt::Key_Left : Qt::Key_Right;
        QWidget window;
        window.setLayoutDirection(direction);
        auto* control = new ThreeParts;
        (new QVBoxLayout(&window))->addWidget(control);
        focusInWindow(window, *control);
        EXPECT_EQ(control->focusedPart(), 0);
        QTest::keyClick(control, Qt::Key(back));
        EXPECT_EQ(control->focusedPart(), 0) << "nothing before the first part";
        QTest::keyClick(control, Qt::Key(forward));
        EXPECT_EQ(control->focusedPart(), 2) << "the disabled part is skipped";
        QTest::keyClick(control, Qt::Key(forward));
        EXPECT_EQ(control->focusedPart(), 2);
        control->keepEnabled = true;
        QTest::keyClick(control, Qt::Key(back));
        EXPECT_EQ(control->focusedPart(), 1);
    }
}

TEST(PartedControl, SpaceAndReturnActOnTheFocusedPartOnRelease)
{
    QWidget window;
    auto* control = new ThreeParts;
    (new QVBoxLayout(&window))->addWidget(control);
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QSignalSpy screen(shortcut, &QShortcut::activated);
    focusInWindow(window, *control);

    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_TRUE(control->ticked);
    QTest::keyClick(control, Qt::Key_Right);
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_EQ(control->activated, (std::vector<int>{0, 2}));
    EXPECT_EQ(screen.count(), 0) << "Return was the part's";

    send(control, QEvent::KeyPress, Qt::Key_Return, true);
    send(control, QEvent::KeyRelease, Qt::Key_Return, true);
    send(control, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(control->activated.size(), 2u) << "repeats and a release without its press do nothing";
}

TEST(PartedControl, EachPartIsANamedControlForAssistiveTechnology)
{
    QWidget window;
    auto* control = new ThreeParts;
    control->setAccessibleName(QStringLiteral("copy.txt"));
    (new QVBoxLayout(&window))->addWidget(control);
    focusInWindow(window, *control);
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->text(QAccessible::Name), QStringLiteral("copy.txt"));
    ASSERT_EQ(whole->childCount(), 3);
    EXPECT_EQ(whole->child(0)->text(QAccessible::Name), QStringLiteral("tick"));
    EXPECT_EQ(whole->child(0)->role(), QAccessible::CheckBox);
    EXPECT_TRUE(whole->child(0)->state().focused);
    EXPECT_EQ(whole->child(2)->text(QAccessible::Name), QStringLiteral("reveal"));
    EXPECT_EQ(whole->child(2)->role(), QAccessible::Button);
    EXPECT_TRUE(whole->child(1)->state().disabled);
    EXPECT_EQ(whole->focusChild(), whole->child(0));

    auto* press = static_cast<QAccessibleActionInterface*>(whole->child(2)->interface_cast(QAccessible::ActionInterface));
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control->activated, std::vector<int>{2});
}

// How many pixels of `image` are near the accent colour.
int accentPixels(const QImage& image, const QColor& accent)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - accent.red()) < 40 && std::abs(c.green() - accent.green()) < 40 &&
                std::abs(c.blue() - accent.blue()) < 40)
                ++count;
        }
    return count;
}

TEST(PartedControl, TheRingShowsAroundTheFocusedPartOnlyWithTheFocus)
{
    QWidget window;
    window.setPalette(Theme::palette(ColorScheme::light));
    auto* control = new ThreeParts;
    auto* other = new QPushButton(QStringLiteral("Elsewhere"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(control);
    column->addWidget(other);
    focusInWindow(window, *control);
    const QColor accent = Theme::accent().resolve(ColorScheme::light);

    QImage focused = control->grab().toImage();
    EXPECT_GT(accentPixels(focused.copy(0, 0, 26, 24), accent), 20) << "around the tick";
    EXPECT_EQ(accentPixels(focused.copy(74, 0, 26, 24), accent), 0);
    QTest::keyClick(control, Qt::Key_Right);
    focused = control->grab().toImage();
    EXPECT_EQ(accentPixels(focused.copy(0, 0, 26, 24), accent), 0);
    EXPECT_GT(accentPixels(focused.copy(74, 0, 26, 24), accent), 20) << "around the reveal button";

    other->setFocus();
    EXPECT_EQ(accentPixels(control->grab().toImage(), accent), 0);
}

// A column of rows of one kind with another widget among them.
class Row : public QWidget {
public:
    Row() { setFocusPolicy(Qt::TabFocus); }
    QSize sizeHint() const override { return QSize(80, 20); }
};

TEST(KeyboardAccess, ArrowsMoveThroughTheRowsOfAList)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    std::vector<Row*> rows;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(new Row);
        column->addWidget(rows.back());
        if (i == 1)
            column->addWidget(new QPushButton(QStringLiteral("between")));
    }
    rows[2]->hide();
    focusInWindow(window, *rows[0]);

    struct Step {
        int key;
        Row* from;
        Row* to;
    };
    for (const Step& step : {Step{Qt::Key_Down, rows[0], rows[1]}, Step{Qt::Key_Down, rows[1], rows[3]},
                             Step{Qt::Key_Down, rows[3], rows[3]}, Step{Qt::Key_Home, rows[3], rows[0]},
                             Step{Qt::Key_Up, rows[0], rows[0]}, Step{Qt::Key_End, rows[0], rows[3]},
                             Step{Qt::Key_Up, rows[3], rows[1]}}) {
        step.from->setFocus();
        const QKeyEvent key(QEvent::KeyPress, step.key, Qt::NoModifier);
        EXPECT_TRUE(KeyboardAccess::moveFocusInList(*step.from, key));
        EXPECT_TRUE(step.to->hasFocus()) << step.key;
    }
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(KeyboardAccess::moveFocusInList(*rows[0], letter));
}

TEST(KeyboardAccess, KeysPressAPaintedRowButtonOnlyWhereItHasTheKeys)
{
    struct Case {
        const char* name;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool onButton;
        bool used;
        int presses;
    };
    const Case cases[] = {
        {"Return", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, true, true, 1},
        {"KeypadEnter", QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, false, true, true, 1},
        {"Space", QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, false, true, true, 1},
        // A held key is still the button's, but presses it once.
        {"RepeatedReturn", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true, true, true, 0},
        // Claimed ahead of the screen's Return, pressing nothing yet.
        {"ShortcutCheck", QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier, false, true, true, 0},
        {"ShiftSpace", QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier, false, true, false, 0},
        {"ControlReturn", QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, false, true, false, 0},
        {"Letter", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false, true, false, 0},
        {"Release", QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, true, false, 0},
        {"ReturnOffTheButton", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, false, false, 0},
        {"ShortcutCheckOffTheButton", QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier, false, false, false, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
        event.ignore();
        int presses = 0;
        EXPECT_EQ(KeyboardAccess::pressPaintedButton(event, c.onButton, [&] { ++presses; }), c.used) << c.name;
        EXPECT_EQ(presses, c.presses) << c.name;
        // Only a claimed shortcut check is accepted; the screen's shortcuts see every other.
        EXPECT_EQ(event.isAccepted(), c.type == QEvent::ShortcutOverride && c.used) << c.name;
    }
}

// An X server may hand a held key's repeats over unmarked, as a release and a press that arrive
// late and apart on a busy machine: the row's button is pressed once, by the press that began the
// hold, and again only by a press a person makes after letting go.
TEST(KeyboardAccess, AHeldKeyPressesAPaintedRowButtonOnce)
{
    int presses = 0;
    const auto send = [&](QEvent::Type type, bool stillDown = false) {
        const auto event = support::keyEvent({type, Qt::Key_Return, false, Qt::NoModifier, 0, stillDown});
        KeyboardAccess::pressPaintedButton(*event, true, [&] { ++presses; });
    };
    send(QEvent::KeyPress);
    for (int repeat = 0; repeat < 3; ++repeat) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress);
    }
    EXPECT_EQ(presses, 1);
    send(QEvent::KeyRelease);
    send(QEvent::KeyPress);
    EXPECT_EQ(presses, 2);
    send(QEvent::KeyRelease);
}

} // namespace
} // namespace keyboardaccesstest
