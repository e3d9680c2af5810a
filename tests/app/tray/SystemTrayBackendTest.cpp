#include "app/ApplicationShell.h"
#include "app/MainWindow.h"
#include "app/tray/MenuBarController.h"
#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/tray/MenuBarPreferences.h"
#include "app/tray/StatusNotifierItem.h"
#include "app/tray/SystemTrayBackend.h"
#include "app/tray/TrayIconFace.h"
#include "app/tray/TrayTestSupport.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "platform/X11EmbeddingTray.h"
#include "support/EmbeddingTrayProcess.h"
#include "support/StandInDisplay.h"
#include "support/TempDir.h"
#include "ui/Appearance.h"
#include "ui/ColorContrast.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>

#include <sys/prctl.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace systemtraybackendtest {
namespace {

using traytest::processUntil;

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

// A message bus of the test's own: a bus daemon listening in a temporary folder, which any
// number of connections of this process join by name.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        const auto config = m_dir.writeText(
            "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" + m_dir.path().string() + "</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + QString::fromStdString(config.string()),
                                QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(10'000)) {
            while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10'000)) {
            }
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~PrivateBus()
    {
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5'000))
            m_daemon.kill();
        m_daemon.waitForFinished(5'000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }

    QDBusConnection join()
    {
        static int joined = 0;
        const QString name = QStringLiteral("fernsby-test-bus-%1").arg(++joined);
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    TempDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// Stands in for the panel's watcher: takes the watcher's name, notes which items ask to be
// shown, answers whether a host has registered and announces hosts coming and going, as a
// panel's watcher does. The bus may deliver on its own thread.
class StandInWatcher final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.kde.StatusNotifierWatcher\">"
                              "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
                              "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
                              "<signal name=\"StatusNotifierHostRegistered\"/>"
                              "<signal name=\"StatusNotifierHostUnregistered\"/>"
                              "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            {
                std::lock_guard lock(m_mutex);
                m_items << message.arguments().value(0).toString();
            }
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Get")
            && message.arguments().value(1).toString() == QLatin1String("IsStatusNotifierHostRegistered")) {
            bool host = false;
            Answers answers = Answers::atOnce;
            {
                std::lock_guard lock(m_mutex);
                host = m_host;
                answers = m_answers;
                if (answers == Answers::whenWoken)
                    m_held << message;
            }
            // Counted once the answer is on its way, so a test that saw the count hears it next.
            if (answers == Answers::atOnce)
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(host))));
            std::lock_guard lock(m_mutex);
            ++m_hostQuestions;
            return true;
        }
        return false;
    }
    QStringList items() const
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }
    int hostQuestions() const
    {
        std::lock_guard lock(m_mutex);
        return m_hostQuestions;
    }

    // How it answers whether a host is registered: at once; never (it owns its name and takes
    // every question, as a panel that hangs); or once woken, every question it took before then
    // and the later ones at once, as a panel stopped at the program's start and resumed.
    enum class Answers { atOnce, never, whenWoken };

    bool start(QDBusConnection& bus, bool withHost = true, Answers answers = Answers::atOnce)
    {
        {
            std::lock_guard lock(m_mutex);
            m_host = withHost;
            m_answers = answers;
        }
        return bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this)
               && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    void stop(QDBusConnection& bus)
    {
        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
    void wake(QDBusConnection& bus)
    {
        QList<QDBusMessage> held;
        bool host = false;
        {
            std::lock_guard lock(m_mutex);
            m_answers = Answers::atOnce;
            held.swap(m_held);
            host = m_host;
        }
        for (const QDBusMessage& question : std::as_const(held))
            bus.send(question.createReply(QVariant::fromValue(QDBusVariant(host))));
    }
    // A panel's host registering with the watcher, or leaving it.
    void setHost(QDBusConnection& bus, bool registered)
    {
        {
            std::lock_guard lock(m_mutex);
            m_host = registered;
        }
        bus.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                            QStringLiteral("org.kde.StatusNotifierWatcher"),
                                            registered ? QStringLiteral("StatusNotifierHostRegistered")
                                                       : QStringLiteral("StatusNotifierHostUnregistered")));
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_items;
    bool m_host = true;
    Answers m_answers = Answers::atOnce;
    QList<QDBusMessage> m_held;
    int m_hostQuestions = 0;
};

// A call answered by this very thread's event loop, so it is never waited for blocking.
QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& member, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, member);
    message.setArguments(arguments);
    const QDBusPendingCall pending = bus.asyncCall(message, 5'000);
    processUntil([&] { return pending.isFinished(); });
    return pending.reply();
}

QVariant property(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& name)
{
    const QDBusMessage reply = call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << name.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// The pictures as a host reads them: width, height and bytes of alpha, red, green and blue.
QList<QImage> picturesOf(const QVariant& value)
{
    const QDBusArgument argument = value.value<QDBusArgument>();
    EXPECT_EQ(argument.currentSignature(), QStringLiteral("a(iiay)"));
    QList<QImage> pictures;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        EXPECT_EQ(bytes.size(), qsizetype(width) * height * 4);
        QImage image(width, height, QImage::Format_ARGB32);
        for (int i = 0; i + 3 < bytes.size() && i / 4 < width * height; i += 4) {
            const auto byte = [&](int k) { return int(uchar(bytes[i + k])); };
            image.setPixel(i / 4 % width, i / 4 / width, qRgba(byte(1), byte(2), byte(3), byte(0)));
        }
        pictures << image;
    }
    argument.endArray();
    return pictures;
}

// The inked rows and columns of a picture (alpha over half), and the colour of its most opaque pixel.
struct InkSpread {
    int rows = 0;
    int columns = 0;
    QColor ink;
};

