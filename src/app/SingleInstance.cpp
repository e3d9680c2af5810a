#include "app/SingleInstance.h"

#include "platform/DesktopLocations.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kRequest[] = "activate\n";
constexpr char kReply[] = "ok\n";

// Checked on the folder itself, opened without following a link, after any making: a name
// checked first and opened later could be swapped in between.
bool isPrivateFolder(const fs::path& folder, uid_t user)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool owned = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user
        && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    ::close(fd);
    return owned;
}

// Whether a socket under `name` is one the user made: anything else there is never connected to.
bool isOwnSocket(const QString& name)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 && S_ISSOCK(info.st_mode)
        && info.st_uid == ::geteuid();
}

bool exists(const QString& name)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0;
}

} // namespace

SingleInstance::Folders SingleInstance::foldersHere()
{
    Folders folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        folders.runtime = fs::path(runtime);
    folders.shared = fs::path(QFile::encodeName(QDir::tempPath()).toStdString())
        / ("fernsby-" + std::to_string(::geteuid()));
    folders.cache = platform::DesktopLocations::current().cacheHome() / "fernsby" / "instance";
    return folders;
}

std::optional<fs::path> SingleInstance::privateFolder(const Folders& folders, uid_t user)
{
    if (folders.runtime && isPrivateFolder(*folders.runtime, user))
        return folders.runtime;
    for (const fs::path& folder : {folders.shared, folders.cache}) {
        if (folder.empty())
            continue;
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        ::mkdir(folder.c_str(), 0700);   // whoever made it, the check below decides
        if (isPrivateFolder(folder, user))
            return folder;
    }
    return std::nullopt;
}

std::optional<QString> SingleInstance::defaultName()
{
    const std::optional<fs::path> folder = privateFolder(foldersHere(), ::geteuid());
    if (!folder)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString((*folder / "fernsby.instance").native()));
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::activateRunningInstance(int timeoutMs) const
{
    if (!isOwnSocket(m_name))
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    socket.flush();
    // A listener that accepted but does not answer is still a running instance: the socket is
    // taken, and starting a second window beside it is what this guard exists to prevent.
    if (socket.waitForBytesWritten(timeoutMs))
        socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    m_server = new QLocalServer(this);
    // No socket options: with them the socket is made elsewhere and renamed into place, which
    // would silently take the name from a running instance. Without them binding fails while the
    // name is taken, so of two launches at the same moment only one can win.
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (m_server->listen(m_name))
        return true;
    // Something that is not the user's own socket is never used: it goes (the folder is the
    // user's), and the name is taken afresh.
    if (exists(m_name) && !isOwnSocket(m_name)) {
        QFile::remove(m_name);
        return m_server->listen(m_name);
    }
    // Taken: by an instance that started a moment ago (two launches at once), or by a socket
    // left behind by one that ended without cleaning up. Only the latter may be removed.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one known request counts; anything else is dropped unanswered.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == kRequest) {
                socket->write(kReply);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
