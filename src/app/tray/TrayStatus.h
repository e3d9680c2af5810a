#pragma once

#include "app/tray/StatusItemBackend.h"

#include <QObject>

// What the desktop's tray means for the rest of the application, as the tray item last found it:
// where the item is (the shell keeps the process alive without a window only while it is in a
// tray) and whether there is a tray to show it in at all (the settings say so when there is
// none). Both change while the program runs, as panels start and quit. Main thread.
class TrayStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    TrayPlacement placement() const { return m_placement; }
    bool isTrayAvailable() const { return m_trayAvailable; }

    void update(TrayPlacement placement, bool trayAvailable);

signals:
    void changed();

private:
    TrayPlacement m_placement = TrayPlacement::nowhere;
    bool m_trayAvailable = false;
};
