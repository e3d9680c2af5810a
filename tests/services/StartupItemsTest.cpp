#include "services/SpeedViewModel.h"
#include "services/StartupItems.h"

#include "common/Localized.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Scope = StartupItem::Scope;
using Kind = StartupToggleError::Kind;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string entry(const std::string& body) { return "[Desktop Entry]\nType=Application\n" + body; }

// ---- pure steps ----

TEST(StartupItems, ReadsUnitFilesAndTheirStates)
{
    const auto states = StartupItems::parseUnitFileStates(
        "ssh.service                enabled  enabled\n"
        "cups.service   disabled enabled\n"
        "getty@.service enabled enabled\n"
        "garbage\n"
        "sockets.target enabled enabled\n");
    EXPECT_EQ(states.value("ssh.service"), QStringLiteral("enabled"));
    EXPECT_EQ(states.value("cups.service"), QStringLiteral("disabled"));
    EXPECT_FALSE(states.contains("sockets.target"));

    const StartupItems::UnitFile unit = StartupItems::parseUnitFile(
        "# Description=commented\n[Unit]\nDescription=First\n; Description=also commented\nDescription = Secure \\\n"
        "  shell server\n[Service]\nExecStartPre=/bin/true\nExecStart=-/usr/sbin/sshd -D $OPTS\nExecStart=/second\n"
        "[Install]\nDescription=not the unit's\n");
    EXPECT_EQ(unit.description, QStringLiteral("Secure    shell server"));
    EXPECT_EQ(unit.execStart, QStringLiteral("-/usr/sbin/sshd -D $OPTS"));
    EXPECT_EQ(StartupItems::programOfExecStart("-@/usr/sbin/sshd -D"), QStringLiteral("/usr/sbin/sshd"));
}

TEST(StartupItems, NamesAndVendors)
{
    using StartupItems::appName;
    using StartupItems::vendorName;
    EXPECT_EQ(appName("id", QStringLiteral("/opt/Tool.app/Contents/run")), QStringLiteral("Tool"));
    EXPECT_EQ(appName("id", QStringLiteral("/usr/bin/tool")), QStringLiteral("tool"));
    EXPECT_EQ(appName("id", std::nullopt), QStringLiteral("id"));
    EXPECT_EQ(vendorName("id", QStringLiteral("/opt/Maker.app/run")), QStringLiteral("Maker"));
    EXPECT_EQ(vendorName("com.acme.helper", QStringLiteral("/usr/bin/helper")), QStringLiteral("Acme"));
    EXPECT_EQ(vendorName("org.gnome.SettingsDaemon.Power", std::nullopt), QStringLiteral("Gnome"));
    EXPECT_EQ(vendorName("io.dev", std::nullopt), std::nullopt);
    EXPECT_EQ(vendorName("io.dev.zed", std::nullopt), QStringLiteral("Zed"));
    EXPECT_EQ(vendorName("x", std::nullopt, {QStringLiteral("net.example.app")}), QStringLiteral("Example"));
    EXPECT_EQ(vendorName("nm-applet", std::nullopt), std::nullopt);
}

TEST(StartupItems, LabelRule)
{
    EXPECT_TRUE(isValidStartupLabel(QString(255, QLatin1Char('a'))));
    EXPECT_FALSE(isValidStartupLabel(QString(256, QLatin1Char('a'))));
    EXPECT_TRUE(isValidStartupLabel(QStringLiteral("org.gnome.Évolution-alarm_notify2")));
    EXPECT_TRUE(isValidStartupLabel(QStringLiteral("日本語.アプリ")));
    for (const char* bad : {"", "-x", "a b", "a/b", "getty@tty1.service", "a;b", "..\\x", "tab\tx"})
        EXPECT_FALSE(isValidStartupLabel(QString::fromUtf8(bad))) << bad;
}

TEST(StartupItems, SortsByNameIgnoringCaseAndKeepsEqualNamesInOrder)
{
    std::vector<StartupItem> items(4);
    const char* names[] = {"beta", "Alpha", "same", "Same"};
    for (int i = 0; i < 4; ++i) {
        items[i].displayName = names[i];
        items[i].label = QString::number(i);
    }
    StartupItems::sortByDisplayName(items);
    EXPECT_EQ(items[0].displayName, QStringLiteral("Alpha"));
    EXPECT_EQ(items[1].displayName, QStringLiteral("beta"));
    EXPECT_EQ(items[2].label, QStringLiteral("2"));
    EXPECT_EQ(items[3].label, QStringLiteral("3"));
}

