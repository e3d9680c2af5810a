// The kit's keyboard access: Return on a focused button, the parts of a painted control, the
// arrow keys through a list of row widgets, and the focus ring that shows where the keys act.
#include "ui/KeyboardAccess.h"
#include "support/KeyStrokes.h"
#include "support/SpokenText.h"
#include "ui/CleanableItemModel.h"
#include "ui/CleanableItemRow.h"
#include "ui/DisclosureButton.h"
#include "ui/MetricCard.h"
#include "ui/PartedControl.h"
#include "ui/RevealService.h"
#include "ui/SegmentedControl.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/SpaceBubbleChart.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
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
    const std::vector<Key> marked{{QEvent::KeyRelease, Qt::Key_Return, true, Qt::NoModifier, 1660, support::KeyStroke::Keyboard::down},
                                  {QEvent::KeyPress, Qt::Key_Return, true, Qt::NoModifier, 1660},
                                  {QEvent::KeyRelease, Qt::Key_Return, true, Qt::NoModifier, 1700, support::KeyStroke::Keyboard::down},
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
        using Keyboard = support::KeyStroke::Keyboard;
        const auto event = support::keyEvent(
            {type, Qt::Key_Space, repeat, Qt::NoModifier, 0, stillDown ? Keyboard::down : Keyboard::asSent},
            QStringLiteral(" "));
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

// Held Space in a search field, then "a b c" typed while the interface stalls: each tap's press
// is handled once its key is up again. Only a press right after the hold may be its late last
// repeat; these come after another key, and every one types its space.
TEST(KeyboardAccess, TapsAfterAHeldSpaceTypeHoweverLateTheyAreHandled)
{
    QWidget window;
    auto* field = new QLineEdit;
    (new QVBoxLayout(&window))->addWidget(field);
    focusInWindow(window, *field);
    using Keyboard = support::KeyStroke::Keyboard;
    quint64 at = 1000;
    const auto send = [&](QEvent::Type type, int key, bool repeat, Keyboard keyboard) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QKeySequence(key).toString().toLower();
        const auto event = support::keyEvent({type, key, repeat, Qt::NoModifier, at += 40, keyboard}, text);
        QCoreApplication::sendEvent(window.windowHandle(), event.get());
    };
    send(QEvent::KeyPress, Qt::Key_Space, false, Keyboard::asSent);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, Qt::Key_Space, true, Keyboard::down);
        send(QEvent::KeyPress, Qt::Key_Space, true, Keyboard::down);
    }
    send(QEvent::KeyRelease, Qt::Key_Space, false, Keyboard::up);
    ASSERT_EQ(field->text(), QStringLiteral("    "));
    for (const int key : {Qt::Key_A, Qt::Key_Space, Qt::Key_B, Qt::Key_Space, Qt::Key_C}) {
        send(QEvent::KeyPress, key, false, Keyboard::up);
        send(QEvent::KeyRelease, key, false, Keyboard::up);
    }
    EXPECT_EQ(field->text(), QStringLiteral("    a b c"));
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

// The control holding the keyboard is deleted, alone or with the section around it, while its
// window is active, behind a sheet, behind another window, or closed to the tray: once the window
// is shown and active again the keyboard is on what stays of the screen, where no key acts, never
// on the window's first control, and never nowhere.
struct DeletedFocusCase {
    const char* name;
    bool withSection;
    // tray: the window itself closed to the tray (hidden) while the control goes.
    enum class Front { none, sheet, window, tray } front;
};

class DeletedFocus : public ::testing::TestWithParam<DeletedFocusCase> {};

