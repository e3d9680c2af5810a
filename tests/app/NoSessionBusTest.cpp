#include "app/tray/SystemTrayBackend.h"
#include "platform/SessionBus.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "ui/DesktopAppearance.h"

#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace nosessionbustest {
namespace {

// The toolkit names the session bus connection once anything has asked for it, even when the
// connection failed; before that the name is unknown to it.
bool sessionBusWasAsked()
{
    return !QDBusConnection(QStringLiteral("qt_default_session_bus")).name().isEmpty();
}

// Without a bus address and without a bus socket in the runtime folder, the desktop's appearance
// and the tray answer without ever asking for the session bus (which would autolaunch a daemon).
TEST(NoSessionBus, TheDesktopHelpersAnswerWithoutTouchingTheBus)
{
    if (sessionBusWasAsked())
        GTEST_SKIP() << "an earlier test of this program reached the session bus";
    TempDir runtime;
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().native());
    ASSERT_FALSE(platform::hasSessionBus());

    DesktopAppearance appearance;
    QSignalSpy scheme(&appearance, &DesktopAppearance::colorSchemeChanged);
    appearance.start();
    QCoreApplication::processEvents();
    EXPECT_EQ(scheme.count(), 0);

    SystemTrayBackend tray;
    tray.show({});
    tray.hide();

    EXPECT_FALSE(sessionBusWasAsked());
}

} // namespace
} // namespace nosessionbustest