InkSpread inkSpread(const QImage& image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1, strongest = 0;
    InkSpread spread;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (qAlpha(pixel) > strongest) {
                strongest = qAlpha(pixel);
                spread.ink = QColor::fromRgba(pixel);
            }
        }
    spread.rows = bottom < top ? 0 : bottom - top + 1;
    spread.columns = right < left ? 0 : right - left + 1;
    return spread;
}

// How many runs of rows of `picture` hold the ink of `scheme`, laid on its plate: the figure, and
// the caption under it where the picture has one.
int inkedRowRuns(const QImage& picture, ColorScheme scheme)
{
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(trayPlate(scheme).rgb());
    QPainter(&shown).drawImage(0, 0, picture);
    const QColor plate = trayPlate(scheme).rgb();
    const QColor ink = trayInk(scheme);
    int runs = 0;
    bool inRun = false;
    for (int y = 0; y < shown.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < shown.width() && !inked; ++x)
            inked = contrastRatio(shown.pixelColor(x, y), plate) > contrastRatio(shown.pixelColor(x, y), ink);
        runs += inked && !inRun;
        inRun = inked;
    }
    return runs;
}

// The item's readers: the watcher's own connection, as a panel reads it.
class PublishedItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "no dbus-daemon on this machine (scripts/setup installs it)";
        ASSERT_TRUE(bus.isRunning());
        panelBus = bus.join();
        itemBus = bus.join();
        ASSERT_TRUE(panelBus.isConnected());
        ASSERT_TRUE(itemBus.isConnected());
    }

    // Shows the tray with the default metrics' text and waits for the watcher to hear of it.
    QString showWithWatcher(SystemTrayBackend& tray)
    {
        EXPECT_TRUE(watcher.start(panelBus));
        tray.show(actions());
        tray.setTitle(QStringLiteral(" CPU 11%  RAM 3%  TEMP \u2014"));
        tray.setToolTip(QStringLiteral("Fernsby \u00B7 CPU 11%  RAM 3%  TEMP \u2014"));
        tray.setCellValue(QStringLiteral("11%"), QStringLiteral("CPU"));
        EXPECT_TRUE(processUntil([&] { return !watcher.items().isEmpty(); }));
        return watcher.items().value(0);
    }

    QVariant itemProperty(const QString& service, const QString& name)
    {
        return property(panelBus, service, kItemPath, kItemInterface, name);
    }

    StatusItemBackend::Actions actions()
    {
        return {[this] { ++activated; }, [this] { ++opened; }, [this] { ++quit; }};
    }

    PrivateBus bus;
    QDBusConnection panelBus{QString()};
    QDBusConnection itemBus{QString()};
    StandInWatcher watcher;
    int activated = 0;
    int opened = 0;
    int quit = 0;
};