TEST_P(DeletedFocus, RestsOnWhatStaysOfTheScreen)
{
    const DeletedFocusCase& c = GetParam();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("First"));
    column->addWidget(first);
    auto* screen = new QWidget;
    column->addWidget(screen);
    auto* section = new QWidget;
    (new QVBoxLayout(screen))->addWidget(section);
    auto* opener = new QPushButton(QStringLiteral("Opener"));
    (new QVBoxLayout(section))->addWidget(opener);
    KeyboardAccess::keepFocusThroughDeletion();
    focusInWindow(window, *opener);

    std::unique_ptr<QWidget> front;
    if (c.front == DeletedFocusCase::Front::sheet) {
        auto* sheet = new QDialog(&window);
        sheet->setWindowModality(Qt::WindowModal);
        (new QVBoxLayout(sheet))->addWidget(new QPushButton(QStringLiteral("Confirm")));
        front.reset(sheet);
    } else if (c.front == DeletedFocusCase::Front::window || c.front == DeletedFocusCase::Front::tray) {
        front = std::make_unique<QWidget>();
        (new QVBoxLayout(front.get()))->addWidget(new QPushButton(QStringLiteral("Elsewhere")));
    }
    // Closed to the tray: the window goes, and the desktop gives the keyboard to another one.
    if (c.front == DeletedFocusCase::Front::tray)
        window.hide();
    if (front) {
        front->show();
        front->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(front.get()));
    }
    delete (c.withSection ? section : static_cast<QWidget*>(opener));
    front.reset();
    if (c.front == DeletedFocusCase::Front::tray) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), c.withSection ? screen : section);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardAccess, DeletedFocus,
    ::testing::Values(DeletedFocusCase{"Control", false, DeletedFocusCase::Front::none},
                      DeletedFocusCase{"Section", true, DeletedFocusCase::Front::none},
                      DeletedFocusCase{"ControlBehindASheet", false, DeletedFocusCase::Front::sheet},
                      DeletedFocusCase{"SectionBehindASheet", true, DeletedFocusCase::Front::sheet},
                      DeletedFocusCase{"ControlBehindAnotherWindow", false, DeletedFocusCase::Front::window},
                      DeletedFocusCase{"SectionBehindAnotherWindow", true, DeletedFocusCase::Front::window},
                      DeletedFocusCase{"ControlInAWindowClosedToTheTray", false, DeletedFocusCase::Front::tray},
                      DeletedFocusCase{"SectionInAWindowClosedToTheTray", true, DeletedFocusCase::Front::tray}),
    [](const auto& info) { return std::string(info.param.name); });

