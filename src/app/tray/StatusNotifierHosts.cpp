#include "app/tray/StatusNotifierHosts.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer within this long counts as one without hosts.
constexpr int kAnswerMilliseconds = 5'000;

} // namespace

StatusNotifierHosts::StatusNotifierHosts(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected() || !m_bus.interface()) {
        settle(false);
        return;
    }
    m_owner = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    ++m_question;   // an answer still on its way is from the watcher that went
                    settle(false);
                } else
                    ask();
            });
    for (const char* notice : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(kWatcherService, kWatcherPath, kWatcherService, QLatin1String(notice), this, SLOT(ask()));
    if (m_bus.interface()->isServiceRegistered(kWatcherService).value())
        ask();
    else
        settle(false);
}

StatusNotifierHosts::~StatusNotifierHosts() = default;

void StatusNotifierHosts::ask()
{
    // A host leaving says nothing of the others: the watcher is asked whether any is left.
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const int question = ++m_question;
    auto* answer = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kAnswerMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, question] {
        answer->deleteLater();
        // Only the latest question counts: an older answer may describe a watcher gone since.
        if (question != m_question)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        settle(!reply.isError() && reply.value().variant().toBool());
    });
}

void StatusNotifierHosts::settle(bool hostRegistered)
{
    if (m_known && hostRegistered == m_hostRegistered)
        return;
    m_known = true;
    m_hostRegistered = hostRegistered;
    emit changed();
}
