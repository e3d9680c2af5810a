/*
 * Drives SpeedViewModel without a window, checking how listings and switches running at the same
 * time end up in its items, busy ids, error and counts. Two tests hand the model replacement
 * functions for listing and switching, while the middle one lets it read desktop entries and units
 * written into the fixture folders. Results arrive through the event loop, so the tests wait with
 * qWaitFor before reading the model. In the first test the order of opening the two gates, switch
 * first and listing second, creates the overlap being tested.
 */
#include "screens/startup/SpeedViewModel.h"

#include "common/Localized.h"
#include "support/StartupFolders.h"

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace fs = std::filesystem;
using Scope = StartupItem::Scope;
using Kind = StartupToggleError::Kind;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace speedviewmodeltest {
namespace {

// A listing that waits until the test lets it finish.
class GatedScan {
public:
    // Counts the call as started, then blocks its thread until there are as many releases as
    // starts. The items are copied after the wait, so a setItems() made while a call is blocked
    // decides what that call returns.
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
    // The count is cumulative over the object's life. This blocks the calling thread without
    // running its event loop, so it suits a listing that starts on another thread by itself; after
    // ten seconds it gives false instead of hanging the test.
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
    // Both counters only grow. A release made before its call starts is therefore kept: with one
    // release and no start, the next call passes straight through.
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

    // The mutex makes GatedScan impossible to copy, so the model gets a lambda sharing the
    // pointer, and the test steers the same object.
    auto scan = std::make_shared<GatedScan>();
    scan->setItems({item});
    std::atomic<int> performed{0};
    std::promise<void> performGate;
    // Once the gate is opened it stays open, so the second accepted switch, later in this test,
    // passes without waiting.
    std::shared_future<void> performReleased = performGate.get_future().share();
    SpeedViewModel model(m_sources, [scan] { return (*scan)(); },
                         [&](bool on, const StartupItem&) -> std::optional<StartupToggleError> {
                             performReleased.wait();
                             ++performed;
                             scan->setItems({StartupItem{}});   // what a later listing will find
                             // Switching off fails and switching on succeeds, so one function
                             // serves both the error and the clearing of it.
                             return on ? std::nullopt : std::optional(StartupToggleError{Kind::commandFailed, "disk full"});
                         });

    model.refresh();
    ASSERT_TRUE(scan->waitStarted(1));
    model.toggle(item, false);
    model.toggle(item, false);   // the same item is busy: ignored
    EXPECT_TRUE(model.busyIDs().contains(item.id()));
    performGate.set_value();
    // The listing is still blocked here, so this also shows that the error is published without
    // waiting for a listing to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return performed.load() == 1 && model.errorMessage().has_value(); }, 10'000));
    EXPECT_EQ(*model.errorMessage(), localizedFormat("speed.error.toggle", {QStringLiteral("Tool"), QStringLiteral("disk full")}));

    scan->release();   // the first listing ends with what it read before the switch
    // One release against two starts keeps the second listing blocked, which lets the next lines
    // see the model still loading and the item still busy. qWaitFor runs the event loop meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->started() == 2; }, 10'000));   // and another follows by itself
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.busyIDs().contains(item.id()));
    scan->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    EXPECT_TRUE(model.busyIDs().isEmpty());
    EXPECT_EQ(model.items(), std::vector<StartupItem>{StartupItem{}});
    // Exactly two: the switch that ended during the first listing caused one more, and that one
    // caused no third.
    EXPECT_EQ(scan->started(), 2);
    EXPECT_EQ(performed.load(), 1);

    // A refused item changes nothing; an accepted one clears the last message.
    StartupItem systemItem = item;
    systemItem.scope = Scope::globalAgent;
    model.toggle(systemItem, true);
    EXPECT_TRUE(model.errorMessage().has_value());
    // The message is checked straight after this call, with no event loop in between, so it must
    // be cleared when the switch is accepted, not when it succeeds.
    model.toggle(item, true);
    EXPECT_FALSE(model.errorMessage().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->started() == 3; }, 10'000));
    scan->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.busyIDs().isEmpty() && !model.isLoading(); }, 10'000));
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST_F(StartupFolders, CountsWhatIsEnabledAndWhatMayBeSwitched)
{
    m_dir.writeText("root/lib/systemd/system/ssh.service", "[Unit]\nDescription=SSH\n");
    fs::create_directories(m_sources.systemRoot / "etc/systemd/system/multi-user.target.wants");
    // The link in the wants folder is what marks the service as enabled; it is counted in
    // enabledCount() below.
    fs::create_symlink("/lib/systemd/system/ssh.service",
                       m_sources.systemRoot / "etc/systemd/system/multi-user.target.wants/ssh.service");
    SpeedViewModel servicesOnly(m_sources);
    servicesOnly.refresh();
    // Relies on isLoading() being true as soon as refresh() returns; otherwise the wait would end
    // before anything was listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !servicesOnly.isLoading(); }, 10'000));
    EXPECT_EQ(servicesOnly.items().size(), 1u);
    EXPECT_EQ(servicesOnly.switchableCount(), 0);

    // Autostart entries are switched for this user, the system's included.
    system("c.desktop", entry("Name=C\nExec=c\n"));
    user("a.desktop", entry("Name=A\nExec=a\n"));
    user("b.desktop", entry("Name=B\nExec=b\nHidden=true\n"));
    SpeedViewModel model(m_sources);
    QSignalSpy itemsChanged(&model, &SpeedViewModel::itemsChanged);
    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    EXPECT_EQ(itemsChanged.count(), 1);
    EXPECT_EQ(model.items().size(), 4u);
    // The service, A and C are enabled, while B is hidden. The switchable three are A, B and C:
    // being off does not exclude B, and the service is left out.
    EXPECT_EQ(model.enabledCount(), 3);
    EXPECT_EQ(model.switchableCount(), 3);
    EXPECT_EQ(model.itemsInScope(Scope::globalAgent).size(), 1u);
}

// The items, the items being switched and the last error are published properties: read through
// the object's properties, each announced by its own change signal.
TEST_F(StartupFolders, ItemsSwitchesAndTheErrorArePublishedProperties)
{
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.displayName = QStringLiteral("Tool");
    item.plistURL = m_sources.userAutostart / "tool.desktop";
    SpeedViewModel model(m_sources, [item] { return std::vector<StartupItem>{item}; },
                         [](bool, const StartupItem&) -> std::optional<StartupToggleError> {
                             return StartupToggleError{Kind::commandFailed, "disk full"};
                         });
    const QMetaObject* meta = model.metaObject();
    // An unknown name gives index -1 and so an invalid property, which the isValid() assertion in
    // the loop catches.
    const auto property = [meta](const char* name) { return meta->property(meta->indexOfProperty(name)); };
    const std::pair<const char*, QMetaMethod> published[] = {
        {"items", QMetaMethod::fromSignal(&SpeedViewModel::itemsChanged)},
        {"busyIDs", QMetaMethod::fromSignal(&SpeedViewModel::busyIDsChanged)},
        {"errorMessage", QMetaMethod::fromSignal(&SpeedViewModel::errorMessageChanged)},
    };
    for (const auto& [name, signal] : published) {
        ASSERT_TRUE(property(name).isValid()) << name;
        EXPECT_EQ(property(name).notifySignal(), signal) << name;
    }

    QSignalSpy busyChanged(&model, property("busyIDs").notifySignal());
    // Nothing was listed before this, so the items read at the end come from the listing that the
    // switch itself sets off.
    model.toggle(item, false);
    EXPECT_EQ(busyChanged.count(), 1);
    // The switch's end reaches the model through the event loop, not before.
    EXPECT_EQ(property("busyIDs").read(&model).value<QSet<QString>>(), QSet<QString>{item.id()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.busyIDs().isEmpty() && !model.isLoading(); }, 10'000));
    EXPECT_EQ(property("items").read(&model).value<std::vector<StartupItem>>(), std::vector<StartupItem>{item});
    EXPECT_EQ(property("errorMessage").read(&model).value<std::optional<QString>>(), model.errorMessage());
    // Without this, the comparison above would also pass with both sides empty. It also shows that
    // the error outlives the listing after a failed switch.
    EXPECT_TRUE(model.errorMessage().has_value());
}

} // namespace
} // namespace speedviewmodeltest