// Hosts draw the item's picture as a square of the panel's size; the strip of the whole text
// squeezed into that square left ink in three rows of 64.
TEST_F(PublishedItem, ShowsTheFirstValueFillingEachSquareAndTheWholeTextAsItsLabel)
{
    SystemTrayBackend tray(itemBus);
    const QString service = showWithWatcher(tray);
    ASSERT_TRUE(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-"))) << service.toStdString();

    const QList<QImage> pictures = picturesOf(itemProperty(service, QStringLiteral("IconPixmap")));
    const QColor ink = trayInk(Appearance::shared().desktopScheme());
    QList<int> sizes;
    for (const QImage& picture : pictures) {
        sizes << picture.width();
        EXPECT_EQ(picture.width(), picture.height());
        const InkSpread spread = inkSpread(picture);
        EXPECT_GE(spread.rows, picture.height() / 2) << picture.width() << " px";
        EXPECT_GE(spread.columns, picture.width() / 2) << picture.width() << " px";
        // The most opaque pixels are the ink's, give or take the plate at their edges.
        EXPECT_LT(contrastRatio(spread.ink, ink), 2) << picture.width() << " px";
    }
    // Each size a host picks and draws whole, laid out in the interface's pixels at the screen's
    // ratio (at 2 a 22-px panel takes the 44-px picture, the 22-px one at twice the pixels), with
    // its caption from 22 px up; last, larger than any of them, the figure alone for the hosts
    // that shrink the largest.
    const qreal ratio = std::max<qreal>(1, QGuiApplication::primaryScreen()->devicePixelRatio());
    QList<int> expected;
    for (int size : trayPictureSizes())
        expected << qRound(size * ratio);
    expected << qRound(trayShrunkPictureSize() * ratio);
    EXPECT_EQ(sizes, expected);
    for (qsizetype i = 0; i < pictures.size() && i < expected.size(); ++i) {
        const bool captioned = i + 1 < expected.size() && trayPictureSizes()[std::size_t(i)] >= 22;
        EXPECT_EQ(inkedRowRuns(pictures[i], Appearance::shared().desktopScheme()), captioned ? 2 : 1)
            << pictures[i].width() << " px";
    }

    EXPECT_EQ(itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("CPU 11%  RAM 3%  TEMP \u2014"));
    const QDBusArgument tip = itemProperty(service, QStringLiteral("ToolTip")).value<QDBusArgument>();
    EXPECT_EQ(tip.currentSignature(), QStringLiteral("(sa(iiay)ss)"));
    const auto toolTip = qdbus_cast<statusnotifier::ToolTip>(tip);
    EXPECT_EQ(toolTip.title + toolTip.text, QStringLiteral("Fernsby \u00B7 CPU 11%  RAM 3%  TEMP \u2014"));

    EXPECT_EQ(itemProperty(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_FALSE(itemProperty(service, QStringLiteral("Id")).toString().isEmpty());
    EXPECT_EQ(itemProperty(service, QStringLiteral("Title")).toString(), QStringLiteral("Fernsby"));
    EXPECT_FALSE(itemProperty(service, QStringLiteral("ItemIsMenu")).toBool());

    // Every picture at once, as a panel asks when the item appears.
    const QDBusMessage all = call(panelBus, service, kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("GetAll"), {kItemInterface});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().value(0));
    for (const char* name : {"Category", "Id", "Title", "Status", "IconPixmap", "ToolTip", "Menu", "ItemIsMenu",
                             "XAyatanaLabel"})
        EXPECT_TRUE(properties.contains(QLatin1String(name))) << name;
}

// The panel opens from a click on the item and its menu's entries run Open and Quit, after the
// host has had its answer.
TEST_F(PublishedItem, ClicksAndMenuChoicesReachTheActions)
{
    SystemTrayBackend tray(itemBus);
    const QString service = showWithWatcher(tray);

    call(panelBus, service, kItemPath, kItemInterface, QStringLiteral("Activate"), {40, 12});
    EXPECT_TRUE(processUntil([&] { return activated == 1; }));
    EXPECT_EQ(tray.geometry().topLeft(), QPoint(40, 12));

    const QString menuPath = itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty());
    const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
    const QDBusMessage layoutReply = call(panelBus, service, menuPath, menuInterface, QStringLiteral("GetLayout"),
                                          {0, -1, QStringList()});
    ASSERT_EQ(layoutReply.type(), QDBusMessage::ReplyMessage) << layoutReply.errorMessage().toStdString();
    ASSERT_EQ(layoutReply.signature(), QStringLiteral("u(ia{sv}av)"));
    const auto layout = qdbus_cast<statusnotifier::MenuLayout>(layoutReply.arguments().value(1));
    QStringList labels;
    for (const statusnotifier::MenuLayout& entry : layout.children)
        labels << entry.properties.value(QStringLiteral("label")).toString();
    ASSERT_EQ(labels, QStringList({localized(QStringLiteral("menubar.open")), localized(QStringLiteral("menubar.quit"))}));

    const auto choose = [&](int index) {
        call(panelBus, service, menuPath, menuInterface, QStringLiteral("Event"),
             {layout.children[index].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    };
    choose(0);
    EXPECT_TRUE(processUntil([&] { return opened == 1; }));
    choose(1);
    EXPECT_TRUE(processUntil([&] { return quit == 1; }));
    EXPECT_EQ(activated, 1);
}

// A panel redraws the item only when told: every new value, text and tool tip is announced.
TEST_F(PublishedItem, AnnouncesEachChangeWithTheSignalHostsListenFor)
{
    SystemTrayBackend tray(itemBus);
    const QString service = showWithWatcher(tray);
    QAction newIcon, newLabel, newToolTip;
    const auto listen = [&](const char* signal, QAction& heard) {
        EXPECT_TRUE(panelBus.connect(service, kItemPath, kItemInterface, QLatin1String(signal), &heard, SLOT(trigger())))
            << signal;
        return std::make_unique<QSignalSpy>(&heard, &QAction::triggered);
    };
    const auto icons = listen("NewIcon", newIcon);
    const auto labels = listen("XAyatanaNewLabel", newLabel);
    const auto toolTips = listen("NewToolTip", newToolTip);

    tray.setCellValue(QStringLiteral("87%"), QStringLiteral("CPU"));
    tray.setTitle(QStringLiteral(" CPU 87%  RAM 3%  TEMP 47 \u00B0C"));
    tray.setToolTip(QStringLiteral("Fernsby \u00B7 CPU 87%  RAM 3%  TEMP 47 \u00B0C"));
    EXPECT_TRUE(processUntil([&] { return icons->count() >= 1 && labels->count() >= 1 && toolTips->count() >= 1; }))
        << icons->count() << " " << labels->count() << " " << toolTips->count();
    EXPECT_EQ(itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("CPU 87%  RAM 3%  TEMP 47 \u00B0C"));

    // The panel follows the desktop's scheme: the other scheme brings the other ink at once.
    const ColorScheme before = Appearance::shared().desktopScheme();
    const ColorScheme other = before == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    const int iconsBefore = icons->count();
    Appearance::shared().setDesktopPreference(other);
    EXPECT_TRUE(processUntil([&] { return icons->count() > iconsBefore; }));
    const QList<QImage> pictures = picturesOf(itemProperty(service, QStringLiteral("IconPixmap")));
    Appearance::shared().setDesktopPreference(before);
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_LT(contrastRatio(inkSpread(pictures.last()).ink, trayInk(other)), 2);
}

// "Show icon" and the font size reach the published pictures, each announced.
TEST_F(PublishedItem, TheIconAndFontSizeSettingsRedrawThePictures)
{
    SystemTrayBackend tray(itemBus);
    const QString service = showWithWatcher(tray);
    QAction newIcon;
    ASSERT_TRUE(panelBus.connect(service, kItemPath, kItemInterface, QStringLiteral("NewIcon"), &newIcon, SLOT(trigger())));
    QSignalSpy icons(&newIcon, &QAction::triggered);
    const auto picturesAfter = [&](const std::function<void()>& change) {
        const qsizetype before = icons.count();
        change();
        EXPECT_TRUE(processUntil([&] { return icons.count() > before; }));
        return picturesOf(itemProperty(service, QStringLiteral("IconPixmap")));
    };
    const QList<QImage> symbol = picturesAfter([&] {
        tray.setShowsIcon(true);
        tray.setFontSize(11);
    });
    const QList<QImage> plain = picturesAfter([&] { tray.setShowsIcon(false); });
    const QList<QImage> larger = picturesAfter([&] { tray.setFontSize(13); });
    ASSERT_EQ(symbol.size(), plain.size());
    ASSERT_EQ(plain.size(), larger.size());
    // The symbol where it reads beside the caption, the font size wherever the figure has one: not
    // in the last picture, which hosts shrink and which holds the figure alone.
    const qreal ratio = std::max<qreal>(1, QGuiApplication::primaryScreen()->devicePixelRatio());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const bool shrunk = i + 1 == plain.size();
        EXPECT_EQ(symbol[i] != plain[i], !shrunk && plain[i].width() >= 32 * ratio) << plain[i].width() << " px";
        EXPECT_EQ(plain[i] != larger[i], !shrunk && plain[i].width() >= 22 * ratio) << plain[i].width() << " px";
    }
}

// Some hosts lay the menu out left to right whatever its text direction says, and one ignores a
// leading right-to-left mark (the product's name stood right of "open"): in a right-to-left
// language each whole label is a right-to-left isolate.
TEST_F(PublishedItem, RightToLeftMenuLabelsAreRightToLeftIsolates)
{
    SystemTrayBackend tray(itemBus);
    const QString service = showWithWatcher(tray);
    const QString menuPath = itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
    const auto labels = [&] {
        const QDBusMessage reply = call(panelBus, service, menuPath, menuInterface, QStringLiteral("GetLayout"),
                                        {0, -1, QStringList()});
        QStringList found;
        for (const statusnotifier::MenuLayout& entry : qdbus_cast<statusnotifier::MenuLayout>(reply.arguments().value(1)).children)
            found << entry.properties.value(QStringLiteral("label")).toString();
        return found;
    };
    const auto texts = [] {
        return QStringList{localized(QStringLiteral("menubar.open")), localized(QStringLiteral("menubar.quit"))};
    };
    EXPECT_EQ(labels(), texts());

    const auto restore = qScopeGuard([&] {
        LanguageState::shared().setValue(Lang::en);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        tray.retranslate();
    });
    LanguageState::shared().setValue(Lang::ar);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    tray.retranslate();
    QStringList isolated;
    for (const QString& text : texts())
        isolated << QChar(0x2067) + text + QChar(0x2069);
    EXPECT_EQ(labels(), isolated);
    EXPECT_EQ(property(panelBus, service, menuPath, menuInterface, QStringLiteral("TextDirection")).toString(),
              QStringLiteral("rtl"));
}

bool hasItemOnBus(QDBusConnection& bus)
{
    const QStringList names = bus.interface()->registeredServiceNames().value();
    return std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return name.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")); });
}

// Without a watcher the item goes to the embedding tray; a panel with a host that starts later
// gets it on the bus, hiding it takes it off and showing it again puts it back.
TEST_F(PublishedItem, IsPublishedOnceAWatcherRunsAndWithdrawnWhenHidden)
{
    SystemTrayBackend tray(itemBus);
    tray.show(actions());
    tray.setCellValue(QStringLiteral("24%"), QStringLiteral("CPU"));
    EXPECT_EQ(tray.placement(), TrayPlacement::nowhere);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasItemOnBus(panelBus));

    ASSERT_TRUE(watcher.start(panelBus));
    ASSERT_TRUE(processUntil([&] { return !watcher.items().isEmpty(); }));
    EXPECT_TRUE(hasItemOnBus(panelBus));
    EXPECT_EQ(tray.placement(), TrayPlacement::bus);
    const QList<QImage> pictures = picturesOf(itemProperty(watcher.items().value(0), QStringLiteral("IconPixmap")));
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_GE(inkSpread(pictures.last()).rows, pictures.last().height() / 2);

    tray.hide();
    EXPECT_TRUE(processUntil([&] { return !hasItemOnBus(panelBus); }));

    // Turned on again, the item comes back and asks to be shown again.
    tray.show(actions());
    EXPECT_TRUE(processUntil([&] { return watcher.items().size() == 2; }));
    EXPECT_TRUE(hasItemOnBus(panelBus));
}

// An embedding tray that the test starts and stops.
class StandInEmbeddingTray final : public platform::EmbeddingTray {
public:
    bool isPresent() const override { return present; }
    void showIcon() override { iconShown = true; }
    void hideIcon() override { iconShown = false; }
    bool isIconDocked() const override { return present && iconShown; }
    void set(bool running)
    {
        present = running;
        emit presenceChanged();
    }
    void hover(bool inside, QPoint at) { emit iconHovered(inside, at); }
    bool present = false;
    bool iconShown = false;
};

// The pointer moved from a window of ours straight onto the docked icon: the window hears it
// leave after the icon has heard it come, and the tip stays while the pointer rests on the icon.
TEST(EmbeddedIconTip, StaysWhenTheWindowThePointerCameFromHearsItLeaveAfterwards)
{
    auto embedding = std::make_unique<StandInEmbeddingTray>();
    StandInEmbeddingTray& icon = *embedding;
    icon.present = true;
    SystemTrayBackend tray(QDBusConnection(QStringLiteral("fernsby-test-no-bus")), std::move(embedding));
    tray.show({});
    const QString tip = QStringLiteral("Fernsby \u00B7 CPU 11%");
    tray.setToolTip(tip);
    ASSERT_EQ(tray.placement(), TrayPlacement::embedded);

    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QEnterEvent enter(QPointF(100, 50), QPointF(100, 50), window.mapToGlobal(QPointF(100, 50)));
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    ASSERT_TRUE(window.underMouse());

    icon.hover(true, QPoint(300, 10));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.windowHandle(), &leave);
    ASSERT_FALSE(window.underMouse());
    // Past the moment a tip that a window's leaving hides is gone.
    QTest::qWait(500);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), tip);

    icon.hover(false, QPoint(300, 40));
    EXPECT_TRUE(processUntil([] { return !QToolTip::isVisible(); }));
}

