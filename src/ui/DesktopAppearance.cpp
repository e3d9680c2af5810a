/*
 * Reads two desktop settings over the session bus and passes them on as signals. start subscribes
 * to changes and then sends two asynchronous reads; the replies and the later change signals both
 * end in deliver, which picks the signal by group and key. Values may arrive wrapped in D-Bus
 * variants, so they are unwrapped before their type is judged.
 */
#include "ui/DesktopAppearance.h"

#include "platform/SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    // Each round takes off one layer, and a plain value ends the loop at once. The limit of three
    // keeps the work bounded however deeply a value is nested.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            // A QDBusArgument is still in its marshalled form, so the variant inside has to be
            // read out of it.
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}

} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent)
    : QObject(parent)
{
}

void DesktopAppearance::start()
{
    // Asking for a bus that is not there would start one.
    if (!platform::hasSessionBus())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing before reading means that a change made while the reads are under way is still
    // reported.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(kAppearanceGroup, kColorSchemeKey);
    read(kInterfaceGroup, kAnimationsKey);
}

std::optional<ColorScheme> DesktopAppearance::schemeFromPortalValue(const QVariant& value)
{
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return ColorScheme::dark;
    if (scheme == 2)
        return ColorScheme::light;
    // 0 and unknown numbers end here, as "no preference".
    return std::nullopt;
}

void DesktopAppearance::read(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // The call gives up after 2000 ms. The watcher is a child of this object, so if the object
    // goes first, the watcher goes too and its handler does not run. An error reply emits nothing.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError())
            deliver(group, key, reply.argumentAt<0>().variant());
        // The watcher is emitting this very signal, so it is deleted later rather than on the
        // spot.
        w->deleteLater();
    });
}

void DesktopAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    deliver(group, key, value.variant());
}

// Settings other than the two are ignored. The colour scheme is emitted even when it comes out as
// none, so a receiver learns that a preference was withdrawn; the animation flag is emitted only
// for a real bool, so a text "true" is dropped.
void DesktopAppearance::deliver(const QString& group, const QString& key, const QVariant& value)
{
    if (group == kAppearanceGroup && key == kColorSchemeKey)
        emit colorSchemeChanged(schemeFromPortalValue(value));
    else if (group == kInterfaceGroup && key == kAnimationsKey) {
        const QVariant flag = unwrap(value);
        if (flag.typeId() == QMetaType::Bool)
            emit animationsEnabledChanged(flag.toBool());
    }
}