// ---- folders ----

class StartupFolders : public ::testing::Test {
protected:
    StartupFolders()
    {
        m_sources.userAutostart = m_dir / "home/.config/autostart";
        m_sources.systemAutostart = m_dir / "root/etc/xdg/autostart";
        m_sources.systemRoot = m_dir / "root";
        m_sources.toolRoot = m_dir / "tools";
        m_sources.currentDesktops = {QStringLiteral("GNOME")};
        m_sources.locale = QStringLiteral("fr_FR.UTF-8");
        m_sources.user = ::getuid();
        m_sources.toolTimeout = 0.5;
        fs::create_directories(m_sources.userAutostart);
        fs::create_directories(m_sources.systemAutostart);
    }
    fs::path user(const std::string& name, const std::string& text) const
    {
        return m_dir.writeText("home/.config/autostart/" + name, text);
    }
    fs::path system(const std::string& name, const std::string& text) const
    {
        return m_dir.writeText("root/etc/xdg/autostart/" + name, text);
    }
    void process(const std::string& pid, const std::string& exe, const std::string& cmdline) const
    {
        m_dir.makeDir("root/proc/" + pid);
        if (!exe.empty())
            fs::create_symlink(exe, m_dir / "root/proc" / pid / "exe");
        m_dir.writeText("root/proc/" + pid + "/cmdline", cmdline);
    }
    void tool(const std::string& path, const std::string& body) const
    {
        const fs::path file = m_dir.writeText("tools/" + path, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
    }
    const StartupItem* find(const std::vector<StartupItem>& items, const char* label, Scope scope) const
    {
        for (const StartupItem& item : items)
            if (item.label == QLatin1String(label) && item.scope == scope)
                return &item;
        return nullptr;
    }

    TempDir m_dir;
    StartupItems::Sources m_sources;
};

TEST_F(StartupFolders, ListsAutostartEntriesAsTheAutostartRulesSay)
{
    user("plain.desktop", entry("Name=Plain\nName[fr]=Simple\nExec=/usr/bin/plain-tool --x\n"));
    user("hidden.desktop", entry("Name=Hidden\nExec=hidden-tool\nHidden=true\n"));
    user("gnome-off.desktop", entry("Name=Off\nExec=off-tool\nX-GNOME-Autostart-enabled=false\n"));
    user("py.desktop", entry("Name=Py\nExec=py-tool\n"));
    user("kde-only.desktop", entry("Name=K\nExec=k\nOnlyShowIn=KDE;\n"));
    user("not-here.desktop", entry("Name=N\nExec=n\nNotShowIn=XFCE;GNOME;\n"));
    user("link-type.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org\nName=L\n");
    user("CAPS.DESKTOP", entry("Name=Caps\nExec=caps\n"));
    user("notes.txt", entry("Name=Notes\n"));
    user("huge.desktop", entry("Name=Huge\nComment=" + std::string(StartupItems::kMaxEntryBytes, 'x') + "\n"));
    user("binary.desktop", std::string("\x7f" "ELF\0\0\1", 7));
    user("bad id.desktop", entry("Name=Bad\n"));
    user("-lead.desktop", entry("Name=Lead\n"));
    m_dir.makeDir("home/.config/autostart/folder.desktop");
    fs::create_symlink("plain.desktop", m_sources.userAutostart / "alias.desktop");
    m_dir.writeText("elsewhere/target.desktop", entry("Name=Secret\nExec=/secret\n"));
    fs::create_symlink(m_dir / "elsewhere/target.desktop", m_sources.userAutostart / "com.acme.outside.desktop");
    system("plain.desktop", entry("Name=System plain\nExec=sys\n"));
    system("org.gnome.Shared.desktop", entry("Name=Shared\nExec=/usr/libexec/shared\n"));
    process("100", "/usr/bin/plain-tool", std::string("plain-tool\0--x\0", 15));
    process("200", "/usr/bin/python3.11", std::string("/usr/bin/python3\0/usr/bin/py-tool\0", 34));

    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    std::vector<std::string> listed;
    for (const StartupItem& item : items)
        listed.push_back(rawValue(item.scope).toStdString() + ":" + item.label.toStdString());
    // Sorted by name within each scope; "alias" and "plain" share theirs, so they keep listing order.
    ASSERT_EQ(listed.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 5), (std::vector<std::string>{
        "userAgent:CAPS", "userAgent:com.acme.outside", "userAgent:hidden", "userAgent:gnome-off", "userAgent:py"}));
    EXPECT_THAT(std::vector<std::string>(listed.begin() + 5, listed.begin() + 7),
                ::testing::UnorderedElementsAre("userAgent:alias", "userAgent:plain"));
    EXPECT_EQ(listed[7], "globalAgent:org.gnome.Shared");