// The whole application's view of the tray: the item in the real backend on the test's bus, the
// controller that shows it, the shell's quit rule and the settings' note, while a panel's watcher
// and host come and go, with an embedding tray running (true) or none (false).
class TrayInTheApplication : public PublishedItem {
protected:
    // Builds it all, with an embedding tray running or not.
    void build(bool embeddingTrayRuns)
    {
        auto embedding = std::make_unique<StandInEmbeddingTray>();
        embeddingTray = embedding.get();
        embeddingTray->present = embeddingTrayRuns;
        build(std::move(embedding));
    }
    void build(std::unique_ptr<platform::EmbeddingTray> embedding)
    {
        PublishedItem::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        vm = std::make_unique<MenuBarMonitorViewModel>(fakes.services.get(), MenuBarMonitorSnapshot::empty(),
                                                       fakes.monitor, std::make_shared<traytest::FakeNetwork>());
        auto backend = std::make_unique<SystemTrayBackend>(itemBus, std::move(embedding), watcherPatience);
        backend_ = backend.get();
        shell = std::make_unique<ApplicationShell>(*fakes.services, localization,
                                                   [](NavItem, const ScreenContext&) { return std::make_unique<QWidget>(); });
        controller = std::make_unique<MenuBarController>(*vm, fakes.settings(), localization, std::move(backend));
        controller->reportTrayTo(shell->trayStatus());
        preferences = std::make_unique<MenuBarPreferences>(fakes.settings(), &shell->trayStatus(),
                                                           [] { return std::vector<TemperatureReading>{}; });
        fakes.settings().setMenuBarMonitor(true);
        controller->followMonitorSetting();
    }
    void TearDown() override
    {
        preferences.reset();
        controller.reset();
        shell.reset();
        vm.reset();
    }

