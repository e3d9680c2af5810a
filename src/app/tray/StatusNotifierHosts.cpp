#include "app/tray/StatusNotifierHosts.h"

#include "platform/ProcessCommandName.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <functional>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kHostPrefix = QStringLiteral("org.kde.StatusNotifierHost-");

QDBusMessage busCall(const QString& member, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), member);
    call.setArguments(arguments);
    return call;
}

} // namespace

StatusNotifierHosts::StatusNotifierHosts(const QDBusConnection& bus, QObject* parent,
                                         std::chrono::milliseconds patience)
    : QObject(parent)
    , m_bus(bus)
    , m_patience(patience)
{
    if (!m_bus.isConnected() || !m_bus.interface()) {
        settle();
        return;
    }
    auto* owner = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherIs(newOwner); });
    for (const char* notice : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(kWatcherService, kWatcherPath, kWatcherService, QLatin1String(notice), this, SLOT(ask()));
    // Every name under org.kde, the host names among them; the bus filters the rest out.
    auto* hostNames = new QDBusServiceWatcher(QStringLiteral("org.kde*"), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(hostNames, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& name, const QString&, const QString& newOwner) { hostNameOwnerChanged(name, newOwner); });

    // The names owned now. A change the bus announces after answering is applied on top; one
    // announced before is already in the answer, which arrives after it.
    auto* names = new QDBusPendingCallWatcher(m_bus.asyncCall(busCall(QStringLiteral("ListNames"))), this);
    connect(names, &QDBusPendingCallWatcher::finished, this, [this, names] {
        names->deleteLater();
        const QDBusPendingReply<QStringList> reply = *names;
        if (reply.isError())
            return;
        m_hosts.clear();
        for (const QString& name : reply.value()) {
            if (name.startsWith(kHostPrefix))
                m_hosts.insert(name);
        }
        if (m_daemonWatcher)
            settle();
    });
    auto* ownerNow = new QDBusPendingCallWatcher(m_bus.asyncCall(busCall(QStringLiteral("GetNameOwner"), {kWatcherService})), this);
    connect(ownerNow, &QDBusPendingCallWatcher::finished, this, [this, ownerNow] {
        ownerNow->deleteLater();
        const QDBusPendingReply<QString> reply = *ownerNow;
        // Already heard of through the owner watch: that notice is as new.
        if (m_watcherChanges == 0)
            watcherIs(reply.isError() ? QString() : reply.value());
    });
}

StatusNotifierHosts::~StatusNotifierHosts() = default;

bool StatusNotifierHosts::isDaemonWatcher(const QString& commandName)
{
    return commandName == QLatin1String("kded5") || commandName == QLatin1String("kded6");
}

void StatusNotifierHosts::watcherIs(const QString& owner)
{
    // An answer still on its way is about the watcher before.
    const int change = ++m_watcherChanges;
    ++m_question;
    m_watcher = owner;
    m_programKnown = false;
    m_watcherAnswered = false;
    m_watcherSaysHost = false;
    m_daemonWatcher = false;
    if (owner.isEmpty()) {
        settle();
        return;
    }
    // Which program runs it, then what it says. Counted apart from the questions to the watcher:
    // a host's notice may ask it before this answer is in, and the answer still counts.
    auto* pid = new QDBusPendingCallWatcher(
        m_bus.asyncCall(busCall(QStringLiteral("GetConnectionUnixProcessID"), {owner})), this);
    connect(pid, &QDBusPendingCallWatcher::finished, this, [this, pid, change] {
        pid->deleteLater();
        if (change != m_watcherChanges)
            return;
        const QDBusPendingReply<uint> reply = *pid;
        m_daemonWatcher = !reply.isError() && isDaemonWatcher(platform::processCommandName(reply.value()));
        m_programKnown = true;
        ask();
    });
}

void StatusNotifierHosts::ask()
{
    // Until the program is known its word cannot be read; it is asked once it is.
    if (m_watcher.isEmpty() || !m_programKnown)
        return;
    // A host leaving says nothing of the others: the watcher is asked whether any is left.
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const int question = ++m_question;
    auto* answer = new QDBusPendingCallWatcher(m_bus.asyncCall(get, int(m_patience.count())), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, question] {
        answer->deleteLater();
        // Only the latest question counts: an older answer may describe a watcher gone since.
        if (question != m_question)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        m_watcherAnswered = true;
        m_watcherSaysHost = !reply.isError() && reply.value().variant().toBool();
        settle();
    });
}

void StatusNotifierHosts::hostNameOwnerChanged(const QString& name, const QString& newOwner)
{
    if (!name.startsWith(kHostPrefix))
        return;
    if (newOwner.isEmpty())
        m_hosts.remove(name);
    else
        m_hosts.insert(name);
    if (m_daemonWatcher)
        settle();
}

void StatusNotifierHosts::settle()
{
    // Until the watcher that runs has answered, the last answer stands.
    if (!m_watcher.isEmpty() && !m_watcherAnswered)
        return;
    const bool registered = m_watcherSaysHost && (!m_daemonWatcher || !m_hosts.isEmpty());
    if (m_known && registered == m_hostRegistered)
        return;
    m_known = true;
    m_hostRegistered = registered;
    emit changed();
}
