#include "ui/RevealService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUuid>

namespace {

// org.freedesktop.FileManager1: implemented by the common file managers of Linux desktops.
class DesktopReveal : public RevealService {
public:
    void reveal(const std::filesystem::path& path) override
    {
        const QUrl parent = parentFolderUrl(path);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(parent);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{fileUrl(path).toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [parent](QDBusPendingCallWatcher* done) {
            // No file manager answers on the bus: the folder alone is the next best thing.
            if (done->isError())
                QDesktopServices::openUrl(parent);
            done->deleteLater();
        });
    }
};

} // namespace

RevealService& RevealService::desktop()
{
    static DesktopReveal service;
    return service;
}

QUrl RevealService::fileUrl(const std::filesystem::path& path)
{
    const QByteArray bytes(path.native().data(), qsizetype(path.native().size()));
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/")), QUrl::StrictMode);
}

QUrl RevealService::parentFolderUrl(const std::filesystem::path& path)
{
    const std::filesystem::path parent = path.lexically_normal().parent_path();
    return fileUrl(parent.empty() ? path : parent);
}