    TrayPlacement placement() const { return shell->trayStatus().placement(); }
    bool noteShown() const
    {
        const QLabel* note = preferences->findChild<QLabel*>(QStringLiteral("noTrayHost"));
        return note && !note->isHidden();
    }
    // Where the item is without a host: docked in the embedding tray when one runs.
    TrayPlacement withoutHost() const { return embeddingTray->present ? TrayPlacement::embedded : TrayPlacement::nowhere; }
    // Lets the item hear the watcher's answer to its `count`-th question: a call of its own
    // connection answered after that one.
    void hearAnswer(int count)
    {
        ASSERT_TRUE(processUntil([&] { return watcher.hostQuestions() >= count; }));
        call(itemBus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        QCoreApplication::processEvents();
    }
    // Where the item is, the quit rule and the note agree with each other and with `expected`.
    void expectItem(TrayPlacement expected, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(placement(), expected);
        EXPECT_EQ(backend_->placement(), expected);
        EXPECT_EQ(hasItemOnBus(panelBus), expected == TrayPlacement::bus);
        EXPECT_EQ(QApplication::quitOnLastWindowClosed(), expected == TrayPlacement::nowhere);
        // The item is shown: only a tray that shows nothing leaves it nowhere.
        EXPECT_EQ(shell->trayStatus().isTrayAvailable(), expected != TrayPlacement::nowhere);
        EXPECT_EQ(noteShown(), expected == TrayPlacement::nowhere);
    }

    std::chrono::milliseconds watcherPatience = std::chrono::seconds(5);
    traytest::TrayServices fakes;
    platform::MemoryUserDefaults languageDefaults;
    LocalizationManager localization{languageDefaults, [] { return QStringList{QStringLiteral("en")}; }};
    StandInEmbeddingTray* embeddingTray = nullptr;
    SystemTrayBackend* backend_ = nullptr;
    std::unique_ptr<MenuBarMonitorViewModel> vm;
    std::unique_ptr<ApplicationShell> shell;
    std::unique_ptr<MenuBarController> controller;
    std::unique_ptr<MenuBarPreferences> preferences;
};

class TrayFollowsHosts : public TrayInTheApplication, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { build(GetParam()); }
};

TEST_P(TrayFollowsHosts, TheItemIsWhereATrayShowsItAndTheQuitRuleAndNoteFollow)
{
    expectItem(withoutHost(), "no watcher");

    // A watcher without a host draws nothing: the item stays where it was, off the bus.
    ASSERT_TRUE(watcher.start(panelBus, false));
    hearAnswer(1);
    expectItem(withoutHost(), "a watcher without a host");
    EXPECT_TRUE(watcher.items().isEmpty());

    watcher.setHost(panelBus, true);
    ASSERT_TRUE(processUntil([&] { return placement() == TrayPlacement::bus; }));
    ASSERT_TRUE(processUntil([&] { return watcher.items().size() == 1; }));
    expectItem(TrayPlacement::bus, "a host registered");

    // The host leaves while its watcher stays: back to the embedding tray, or nowhere.
    watcher.setHost(panelBus, false);
    ASSERT_TRUE(processUntil([&] { return placement() != TrayPlacement::bus; }));
    expectItem(withoutHost(), "the host left");

    watcher.setHost(panelBus, true);
    ASSERT_TRUE(processUntil([&] { return placement() == TrayPlacement::bus; }));
    expectItem(TrayPlacement::bus, "a host again");

    // The whole panel quits, watcher and all.
    watcher.stop(panelBus);
    ASSERT_TRUE(processUntil([&] { return placement() != TrayPlacement::bus; }));
    expectItem(withoutHost(), "the watcher went");

    // An embedding tray that starts or stops later moves the item too.
    embeddingTray->set(!embeddingTray->present);
    expectItem(withoutHost(), "the embedding tray started or stopped");

    // Turned off, the item is nowhere, whatever tray runs; the note speaks of the tray only.
    fakes.settings().setMenuBarMonitor(false);
    EXPECT_EQ(placement(), TrayPlacement::nowhere);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    EXPECT_EQ(noteShown(), !embeddingTray->present);
}

