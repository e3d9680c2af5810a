#include "app/tray/StatusNotifierHosts.h"

#include "platform/ProcessCommandName.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>
#include <functional>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kHostPrefix = QStringLiteral("org.kde.StatusNotifierHost-");
// The most patience a question is given: a watcher that stays silent is asked once a minute.
constexpr std::chrono::milliseconds kMostPatience = std::chrono::minutes(1);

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
    settle();
    if (owner.isEmpty())
        return;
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
    askWithin(m_patience);
}

void StatusNotifierHosts::askWithin(std::chrono::milliseconds patience)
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
    auto* answer = new QDBusPendingCallWatcher(m_bus.asyncCall(get, int(patience.count())), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, question, patience] {
        answer->deleteLater();
        // Only the latest question counts: an older answer may describe a watcher gone since.
        if (question != m_question)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        // No answer yet is not "no host": the same watcher still holds the name (a new one would
        // have made this question an old one), so it is asked again, with more patience. The
        // question stays open meanwhile, so the moment it answers, its answer is heard. The last
        // answer stands until then.
        const QDBusError::ErrorType error = reply.isError() ? reply.error().type() : QDBusError::NoError;
        if (error == QDBusError::NoReply || error == QDBusError::Timeout) {
            askWithin(std::min(patience * 2, kMostPatience));
            return;
        }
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
    const bool awaiting = !m_watcher.isEmpty() && !m_watcherAnswered;
    const bool registered = awaiting ? m_hostRegistered
                                     : m_watcherSaysHost && (!m_daemonWatcher || !m_hosts.isEmpty());
    if (m_known && registered == m_hostRegistered && awaiting == m_awaiting)
        return;
    m_known = true;
    m_hostRegistered = registered;
    m_awaiting = awaiting;
    emit changed();
}