// Three parts side by side, the middle one disabled.
class ThreeParts : public PartedControl {
public:
    std::vector<Part> parts() const override
    {
        Part tick{QRectF(4, 4, 16, 16), QStringLiteral("tick"), QAccessible::CheckBox, ticked, true, 4, {}};
        Part keep{QRectF(30, 4, 40, 16), QStringLiteral("keep"), QAccessible::Button, false, keepEnabled, 4, {}};
        Part reveal{QRectF(80, 4, 16, 16), QStringLiteral("reveal"), QAccessible::Button, false, true, 8, {}};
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

// A strip of choices with no label of its own is read as the choice it shows, and follows the
// arrow keys; given a label, it is read by the label with the choice after it.
TEST(SegmentedControl, ReadsAsTheChosenSegmentOrItsLabel)
{
    SegmentedControl strip({QStringLiteral("All"), QStringLiteral("Unused (2)"), QStringLiteral("Largest")});
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("All"));
    QTest::keyClick(&strip, Qt::Key_Right);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Unused (2)"));
    strip.setAccessibleName(QStringLiteral("Filter"));
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Filter"));
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("Unused (2)"));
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

// A screen reader goes on with the last focus it is told of. Taking the keyboard, the control
// tells of its focused part after the toolkit has told of the control itself, so the part the
// keys act on is what is heard, not the control around it; the arrows tell of each part they
// reach.
TEST(PartedControl, AScreenReaderHearsTheFocusedPartLast)
{
    QWidget window;
    auto* control = new ThreeParts;
    control->setAccessibleName(QStringLiteral("copy.txt"));
    auto* before = new QPushButton(QStringLiteral("Before"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(control);
    focusInWindow(window, *before);
    support::FocusAnnouncements reader;
    for (const auto& [reason, part] : {std::pair{Qt::TabFocusReason, "tick"}, std::pair{Qt::BacktabFocusReason, "reveal"},
                                       std::pair{Qt::MouseFocusReason, "tick"}}) {
        before->setFocus();
        reader.focus(*control, reason);
        EXPECT_EQ(reader.last(), part) << reason << " heard " << ::testing::PrintToString(reader.heard);
    }
    QTest::keyClick(control, Qt::Key_Right);
    EXPECT_EQ(reader.last(), "reveal");
    control->setFocus(Qt::OtherFocusReason);   // already there: nothing new is told
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.last(), "reveal");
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

// A control taking its keys on their release: which keys are its, what a shortcut check sees,
// and that only the release of a press it took acts.
TEST(KeyboardAccess, AControlActsOnTheReleaseOfAPressItTook)
{
    struct Step {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool autoRepeat = false;
    };
    struct Case {
        const char* name;
        bool onButton;   // the control has something for the keys to press
        std::vector<Step> steps;
        int presses;
        bool taken;   // the control took every step: none went on to its screen
    };
    // Counts the keys that go on from the control to its screen.
    class Screen : public QWidget {
    public:
        int keys = 0;

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                ++keys;
            return QWidget::event(event);
        }
    };
    constexpr auto press = QEvent::KeyPress;
    constexpr auto release = QEvent::KeyRelease;
    const Case cases[] = {
        {"Return", true, {{press, Qt::Key_Return}, {release, Qt::Key_Return}}, 1, true},
        {"KeypadEnter", true, {{press, Qt::Key_Enter, Qt::KeypadModifier}, {release, Qt::Key_Enter, Qt::KeypadModifier}}, 1, true},
        {"Space", true, {{press, Qt::Key_Space}, {release, Qt::Key_Space}}, 1, true},
        {"PressAlone", true, {{press, Qt::Key_Return}}, 0, true},
        {"ReleaseAlone", true, {{release, Qt::Key_Return}}, 0, true},
        {"RepeatsAlone", true, {{press, Qt::Key_Return, Qt::NoModifier, true}, {release, Qt::Key_Return}}, 0, true},
        // Another key between (an arrow moving the row) makes the release another stroke's.
        {"ArrowBetween", true, {{press, Qt::Key_Space}, {press, Qt::Key_Down}, {release, Qt::Key_Space}}, 0, false},
        {"ReleaseOfAnotherKey", true, {{press, Qt::Key_Space}, {release, Qt::Key_Return}, {release, Qt::Key_Space}}, 1, true},
        {"ShiftSpace", true, {{press, Qt::Key_Space, Qt::ShiftModifier}, {release, Qt::Key_Space, Qt::ShiftModifier}}, 0, false},
        {"ControlReturn", true, {{press, Qt::Key_Return, Qt::ControlModifier}, {release, Qt::Key_Return, Qt::ControlModifier}}, 0, false},
        {"Letter", true, {{press, Qt::Key_A}, {release, Qt::Key_A}}, 0, false},
        {"OffTheButton", false, {{press, Qt::Key_Return}, {release, Qt::Key_Return}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        auto& control = *new QWidget(&screen);
        const bool onButton = c.onButton;
        int presses = 0;
        KeyboardAccess::actOnRelease(
            control,
            [&](const QKeyEvent& key) -> std::optional<QVariant> {
                if (!onButton || !KeyboardAccess::isPressKey(key))
                    return std::nullopt;
                return QVariant(1);
            },
            [&](const QVariant& pressed) {
                EXPECT_EQ(pressed, QVariant(1));
                ++presses;
            });
        for (const Step& step : c.steps) {
            // The shortcut check comes first, as for every key of the window system; a claimed
            // one keeps the screen's Return from firing instead.
            if (step.type == press) {
                QKeyEvent check(QEvent::ShortcutOverride, step.key, step.modifiers, QString(), step.autoRepeat);
                check.ignore();
                QCoreApplication::sendEvent(&control, &check);
                EXPECT_EQ(check.isAccepted(), onButton && KeyboardAccess::isPressKey(check));
            }
            QKeyEvent event(step.type, step.key, step.modifiers, QString(), step.autoRepeat);
            QCoreApplication::sendEvent(&control, &event);
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(screen.keys == 0, c.taken);
        support::settleKeys();
    }
}

// The press was taken, then the focus left the control and came back before the release: the
// release is of another stroke.
TEST(KeyboardAccess, AReleaseAfterTheFocusLeftActsNowhere)
{
    QWidget window;
    auto* control = new QWidget;
    control->setFocusPolicy(Qt::StrongFocus);
    auto* other = new QPushButton(QStringLiteral("Other"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(control);
    column->addWidget(other);
    int presses = 0;
    KeyboardAccess::actOnRelease(
        *control, [](const QKeyEvent& key) { return KeyboardAccess::isPressKey(key) ? std::optional(QVariant(0)) : std::nullopt; },
        [&](const QVariant&) { ++presses; });
    focusInWindow(window, *control);
    send(control, QEvent::KeyPress, Qt::Key_Space);
    other->setFocus();
    control->setFocus();
    send(control, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(presses, 0);
    send(control, QEvent::KeyPress, Qt::Key_Space);
    send(control, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(presses, 1);
}

// The kit's controls that are no buttons yet act as one: a live card, the space chart's bubble,
// a list row's tick and its reveal button. Each answers a clean stroke once, never a held key
// (however its repeats arrive), and never a press whose release came after the focus moved.
enum class Keyed { card, bubble, rowTick, rowReveal };

struct KeyedControl {
    const char* name;
    Keyed kind;
};

class KeyedControlStrokes : public ::testing::TestWithParam<std::tuple<KeyedControl, support::KeyStroke>> {
protected:
    struct Reveal : RevealService {
        void reveal(const std::filesystem::path&, QWidget*) override { ++*acted; }
        int* acted = nullptr;
    };

    // The control, in the window before a button the focus can move on to.
    QWidget* build(Keyed kind)
    {
        auto* column = new QVBoxLayout(&window);
        QWidget* control = nullptr;
        switch (kind) {
        case Keyed::card: {
            MetricCard::Fields fields;
            fields.title = QStringLiteral("Memory");
            fields.value = QStringLiteral("42");
            fields.action = [this] { ++acted; };
            control = new MetricCard(fields);
            break;
        }
        case Keyed::bubble: {
            auto* chart = new SpaceBubbleChart;
            SpaceNode node;
            node.url = "/home/u/Videos";
            node.name = QStringLiteral("Videos");
            node.bytes = 4096;
            node.isDirectory = true;
            chart->setNodes({node});
            chart->setOnSelect([this](const SpaceNode&) { ++acted; });
            chart->setMinimumSize(200, 120);
            control = chart;
            break;
        }
        case Keyed::rowTick:
        case Keyed::rowReveal: {
            CleanableItem item;
            item.url = "/home/u/.cache/thumbnails";
            item.sizeBytes = 4096;
            items = {item};
            auto* model = new CleanableItemModel(items, &window);
            connect(model);
            auto* list = new QListView;
            list->setModel(model);
            auto* rows = new CleanableItemRow(reveal, list);
            list->setItemDelegate(rows);
            rows->handleKeysOf(*list);
            control = list;
            break;
        }
        }
        column->addWidget(control);
        column->addWidget(new QPushButton(QStringLiteral("Next")));
        window.resize(400, 300);
        focusInWindow(window, *control);
        if (auto* list = qobject_cast<QListView*>(control)) {
            list->setCurrentIndex(list->model()->index(0, 0));
            // Right (in a left-to-right layout) takes the ring from the tick to the reveal button.
            if (kind == Keyed::rowReveal)
                QTest::keyClick(list, Qt::Key_Right);
        }
        return control;
    }

    void connect(CleanableItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged, &window, [this] { ++acted; });
    }

    QWidget window;
    std::vector<CleanableItem> items;
    Reveal reveal;
    int acted = 0;
};

TEST_P(KeyedControlStrokes, ActsOnceOnACleanStrokeAndNeverOnAHeldOrMovedKey)
{
    const auto& [control, stroke] = GetParam();
    reveal.acted = &acted;
    build(control.kind);
    ASSERT_EQ(acted, 0);
    support::sendStroke(&window, stroke);
    // The tick is Space's alone (Return is its screen's); the rest take Return, Enter and Space.
    const bool takes = control.kind == Keyed::rowTick ? stroke.key == Qt::Key_Space : stroke.key != Qt::Key_Select;
    EXPECT_EQ(acted, stroke.answers && takes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kit, KeyedControlStrokes,
                         ::testing::Combine(::testing::Values(KeyedControl{"Card", Keyed::card},
                                                              KeyedControl{"Bubble", Keyed::bubble},
                                                              KeyedControl{"RowTick", Keyed::rowTick},
                                                              KeyedControl{"RowReveal", Keyed::rowReveal}),
                                            ::testing::ValuesIn(support::buttonKeyStrokes())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace keyboardaccesstest