    const StartupItem* plain = find(items, "plain", Scope::userAgent);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->displayName, QStringLiteral("Simple"));
    EXPECT_EQ(plain->programPath, QStringLiteral("/usr/bin/plain-tool"));
    EXPECT_TRUE(plain->isEnabled);
    EXPECT_EQ(plain->isRunning, true);
    EXPECT_EQ(plain->vendor, std::nullopt);
    EXPECT_EQ(plain->id(), QStringLiteral("userAgent:") + QString::fromStdString((m_sources.userAutostart / "plain.desktop").string()));
    EXPECT_EQ(find(items, "py", Scope::userAgent)->isRunning, true);       // a script under its interpreter
    EXPECT_EQ(find(items, "hidden", Scope::userAgent)->isEnabled, false);
    EXPECT_EQ(find(items, "hidden", Scope::userAgent)->isRunning, false);
    EXPECT_EQ(find(items, "gnome-off", Scope::userAgent)->isEnabled, false);

    const StartupItem* alias = find(items, "alias", Scope::userAgent);   // a link inside is read through
    EXPECT_EQ(alias->displayName, QStringLiteral("Simple"));
    EXPECT_EQ(alias->plistURL, m_sources.userAutostart / "alias.desktop");
    EXPECT_FALSE(alias->isLinkedOutside);

    const StartupItem* outside = find(items, "com.acme.outside", Scope::userAgent);   // never read
    EXPECT_TRUE(outside->isLinkedOutside);
    EXPECT_EQ(outside->displayName, QStringLiteral("com.acme.outside"));
    EXPECT_EQ(outside->programPath, std::nullopt);
    EXPECT_EQ(outside->vendor, QStringLiteral("Acme"));

    EXPECT_EQ(find(items, "org.gnome.Shared", Scope::globalAgent)->vendor, QStringLiteral("Gnome"));
}

TEST_F(StartupFolders, RunningStateIsUnknownWithoutAProcessList)
{
    user("plain.desktop", entry("Name=Plain\nExec=/usr/bin/plain-tool\n"));
    const std::vector<StartupItem> items = StartupItems::scan(m_sources);   // no root/proc at all
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].isRunning, std::nullopt);
}

TEST_F(StartupFolders, ListsEnabledSystemServicesWithTheirStates)
{
    const fs::path etc = m_sources.systemRoot / "etc/systemd/system";
    m_dir.writeText("root/lib/systemd/system/ssh.service",
                    "[Unit]\nDescription=OpenBSD Secure Shell server\n[Service]\nExecStart=/usr/sbin/sshd -D\n");
    m_dir.writeText("root/lib/systemd/system/stale.service", "[Unit]\nDescription=Stale\n");
    m_dir.writeText("root/lib/systemd/system/cups.service", "[Service]\nExecStart=/usr/sbin/cupsd -l\n");
    m_dir.writeText("root/etc/systemd/system/org.example.agent.service", "[Unit]\nDescription=Agent\n");
    fs::create_directories(etc / "multi-user.target.wants");
    fs::create_directories(etc / "getty.target.wants");
    fs::create_symlink("/lib/systemd/system/ssh.service", etc / "multi-user.target.wants/ssh.service");
    fs::create_symlink("/lib/systemd/system/stale.service", etc / "multi-user.target.wants/stale.service");
    fs::create_symlink("/lib/systemd/system/getty@.service", etc / "getty.target.wants/getty@tty1.service");
    fs::create_symlink("../org.example.agent.service", etc / "multi-user.target.wants/org.example.agent.service");
    tool("usr/bin/systemctl", "[ \"$1\" = list-unit-files ] || exit 9\n"
                              "printf 'ssh.service enabled enabled\\nstale.service disabled enabled\\n"
                              "cups.service enabled enabled\\ngetty@.service enabled enabled\\n'");

    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    std::vector<std::string> listed;
    for (const StartupItem& item : items)
        listed.push_back(item.displayName.toStdString() + (item.isEnabled ? "" : " (off)"));
    EXPECT_EQ(listed, (std::vector<std::string>{"Agent", "cupsd", "OpenBSD Secure Shell server", "Stale (off)"}));
    const StartupItem* ssh = find(items, "ssh.service", Scope::globalDaemon);
    EXPECT_EQ(ssh->plistURL, m_sources.systemRoot / "lib/systemd/system/ssh.service");
    EXPECT_EQ(ssh->programPath, QStringLiteral("/usr/sbin/sshd"));
    EXPECT_EQ(ssh->isRunning, std::nullopt);
    EXPECT_EQ(ssh->vendor, std::nullopt);
    EXPECT_EQ(find(items, "org.example.agent.service", Scope::globalDaemon)->vendor, QStringLiteral("Example"));

    // Without systemctl the links alone say what is enabled.
    fs::remove(m_dir / "tools/usr/bin/systemctl");
    listed.clear();
    for (const StartupItem& item : StartupItems::scan(m_sources))
        listed.push_back(item.label.toStdString() + (item.isEnabled ? "" : " (off)"));
    EXPECT_EQ(listed, (std::vector<std::string>{"org.example.agent.service", "ssh.service", "stale.service"}));
}

