#pragma once

#include "platform/EmbeddingTray.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>

struct xcb_connection_t;
class QSocketNotifier;
class QTimer;

namespace platform {

// The embedding tray of an X display: the tray is there while some window owns the screen's tray
// selection (_NET_SYSTEM_TRAY_S<screen>). A connection of its own hears a tray announce itself
// (the MANAGER message on the root window) and the owner's window go, so nothing is polled.
// The icon is a window of that connection, handed to the owner with the tray's docking request
// and made again for every new owner; it is drawn in the tray's own visual when the tray names
// one with an alpha channel, else over the panel's background as the tray showed it, read again
// once the tray has settled after each time it moves, sizes or maps the icon. Given a cell of the
// width it asked for and the panel's height (or the other way round), it asks for a square of the
// panel's side, so it fills the panel as the tray's other icons do. The program
// that runs the tray is told by the process of the selection owner's client, read below
// `procRoot`. Without the display, or when the connection breaks, there is no tray. Main thread.
class X11EmbeddingTray final : public EmbeddingTray {
public:
    // Watches `display` (a display name such as ":1"); empty: the one the environment names.
    explicit X11EmbeddingTray(const QByteArray& display = {}, std::filesystem::path procRoot = "/proc",
                              QObject* parent = nullptr);
    ~X11EmbeddingTray() override;

    bool isPresent() const override { return m_owner != 0; }
    QString trayProgram() const override { return m_trayProgram; }

    void showIcon() override;
    void hideIcon() override;
    bool isIconDocked() const override { return m_docked; }
    void setAskedIconSide(int side) override;
    int iconSide() const override;
    QRect iconGeometry() const override;
    void setIconPicture(int width, int height, const QByteArray& pixels) override;

private:
    void readOwner();
    void readEvents();
    void readSoon();
    bool handleIconEvent(const void* event);
    void setOwner(std::uint32_t owner);
    void setDocked(bool docked);
    void dock();
    void dropIcon();
    void askForSide(int side);
    bool byteOrderSwapped() const;
    void readBackground();
    void readBackgroundLater();
    void readBackgroundAgain();
    void paintIcon();
    void disconnectDisplay();

    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_rootVisual = 0;
    std::uint32_t m_selection = 0;
    std::uint32_t m_manager = 0;
    std::uint32_t m_opcode = 0;
    std::uint32_t m_trayVisual = 0;
    std::uint32_t m_xembed = 0;
    std::uint32_t m_xembedInfo = 0;
    std::uint32_t m_owner = 0;
    std::filesystem::path m_procRoot;
    QString m_trayProgram;

    bool m_iconWanted = false;
    std::uint32_t m_icon = 0;
    std::uint32_t m_gc = 0;
    std::uint32_t m_colormap = 0;
    bool m_alpha = false;   // the icon's visual has an alpha channel: its pixels go as they are
    bool m_docked = false;
    int m_askedSide;
    int m_hintedSide = 0;   // the side the icon's size hints ask for now
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    QTimer* m_settle = nullptr;   // until the background is read again
    int m_settleRound = 0;
    // Without an alpha channel: what the tray shows behind the icon, and what was last put in its
    // window, one 0xAARRGGBB word a pixel each; empty while unknown.
    QByteArray m_background;
    QByteArray m_drawn;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    QByteArray m_picture;
    bool m_readQueued = false;
};

} // namespace platform
