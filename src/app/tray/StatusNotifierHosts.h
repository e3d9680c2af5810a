#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

// Whether a StatusNotifier watcher with at least one registered host runs on a bus: only then
// does a panel draw the items published there. A watcher alone (a panel's plugin that runs one
// without drawing, or a host that has gone) shows nothing. Follows the watcher's name coming,
// going and changing hands, and its notices of hosts registering and leaving. The watcher is
// asked without waiting: a panel that hangs never hangs the program. Main thread.
class StatusNotifierHosts final : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierHosts(const QDBusConnection& bus, QObject* parent = nullptr);
    ~StatusNotifierHosts() override;

    bool isHostRegistered() const { return m_hostRegistered; }
    // False until the first answer: at start, while a watcher that runs has not said yet.
    bool isKnown() const { return m_known; }

signals:
    // Either answer changed.
    void changed();

private slots:
    void ask();

private:
    void settle(bool hostRegistered);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_owner = nullptr;
    bool m_hostRegistered = false;
    bool m_known = false;
    int m_question = 0;
};
