#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>

#include <sys/types.h>

class QLocalServer;

// Keeps Fernsby to one process per user. The first instance listens on a local socket in a
// private folder of the user's; a later launch finds it there, asks it to show its window and
// exits. Only the user can connect (nobody else may enter the folder), a socket there that the
// user does not own is never used, and the one request carries no data, so a connection can do
// nothing but raise the window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Where the socket may lie, in order of preference.
    struct Folders {
        std::optional<std::filesystem::path> runtime;   // $XDG_RUNTIME_DIR, used as it is, never made
        std::filesystem::path shared;                   // <temporary folder>/fernsby-<uid>, made when missing
        std::filesystem::path cache;                    // <cache home>/fernsby/instance, made when missing
    };
    // The folders of this session.
    static Folders foldersHere();
    // The first of the folders that, opened without following a link, is a folder `user` owns
    // and nobody else may enter, checked after making it: another user who made the shared one
    // first, or left it open, cannot take the guard over. Nothing when none is.
    static std::optional<std::filesystem::path> privateFolder(const Folders& folders, uid_t user);

    // "<private folder>/fernsby.instance"; nothing when no private folder can be had, and the
    // program then runs without the guard.
    static std::optional<QString> defaultName();

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    const QString& name() const { return m_name; }

    // Asks the instance listening under the name to show itself. True when one answered; false
    // when nobody listens (also when only a stale socket of a crashed instance is left) and when
    // what lies under the name is not a socket of the user's own.
    bool activateRunningInstance(int timeoutMs = 2000) const;

    // Starts listening, replacing a stale socket or anything under the name that is not a socket
    // of the user's own. False when another instance listens already (it started in the
    // meantime) or the socket cannot be made.
    bool listen();
    bool isListening() const;

signals:
    // Another launch asked this instance to show its window.
    void activationRequested();

private:
    void acceptConnections();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
