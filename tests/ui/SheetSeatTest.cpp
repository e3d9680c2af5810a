// Where sheets, alerts and dialogs appear: on their screen's window, as decorated dialogs,
// centred on the window whenever they show and while the window moves or resizes.
#include "ui/Sheet.h"

#include "support/SheetHost.h"

#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using support::SheetHost;
using support::expectSeatedOn;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace sheetseattest {
namespace {

struct SeatCase {
    const char* name;
    std::function<QDialog*(QWidget* anchor)> make;
};

void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.name; }

const SeatCase kSeatCases[] = {
    {"sheet",
     [](QWidget* anchor) -> QDialog* {
         auto* sheet = new Sheet([] {}, anchor);
         sheet->setFixedSize(260, 170);
         return sheet;
     }},
    {"alert",
     [](QWidget* anchor) -> QDialog* {
         auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quit?"), QStringLiteral("It may lose work."),
                                     QMessageBox::Cancel);
         seatOnWindow(box, anchor);
         return box;
     }},
    {"frameless dialog",
     [](QWidget* anchor) -> QDialog* {
         // Made as a frameless tool window on the screen itself: seating gives it back its frame.
         auto* dialog = new QDialog(anchor, Qt::Tool | Qt::FramelessWindowHint);
         dialog->setFixedSize(300, 120);
         seatOnWindow(dialog, anchor);
         return dialog;
     }},
};

class SheetSeat : public ::testing::TestWithParam<SeatCase> {};

} // namespace

TEST_P(SheetSeat, OpensOnTheScreensWindowCentredEveryTimeItShowsAndFollowsTheWindow)
{
    QWidget screen;
    SheetHost host(&screen);
    QPointer<QDialog> dialog = GetParam().make(&screen);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    expectSeatedOn(dialog, host.window());

    host.window().move(host.window().pos() + QPoint(37, 21));
    QCoreApplication::processEvents();
    expectSeatedOn(dialog, host.window());

    host.window().resize(640, 500);
    QCoreApplication::processEvents();
    expectSeatedOn(dialog, host.window());

    // Its content grows while it is up (a search ends with a list): still centred.
    dialog->setFixedSize(dialog->width() + 40, dialog->height() + 60);
    QCoreApplication::processEvents();
    expectSeatedOn(dialog, host.window());

    // Closed, the window moved, shown again: centred where the window is now.
    dialog->hide();
    host.window().move(host.window().pos() + QPoint(-25, 12));
    dialog->move(0, 0);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    expectSeatedOn(dialog, host.window());
    delete dialog.data();
}

TEST_P(SheetSeat, OpenedBeforeItsScreenJoinsTheWindowItMovesThereWithIt)
{
    // A screen still being built, not yet in any window, opens its dialog at once.
    QWidget screen;
    QPointer<QDialog> dialog = GetParam().make(&screen);
    dialog->open();
    SheetHost host;
    host.hold(&screen);
    expectSeatedOn(dialog, host.window());
    delete dialog.data();
}

// A window manager may leave the keyboard on the window a key was released in after the dialog
// that key opened has mapped, or hand it back there while the dialog is up; the dialog takes it
// back, but never from a window it does not block.
TEST_P(SheetSeat, TakesTheKeyboardFromTheWindowItBlocksAndOnlyFromThatOne)
{
    QWidget screen;
    SheetHost host(&screen);
    QPointer<QDialog> dialog = GetParam().make(&screen);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Each activation is delivered in its turn: wait until the window has had it.
    QSignalSpy focus(qApp, &QGuiApplication::focusWindowChanged);
    const auto focusReached = [&](QWidget& window) {
        return QTest::qWaitFor([&] {
            return std::any_of(focus.begin(), focus.end(), [&](const QList<QVariant>& change) {
                return change.at(0).value<QWindow*>() == window.windowHandle();
            });
        }, 5'000);
    };
    host.window().activateWindow();
    ASSERT_TRUE(focusReached(host.window()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 5'000));

    QWidget other;
    other.setGeometry(800, 30, 200, 100);
    other.show();
    focus.clear();
    other.activateWindow();
    ASSERT_TRUE(focusReached(other));
    QTest::qWait(500);
    EXPECT_TRUE(other.isActiveWindow()) << "a window it does not block keeps the keyboard";

    dialog->close();
    focus.clear();
    host.window().activateWindow();
    ASSERT_TRUE(focusReached(host.window()));
    QTest::qWait(500);
    EXPECT_TRUE(host.window().isActiveWindow()) << "once it is closed";
    delete dialog.data();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SheetSeat, ::testing::ValuesIn(kSeatCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });
} // namespace sheetseattest
