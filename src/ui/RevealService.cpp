#include "ui/RevealService.h"

#include "common/Localized.h"
#include "platform/SessionBus.h"
#include "ui/ColorScheme.h"
#include "ui/InfoBanner.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr auto kMessageName = "revealMessage";

// The message floats at the foot of the window on an opaque card, so it reads over anything.
class RevealMessage : public QWidget {
public:
    RevealMessage(QWidget* window, const QString& text) : QWidget(window)
    {
        setObjectName(QLatin1String(kMessageName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        m_banner = new InfoBanner(InfoBanner::Kind::info, text);
        column->addWidget(m_banner);
        window->installEventFilter(this);
        place();
        show();
        raise();
        QTimer::singleShot(4000, this, &QObject::deleteLater);
    }

    QString text() const { return m_banner->message(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = schemeOf(*this);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(card, Theme::surface().resolve(scheme));
        p.setPen(QPen(Theme::stroke().resolve(scheme), 1));
        p.drawPath(card);
    }

private:
    void place()
    {
        const QWidget* window = parentWidget();
        const int width = std::min(440, std::max(120, window->width() - 48));
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
        setGeometry((window->width() - width) / 2, std::max(0, window->height() - height - 24), width, height);
    }

    InfoBanner* m_banner = nullptr;
};

// The first of `names` that is an executable file in one of `folders`, by absolute path: never
// looked up through the user's PATH.
QString findTool(const std::vector<fs::path>& folders, const char* name)
{
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / name;
        std::error_code error;
        if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate, error))
            return QString::fromStdString(candidate.native());
    }
    return {};
}

class DesktopReveal : public RevealService {
public:
    explicit DesktopReveal(Means means) : m_means(std::move(means)) {}

    void reveal(const fs::path& path, QWidget* from) override
    {
        // The file selected in its folder; else the folder alone is the next best thing.
        ask(QStringLiteral("ShowItems"), fileUrl(path), parentFolderUrl(path), from);
    }

    void openFolder(const fs::path& folder, QWidget* from) override
    {
        const QUrl url = fileUrl(folder);
        ask(QStringLiteral("ShowFolders"), url, url, from);
    }

private:
    // `method` of org.freedesktop.FileManager1, which the common file managers of Linux desktops
    // answer, for `url`; without a bus or an answer, `fallback` with the default handler.
    void ask(const QString& method, const QUrl& url, const QUrl& fallback, QWidget* from) const
    {
        QPointer<QWidget> origin(from);
        if (!m_means.sessionBus) {
            openWithHandler(m_means.toolFolders, fallback, origin);
            return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openWithHandler(m_means.toolFolders, fallback, origin);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), method);
        call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [folders = m_means.toolFolders, fallback, origin](QDBusPendingCallWatcher* done) {
                             if (done->isError())
                                 openWithHandler(folders, fallback, origin);
                             done->deleteLater();
                         });
    }

    // A folder with the desktop's default handler for folders. Not through QDesktopServices:
    // without a launcher it writes to standard error and shows nothing.
    static void openWithHandler(const std::vector<fs::path>& toolFolders, const QUrl& folder,
                                const QPointer<QWidget>& origin)
    {
        const QString url = folder.toString(QUrl::FullyEncoded);
        QString program = findTool(toolFolders, "xdg-open");
        QStringList arguments{url};
        if (program.isEmpty()) {
            program = findTool(toolFolders, "gio");
            arguments = QStringList{QStringLiteral("open"), url};
        }
        if (program.isEmpty()) {
            sayNothingCanShow(origin);
            return;
        }
        // Not parented: an opener that stays with the file manager it started must outlive
        // this program rather than be killed with it.
        auto* opener = new QProcess;
        opener->setProgram(program);
        opener->setArguments(arguments);
        opener->setStandardInputFile(QProcess::nullDevice());
        opener->setStandardOutputFile(QProcess::nullDevice());
        opener->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(opener, &QProcess::finished, [opener, origin](int code, QProcess::ExitStatus status) {
            // The openers exit with a failure when no handler takes folders.
            if (status != QProcess::NormalExit || code != 0)
                sayNothingCanShow(origin);
            opener->deleteLater();
        });
        QObject::connect(opener, &QProcess::errorOccurred, [opener, origin](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            sayNothingCanShow(origin);
            opener->deleteLater();
        });
        opener->start();
    }

    Means m_means;
};

} // namespace

RevealService& RevealService::desktop()
{
    static const std::unique_ptr<RevealService> service = desktop(sessionMeans());
    return *service;
}

RevealService::Means RevealService::sessionMeans()
{
    return Means{platform::hasSessionBus(), {"/usr/bin", "/bin", "/usr/local/bin"}};
}

std::unique_ptr<RevealService> RevealService::desktop(Means means)
{
    return std::make_unique<DesktopReveal>(std::move(means));
}

void RevealService::sayNothingCanShow(QWidget* from)
{
    QWidget* window = from ? from->window() : QApplication::activeWindow();
    if (!window)
        return;
    // One message at a time: a second click replaces the first rather than stacking.
    delete window->findChild<QWidget*>(QLatin1String(kMessageName), Qt::FindDirectChildrenOnly);
    new RevealMessage(window, localized(QStringLiteral("comp.noFileManager")));
}

QString RevealService::shownMessage(const QWidget* window)
{
    const QWidget* found =
        window ? window->findChild<QWidget*>(QLatin1String(kMessageName), Qt::FindDirectChildrenOnly) : nullptr;
    return found && found->isVisible() ? static_cast<const RevealMessage*>(found)->text() : QString();
}

QUrl RevealService::fileUrl(const fs::path& path)
{
    const QByteArray bytes(path.native().data(), qsizetype(path.native().size()));
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/")), QUrl::StrictMode);
}

QUrl RevealService::parentFolderUrl(const fs::path& path)
{
    const fs::path parent = path.lexically_normal().parent_path();
    return fileUrl(parent.empty() ? path : parent);
}
