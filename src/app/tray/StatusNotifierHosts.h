#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

// Whether a StatusNotifier watcher with at least one registered host runs on a bus: only then
// does a panel draw the items published there. A watcher alone (a panel's plugin that runs one
// without drawing, or a host that has gone) shows nothing. KDE's daemon runs a watcher that says
// a host is registered from the moment it starts, panel or none: behind it a host counts only
// while some host owns its name on the bus (org.kde.StatusNotifierHost-…). Any other watcher is
// taken at its word: some are watcher and host in one and own no host name. Follows the
// watcher's name coming, going and changing hands, its notices of hosts registering and leaving,
// and the host names. Nothing is waited for: the bus and the watcher are asked, and their
// answers arrive when they do, so a panel that hangs never hangs the program. Main thread.
class StatusNotifierHosts final : public QObject {
    Q_OBJECT
public:
    // A question the watcher has not answered within `patience` is asked again.
    explicit StatusNotifierHosts(const QDBusConnection& bus, QObject* parent = nullptr,
                                 std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~StatusNotifierHosts() override;

    bool isHostRegistered() const { return m_hostRegistered; }
    // A watcher runs and has not answered yet: a host may still show the item.
    bool isAwaitingWatcher() const { return m_awaiting; }

    // Whether a watcher whose name is owned by a process of this command name speaks for
    // KDE's daemon, which needs a host name beside its word.
    static bool isDaemonWatcher(const QString& commandName);

signals:
    // Either answer, or whether one is awaited, changed.
    void changed();

private slots:
    void ask();

private:
    void askWithin(std::chrono::milliseconds patience);
    void watcherIs(const QString& owner);
    void hostNameOwnerChanged(const QString& name, const QString& newOwner);
    void settle();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_patience;
    QString m_watcher;               // the watcher's unique name; empty: none runs
    bool m_programKnown = false;     // the bus has said which program runs the watcher
    bool m_watcherAnswered = false;
    bool m_watcherSaysHost = false;
    bool m_daemonWatcher = false;    // the watcher is KDE's daemon
    QSet<QString> m_hosts;           // the host names owned on the bus
    bool m_hostRegistered = false;
    bool m_awaiting = false;
    bool m_known = false;            // an answer has been given: the first one is always told
    int m_watcherChanges = 0;        // only the latest watcher's program counts
    int m_question = 0;              // only the latest question's answer counts
};
