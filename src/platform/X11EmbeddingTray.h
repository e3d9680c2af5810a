#pragma once

#include "platform/EmbeddingTray.h"

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;
class QSocketNotifier;

namespace platform {

// The embedding tray of an X display: the tray is there while some window owns the screen's tray
// selection (_NET_SYSTEM_TRAY_S<screen>). A connection of its own hears a tray announce itself
// (the MANAGER message on the root window) and the owner's window go, so nothing is polled.
// Without the display, or when the connection breaks, there is no tray. Main thread.
class X11EmbeddingTray final : public EmbeddingTray {
public:
    // Watches `display` (a display name such as ":1"); empty: the one the environment names.
    explicit X11EmbeddingTray(const QByteArray& display = {}, QObject* parent = nullptr);
    ~X11EmbeddingTray() override;

    bool isPresent() const override { return m_owner != 0; }

private:
    void readOwner();
    void readEvents();
    void setOwner(std::uint32_t owner);
    void disconnectDisplay();

    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_selection = 0;
    std::uint32_t m_manager = 0;
    std::uint32_t m_owner = 0;
};

} // namespace platform