INSTANTIATE_TEST_SUITE_P(Tray, TrayFollowsHosts, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithEmbeddingTray" : "WithoutEmbeddingTray");
});

// A panel's watcher that answers only well past the item's patience, as one stopped at the
// program's start and resumed seconds later (a busy login): meanwhile the item is docked in the
// embedding tray where one runs, else awaited, and closing the window then keeps the process and
// brings the window back after the grace; the answer, however late, puts the item on the bus.
class LateWatcher : public TrayInTheApplication, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        watcherPatience = std::chrono::milliseconds(200);
        build(GetParam());
    }
};

TEST_P(LateWatcher, TheItemGoesToTheHostOnceTheWatcherAnswers)
{
    shell->setTrayReturnGrace(std::chrono::milliseconds(300));
    shell->showWindow();
    ASSERT_TRUE(watcher.start(panelBus, true, StandInWatcher::Answers::whenWoken));
    ASSERT_TRUE(processUntil([&] { return watcher.hostQuestions() >= 1; }));
    // Well past the patience.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5 * watcherPatience.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (GetParam()) {
        expectItem(TrayPlacement::embedded, "docked while the watcher is silent");
    } else {
        expectItem(TrayPlacement::awaited, "the watcher silent, no embedding tray");
        shell->window().close();
        EXPECT_FALSE(shell->window().isVisible());
        EXPECT_TRUE(processUntil([&] { return shell->window().isVisible(); }));
    }
    EXPECT_TRUE(watcher.items().isEmpty());

    watcher.wake(panelBus);
    ASSERT_TRUE(processUntil([&] { return !watcher.items().isEmpty(); }));
    expectItem(TrayPlacement::bus, "the watcher answered");
}

INSTANTIATE_TEST_SUITE_P(Tray, LateWatcher, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithEmbeddingTray" : "WithoutEmbeddingTray");
});

// The item with our own icon on a display of the test's own, where a stand-in panel runs an
// embedding tray, beside the watcher on the test's bus.
class ItemOnADisplay : public PublishedItem {
protected:
    void SetUp() override
    {
        PublishedItem::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!OwnDisplay::isAvailable())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup installs it)";
        display = std::make_unique<OwnDisplay>();
        ASSERT_FALSE(display->name().isEmpty());
        panel = std::make_unique<StandInEmbeddingTrayWindow>(display->name());
        ASSERT_TRUE(panel->isRunning());
    }
    void TearDown() override
    {
        panel.reset();
        display.reset();
    }

    std::unique_ptr<SystemTrayBackend> makeTray(std::chrono::milliseconds watcherPatience = std::chrono::seconds(5))
    {
        auto tray = std::make_unique<SystemTrayBackend>(
            itemBus, std::make_unique<platform::X11EmbeddingTray>(display->name()), watcherPatience);
        tray->show(actions());
        tray->setCellValue(QStringLiteral("24%"), QStringLiteral("CPU"));
        return tray;
    }

    std::unique_ptr<OwnDisplay> display;
    std::unique_ptr<StandInEmbeddingTrayWindow> panel;
};

// A watcher that owns its name and answers nothing (a panel or desktop daemon still starting, or
// hung): nothing on the interface thread waits for it, and the icon docks in the embedding tray
// at once. The watcher's patience is shortened to 1.5 s, so four seconds cover the question, its
// time-out and all that follows it.
TEST_F(ItemOnADisplay, AWatcherThatNeverAnswersStallsNothingAndTheIconDocks)
{
    ASSERT_TRUE(watcher.start(panelBus, true, StandInWatcher::Answers::never));
    // The fonts are loaded before the clock starts: the first picture drawn in a process waits
    // for them, however quiet the bus.
    SystemTrayBackend::itemPictures(QStringLiteral("24%"), QStringLiteral("CPU"), ColorScheme::dark);
    const auto tray = makeTray(std::chrono::milliseconds(1500));
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    while (clock.elapsed() < 4000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    EXPECT_LT(longest, 1000);
    EXPECT_GE(watcher.hostQuestions(), 1);
    EXPECT_EQ(tray->placement(), TrayPlacement::embedded);
    EXPECT_EQ(panel->docked().size(), 1u);
    EXPECT_FALSE(hasItemOnBus(panelBus));
}

// At login a panel's watcher may answer "no host" and its host register a moment later; when the
// host leaves, the item is docked in the embedding tray again, drawn there, and not on the bus.
TEST_F(ItemOnADisplay, AfterAHostCameAndWentTheIconIsDockedInTheEmbeddingTrayAgain)
{
    ASSERT_TRUE(watcher.start(panelBus, false));
    const auto tray = makeTray();
    ASSERT_TRUE(processUntil([&] { return watcher.hostQuestions() >= 1 && panel->docked().size() == 1; }));
    watcher.setHost(panelBus, true);
    ASSERT_TRUE(processUntil([&] { return tray->placement() == TrayPlacement::bus && panel->docked().empty(); }));
    ASSERT_TRUE(processUntil([&] { return !watcher.items().isEmpty(); }));

    watcher.setHost(panelBus, false);
    ASSERT_TRUE(processUntil([&] { return tray->placement() == TrayPlacement::embedded && panel->docked().size() == 1; }));
    EXPECT_FALSE(hasItemOnBus(panelBus));
    EXPECT_EQ(panel->requests(), 2);
    // The picture is on its plate, over the panel's grey.
    const auto drawn = [&] {
        const std::vector<std::uint32_t> pixels = panel->pixelsOf(panel->docked().front());
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return pixel != 0x808080u; });
    };
    EXPECT_TRUE(processUntil(drawn));
    // Its clicks reach the actions as the bus item's do; the other button opens the menu.
    panel->click(panel->docked().front(), 1, 3, 4);
    EXPECT_TRUE(processUntil([&] { return activated == 1; }));
    const auto openMenu = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        }
        return static_cast<QMenu*>(nullptr);
    };
    panel->click(panel->docked().front(), 3, 3, 4);
    ASSERT_TRUE(processUntil([&] { return openMenu() != nullptr; }));
    QStringList entries;
    for (const QAction* action : openMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({localized(QStringLiteral("menubar.open")), localized(QStringLiteral("menubar.quit"))}));
    openMenu()->hide();
    EXPECT_EQ(activated, 1);
}

