#include "platform/X11EmbeddingTray.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace x11embeddingtraytest {
namespace {

bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A virtual display of the test's own, on a display number nobody else holds.
class OwnDisplay {
public:
    OwnDisplay()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return;
        m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("64x64x24")});
        if (!m_server.waitForStarted(10'000))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(10'000)) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = ':' + number;
    }
    ~OwnDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5'000))
            m_server.kill();
        m_server.waitForFinished(5'000);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    const QByteArray& name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

// Stands in for a panel's embedding tray: a window that takes the screen's tray selection and
// announces it to every client, as a tray does; the tray quits with its connection, which takes
// the window and the selection along.
class StandInTray {
public:
    explicit StandInTray(const QByteArray& display)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = root;
        announce.type = atom("MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
        // Answered only once the server has done all of the above.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~StandInTray() { quit(); }
    StandInTray(const StandInTray&) = delete;
    StandInTray& operator=(const StandInTray&) = delete;

    void quit()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
};

class EmbeddingTrayOnADisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup installs it)";
        ASSERT_FALSE(display.name().isEmpty());
    }

    OwnDisplay display;
};

TEST_F(EmbeddingTrayOnADisplay, FollowsTraysStartingQuittingAndReplacingEachOther)
{
    platform::X11EmbeddingTray probe(display.name());
    int notices = 0;
    QObject::connect(&probe, &platform::EmbeddingTray::presenceChanged, [&] { ++notices; });
    EXPECT_FALSE(probe.isPresent());

    auto first = std::make_unique<StandInTray>(display.name());
    ASSERT_TRUE(processUntil([&] { return probe.isPresent(); }));
    EXPECT_GE(notices, 1);

    // A second panel takes the selection over; the first one quitting then changes nothing.
    StandInTray second(display.name());
    const int beforeQuit = notices;
    first.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(probe.isPresent());

    second.quit();
    ASSERT_TRUE(processUntil([&] { return !probe.isPresent(); }));
    EXPECT_GT(notices, beforeQuit);

    // One that starts again is seen again.
    StandInTray third(display.name());
    EXPECT_TRUE(processUntil([&] { return probe.isPresent(); }));
}

TEST_F(EmbeddingTrayOnADisplay, ATrayAlreadyRunningIsSeenAtOnce)
{
    StandInTray tray(display.name());
    EXPECT_TRUE(platform::X11EmbeddingTray(display.name()).isPresent());
}

// No display to talk to: no tray, and nothing fails.
TEST(EmbeddingTray, WithoutADisplayThereIsNone)
{
    EXPECT_FALSE(platform::X11EmbeddingTray(":65000").isPresent());
    EXPECT_FALSE(platform::NoEmbeddingTray().isPresent());
}

} // namespace
} // namespace x11embeddingtraytest
