#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps Fernsby to one process per user. The first instance listens on a local socket in the
// user's private runtime folder; a later launch finds it there, asks it to show its window and
// exits. Only the user can connect (the socket lies in the user's private runtime folder), and
// the one request carries no data, so a connection can do nothing but raise the window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // "<runtime folder>/fernsby.instance"; the runtime folder is $XDG_RUNTIME_DIR, else a private
    // folder Qt makes for the user.
    static QString defaultName();

    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    const QString& name() const { return m_name; }

    // Asks the instance listening under the name to show itself. True when one answered; false
    // when nobody listens (also when only a stale socket of a crashed instance is left).
    bool activateRunningInstance(int timeoutMs = 2000) const;

    // Starts listening, replacing a stale socket. False when another instance listens already
    // (it started in the meantime) or the socket cannot be made.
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