// A tray that docks the icon without sizing it leaves it the square it asked for, the panel's
// usual cell at the screen's ratio of device pixels (the tests run at ratio 1, and these once
// more at 2): the picture fills that square whole, pixel for pixel the one drawn for it.
TEST_F(ItemOnADisplay, ATrayThatDocksWithoutSizingShowsTheWholePicture)
{
    panel.reset();
    panel = std::make_unique<StandInEmbeddingTrayWindow>(display->name(), 64, 0x808080, false,
                                                         StandInEmbeddingTrayWindow::Manner{.sizesIcons = false});
    ASSERT_TRUE(panel->isRunning());
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const int side = qRound(22 * ratio);
    QImage face = renderTrayCell(trayCellFace(QStringLiteral("24%"), 22, Appearance::shared().desktopScheme(),
                                              QStringLiteral("CPU")),
                                 22, ratio)
                      .toImage();
    face.setDevicePixelRatio(1);
    QImage expected(side, side, QImage::Format_RGB32);
    expected.fill(QColor(0x808080));
    QPainter(&expected).drawImage(0, 0, face);

    const auto tray = makeTray();
    ASSERT_TRUE(processUntil([&] { return panel->docked().size() == 1; }));
    const xcb_window_t icon = panel->docked().front();
    EXPECT_EQ(panel->sizeOf(icon), QSize(side, side));
    // Trays that size each icon by its request give it that square too.
    EXPECT_EQ(panel->askedLeastSize(icon), QSize(side, side));
    // Pixels that differ from the picture laid on the panel, beyond rounding.
    const auto wrongPixels = [&] {
        const std::vector<std::uint32_t> shown = panel->pixelsOf(icon);
        if (shown.size() != std::size_t(side * side))
            return side * side;
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb want = expected.pixel(x, y);
                const QRgb got = shown[std::size_t(y * side + x)];
                if (std::abs(qRed(want) - qRed(got)) > 2 || std::abs(qGreen(want) - qGreen(got)) > 2
                    || std::abs(qBlue(want) - qBlue(got)) > 2)
                    ++wrong;
            }
        }
        return wrong;
    };
    processUntil([&] { return wrongPixels() == 0; });
    EXPECT_EQ(wrongPixels(), 0) << "of " << side * side << " at ratio " << ratio;
}

// This process's command name, as the kernel keeps it, for as long as it lives: the stand-in
// watcher is a connection of this process, so its owner's command name is this one.
class ScopedCommandName {
public:
    explicit ScopedCommandName(const char* name)
    {
        ::prctl(PR_GET_NAME, m_before);
        ::prctl(PR_SET_NAME, name);
    }
    ~ScopedCommandName() { ::prctl(PR_SET_NAME, m_before); }
    ScopedCommandName(const ScopedCommandName&) = delete;
    ScopedCommandName& operator=(const ScopedCommandName&) = delete;

private:
    char m_before[17] = {};
};

// A watcher that says a host is registered and no host name on the bus, run by the program of
// that command name, with an embedding tray running: KDE's daemon says so with no panel at all.
struct WatcherProgramCase {
    const char* name;
    const char* command;   // empty: the test's own
    bool daemon;           // its word needs a host name beside it
};