// ---- switching ----

TEST_F(StartupFolders, RefusesInOrderBeforeTouchingAnything)
{
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.plistURL = m_sources.userAutostart / "tool.desktop";
    item.scope = Scope::userAgent;
    const auto refusal = [&](const StartupItem& i) {
        const auto error = validateStartupToggle(i, m_sources.userAutostart);
        return error ? int(error->kind) : -1;
    };
    EXPECT_EQ(refusal(item), -1);
    StartupItem viaDots = item;
    viaDots.plistURL = m_sources.userAutostart / "../autostart/./tool.desktop";
    EXPECT_EQ(refusal(viaDots), -1);

    StartupItem system = item;
    system.scope = Scope::globalAgent;
    system.isLinkedOutside = true;
    system.label = QStringLiteral("bad label");
    EXPECT_EQ(refusal(system), int(Kind::notUserScope));
    StartupItem linked = system;
    linked.scope = Scope::userAgent;
    EXPECT_EQ(refusal(linked), int(Kind::linkedOutside));
    StartupItem badLabel = linked;
    badLabel.isLinkedOutside = false;
    badLabel.plistURL = "/etc/xdg/autostart/tool.desktop";
    EXPECT_EQ(refusal(badLabel), int(Kind::invalidLabel));
    StartupItem elsewhere = item;
    elsewhere.plistURL = m_dir / "elsewhere/tool.desktop";
    EXPECT_EQ(refusal(elsewhere), int(Kind::notUserScope));
}

TEST_F(StartupFolders, SwitchingRewritesOnlyTheUsersCopy)
{
    const std::string original = "# mine\n" + entry("Name=Tool\nName[de]=Werkzeug\nExec=tool\n") + "\n[Desktop Action x]\nName=X\n";
    const fs::path file = user("tool.desktop", original);
    const fs::path systemCopy = system("other.desktop", entry("Name=Other\nExec=other\n"));
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.plistURL = file;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(performStartupToggle(false, item, m_sources.userAutostart), std::nullopt);
        EXPECT_FALSE(StartupItems::scan(m_sources).front().isEnabled);
        EXPECT_EQ(performStartupToggle(true, item, m_sources.userAutostart), std::nullopt);
        EXPECT_EQ(readAll(file), original);
    }

    // GNOME's own switch is turned back on too; a link inside is written through and stays a link.
    const fs::path gnomeOff = user("g.desktop", entry("Exec=g\nX-GNOME-Autostart-enabled=false\n"));
    fs::create_symlink("g.desktop", m_sources.userAutostart / "galias.desktop");
    item.label = QStringLiteral("galias");
    item.plistURL = m_sources.userAutostart / "galias.desktop";
    EXPECT_EQ(performStartupToggle(true, item, m_sources.userAutostart), std::nullopt);
    EXPECT_EQ(readAll(gnomeOff), entry("Exec=g\nX-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(fs::is_symlink(item.plistURL));

    // A system entry is refused before anything is written.
    StartupItem systemItem = item;
    systemItem.label = QStringLiteral("other");
    systemItem.plistURL = systemCopy;
    systemItem.scope = Scope::globalAgent;
    EXPECT_EQ(performStartupToggle(false, systemItem, m_sources.userAutostart)->kind, Kind::notUserScope);
    EXPECT_EQ(readAll(systemCopy), entry("Name=Other\nExec=other\n"));
}

TEST_F(StartupFolders, AFailedSwitchKeepsTheFileAndSaysWhy)
{
    const std::string original = entry("Name=" + std::string(200, 'n') + "\n");
    const fs::path file = user("tool.desktop", original);
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.plistURL = file;

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto error = performStartupToggle(false, item, m_sources.userAutostart);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::commandFailed);
    EXPECT_FALSE(error->text.isEmpty());
    EXPECT_EQ(readAll(file), original);

    user("broken.desktop", std::string("\0\1", 2));
    item.label = QStringLiteral("broken");
    item.plistURL = m_sources.userAutostart / "broken.desktop";
    const auto broken = performStartupToggle(false, item, m_sources.userAutostart);
    EXPECT_EQ(broken->message(), localized("speed.error.command"));
}