void PrintTo(const WatcherProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

class WatcherProgram : public TrayInTheApplication, public ::testing::WithParamInterface<WatcherProgramCase> {
protected:
    void SetUp() override { build(true); }
};

TEST_P(WatcherProgram, KdesDaemonCountsAHostOnlyWhileAHostNameIsOwned)
{
    const WatcherProgramCase& c = GetParam();
    std::optional<ScopedCommandName> command;
    if (*c.command)
        command.emplace(c.command);
    ASSERT_TRUE(watcher.start(panelBus, true));
    if (!c.daemon) {
        ASSERT_TRUE(processUntil([&] { return placement() == TrayPlacement::bus; }));
        expectItem(TrayPlacement::bus, "another watcher, taken at its word");
        return;
    }
    hearAnswer(1);
    expectItem(TrayPlacement::embedded, "the daemon's word alone");
    EXPECT_TRUE(watcher.items().isEmpty());

    // A panel's tray: its host owns a name.
    const QString host = QStringLiteral("org.kde.StatusNotifierHost-4242");
    ASSERT_TRUE(panelBus.registerService(host));
    ASSERT_TRUE(processUntil([&] { return placement() == TrayPlacement::bus; }));
    expectItem(TrayPlacement::bus, "a host name owned");

    panelBus.unregisterService(host);
    ASSERT_TRUE(processUntil([&] { return placement() != TrayPlacement::bus; }));
    expectItem(TrayPlacement::embedded, "the host name let go");
}

INSTANTIATE_TEST_SUITE_P(Tray, WatcherProgram, ::testing::Values(
    WatcherProgramCase{"Kded5", "kded5", true},
    WatcherProgramCase{"Kded6", "kded6", true},
    WatcherProgramCase{"AnyOther", "", false},
    WatcherProgramCase{"NamedLikeKded", "kded", false}),
    [](const auto& info) { return std::string(info.param.name); });

class DaemonWatcherStarting : public TrayInTheApplication {
protected:
    void SetUp() override { build(false); }
};

// KDE's daemon restarting beside a panel announces the panel's host the moment it owns its name,
// before the bus has said which program owns it: its word still needs the host name beside it.
TEST_F(DaemonWatcherStarting, AHostNoticeBeforeTheProgramIsKnownKeepsTheDaemonsRule)
{
    const ScopedCommandName command("kded5");
    const QString host = QStringLiteral("org.kde.StatusNotifierHost-4242");
    ASSERT_TRUE(panelBus.registerService(host));
    ASSERT_TRUE(watcher.start(panelBus, true));
    watcher.setHost(panelBus, true);
    ASSERT_TRUE(processUntil([&] { return placement() == TrayPlacement::bus; }));

    // The host goes; the daemon's watcher goes on saying one is registered, as it always does.
    panelBus.unregisterService(host);
    ASSERT_TRUE(processUntil([&] { return placement() != TrayPlacement::bus; }));
    expectItem(TrayPlacement::nowhere, "the host name let go");
}

// The program that runs the embedding tray, beside KDE's daemon as the watcher with no panel's
// host: KDE's proxy and LXQt's panel show what they dock only through a host, any other tray
// shows it itself.
struct TrayProgramCase {
    const char* name;
    const char* program;
    bool showsItself;
};

void PrintTo(const TrayProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

class EmbeddingTrayProgram : public TrayInTheApplication, public ::testing::WithParamInterface<TrayProgramCase> {
protected:
    void SetUp() override
    {
        if (!OwnDisplay::isAvailable())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup installs it)";
        display = std::make_unique<OwnDisplay>();
        ASSERT_FALSE(display->name().isEmpty());
        trayProcess = std::make_unique<EmbeddingTrayProcess>(display->name(), GetParam().program);
        ASSERT_TRUE(trayProcess->isRunning());
        auto embedding = std::make_unique<platform::X11EmbeddingTray>(display->name());
        icon = embedding.get();
        build(std::move(embedding));
    }
    void TearDown() override
    {
        TrayInTheApplication::TearDown();
        trayProcess.reset();
        display.reset();
    }

    std::unique_ptr<OwnDisplay> display;
    std::unique_ptr<EmbeddingTrayProcess> trayProcess;
    platform::X11EmbeddingTray* icon = nullptr;
};

TEST_P(EmbeddingTrayProgram, BehindAProxyTheIconIsSeenOnlyWhileAHostIsRegistered)
{
    const ScopedCommandName command("kded5");
    ASSERT_TRUE(watcher.start(panelBus, true));
    hearAnswer(1);
    ASSERT_TRUE(processUntil([&] { return icon->isIconDocked(); }));
    if (GetParam().showsItself) {
        expectItem(TrayPlacement::embedded, "docked in a tray that shows it");
        return;
    }
    expectItem(TrayPlacement::nowhere, "docked in the proxy without a host");

    const QString host = QStringLiteral("org.kde.StatusNotifierHost-4242");
    ASSERT_TRUE(panelBus.registerService(host));
    ASSERT_TRUE(processUntil([&] { return placement() == TrayPlacement::bus; }));
    expectItem(TrayPlacement::bus, "a host registered");

    // The window is closed while a host shows the item; the host goes, the icon docks in the
    // proxy again, and after the grace the window is back.
    shell->setTrayReturnGrace(std::chrono::milliseconds(300));
    shell->showWindow();
    shell->window().close();
    panelBus.unregisterService(host);
    ASSERT_TRUE(processUntil([&] { return placement() != TrayPlacement::bus && icon->isIconDocked(); }));
    expectItem(TrayPlacement::nowhere, "the host left");
    EXPECT_TRUE(processUntil([&] { return shell->window().isVisible(); }));
}

INSTANTIATE_TEST_SUITE_P(Tray, EmbeddingTrayProgram, ::testing::Values(
    TrayProgramCase{"KdesProxy", "xembedsniproxy", false},
    TrayProgramCase{"LxqtPanel", "lxqt-panel", false},
    TrayProgramCase{"AnotherTray", "embedding-tray", true}),
    [](const auto& info) { return std::string(info.param.name); });

// With the window closed and the item docked, its tray goes: after the grace the window opens
// again, unless a tray takes the item back within it.
class TrayGoesWhileTheWindowIsClosed : public TrayInTheApplication {
protected:
    void SetUp() override
    {
        build(true);
        if (IsSkipped() || HasFatalFailure())
            return;
        shell->setTrayReturnGrace(kGrace);
        shell->showWindow();
        expectItem(TrayPlacement::embedded, "docked");
        shell->window().close();
        ASSERT_FALSE(shell->window().isVisible());
    }
    static constexpr std::chrono::milliseconds kGrace{300};
};

TEST_F(TrayGoesWhileTheWindowIsClosed, TheWindowOpensAgainAfterTheGrace)
{
    embeddingTray->set(false);
    EXPECT_EQ(placement(), TrayPlacement::nowhere);
    EXPECT_FALSE(shell->window().isVisible());
    EXPECT_TRUE(processUntil([&] { return shell->window().isVisible(); }));
}

TEST_F(TrayGoesWhileTheWindowIsClosed, ATrayThatTakesTheItemBackWithinTheGraceKeepsItClosed)
{
    embeddingTray->set(false);
    embeddingTray->set(true);
    EXPECT_EQ(placement(), TrayPlacement::embedded);
    // Well past the grace.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3 * kGrace.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(shell->window().isVisible());

    // And the next time it goes for good, the window opens.
    embeddingTray->set(false);
    EXPECT_TRUE(processUntil([&] { return shell->window().isVisible(); }));
}

} // namespace
} // namespace systemtraybackendtest