// ---- the view model ----

// A listing that waits until the test lets it finish.
class GatedScan {
public:
    std::vector<StartupItem> operator()()
    {
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released >= m_started; });
        return m_items;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        ++m_released;
        m_changed.notify_all();
    }
    bool waitStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_started >= count; });
    }
    void setItems(std::vector<StartupItem> items)
    {
        std::lock_guard lock(m_mutex);
        m_items = std::move(items);
    }
    int started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    int m_released = 0;
    std::vector<StartupItem> m_items;
};

TEST_F(StartupFolders, ASwitchEndingDuringAListingIsShownByTheListingAfterIt)
{
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.displayName = QStringLiteral("Tool");
    item.plistURL = m_sources.userAutostart / "tool.desktop";
    StartupItem switched = item;
    switched.isEnabled = false;

    auto scan = std::make_shared<GatedScan>();
    scan->setItems({item});
    std::atomic<int> performed{0};
    std::promise<void> performGate;
    std::shared_future<void> performReleased = performGate.get_future().share();
    SpeedViewModel model(m_sources, [scan] { return (*scan)(); },
                         [&](bool on, const StartupItem&) -> std::optional<StartupToggleError> {
                             performReleased.wait();
                             ++performed;
                             scan->setItems({StartupItem{}});   // what a later listing will find
                             return on ? std::nullopt : std::optional(StartupToggleError{Kind::commandFailed, "disk full"});
                         });

    model.refresh();
    ASSERT_TRUE(scan->waitStarted(1));
    model.toggle(item, false);
    model.toggle(item, false);   // the same item is busy: ignored
    EXPECT_TRUE(model.busyIDs().contains(item.id()));
    performGate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.load() == 1 && model.errorMessage().has_value(); }, 10'000));
    EXPECT_EQ(*model.errorMessage(), localizedFormat("speed.error.toggle", {QStringLiteral("Tool"), QStringLiteral("disk full")}));

    scan->release();   // the first listing ends with what it read before the switch
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->started() == 2; }, 10'000));   // and another follows by itself
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.busyIDs().contains(item.id()));
    scan->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    EXPECT_TRUE(model.busyIDs().isEmpty());
    EXPECT_EQ(model.items(), std::vector<StartupItem>{StartupItem{}});
    EXPECT_EQ(scan->started(), 2);
    EXPECT_EQ(performed.load(), 1);

    // A refused item changes nothing; an accepted one clears the last message.
    StartupItem systemItem = item;
    systemItem.scope = Scope::globalAgent;
    model.toggle(systemItem, true);
    EXPECT_TRUE(model.errorMessage().has_value());
    model.toggle(item, true);
    EXPECT_FALSE(model.errorMessage().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->started() == 3; }, 10'000));
    scan->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.busyIDs().isEmpty() && !model.isLoading(); }, 10'000));
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST_F(StartupFolders, CountsWhatIsEnabledAndWhatMayBeSwitched)
{
    system("c.desktop", entry("Name=C\nExec=c\n"));
    SpeedViewModel systemOnly(m_sources);
    systemOnly.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !systemOnly.isLoading(); }, 10'000));
    EXPECT_EQ(systemOnly.items().size(), 1u);
    EXPECT_EQ(systemOnly.switchableCount(), 0);

    user("a.desktop", entry("Name=A\nExec=a\n"));
    user("b.desktop", entry("Name=B\nExec=b\nHidden=true\n"));
    SpeedViewModel model(m_sources);
    QSignalSpy itemsChanged(&model, &SpeedViewModel::itemsChanged);
    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    EXPECT_EQ(itemsChanged.count(), 1);
    EXPECT_EQ(model.items().size(), 3u);
    EXPECT_EQ(model.enabledCount(), 2);
    EXPECT_EQ(model.switchableCount(), 2);
    EXPECT_EQ(model.itemsInScope(Scope::globalAgent).size(), 1u);
}

} // namespace
