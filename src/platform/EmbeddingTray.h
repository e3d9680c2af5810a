#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

namespace platform {

// Whether an embedding tray (the older kind, which docks its icons as windows of its own) runs on
// the display right now, and a notice whenever that changes: a panel starting, quitting or being
// replaced. It also carries the program's own icon there: a small window that asks every tray
// that takes over to dock it, shows the picture it is given and reports clicks, so the icon never
// depends on anything but the display. The real one watches the display; tests pass a fake.
class EmbeddingTray : public QObject {
    Q_OBJECT
public:
    enum class Button { primary, middle, secondary };
    Q_ENUM(Button)

    using QObject::QObject;

    virtual bool isPresent() const = 0;
    // The command name of the process that runs the tray now (as the kernel keeps it); empty
    // when none runs or it cannot be told.
    virtual QString trayProgram() const { return {}; }

    // Asks the tray to dock the icon, now and whenever a tray starts or takes over, until
    // hideIcon(). Never waits for the tray.
    virtual void showIcon() {}
    virtual void hideIcon() {}
    // Whether a tray has taken the icon in: docked, not merely asked.
    virtual bool isIconDocked() const { return false; }
    // The side the icon asks the tray for and has until the tray sizes it, in device pixels: the
    // panels' usual cell at the screen's scale. For the icons asked for from then on.
    virtual void setAskedIconSide(int side) { (void)side; }
    // The side of the icon's square in device pixels: the cell the tray gave it, or the side it
    // asked for while the tray leaves it that; 0 while there is no icon.
    virtual int iconSide() const { return 0; }
    // Where the icon is on the screen, in device pixels; empty when not docked.
    virtual QRect iconGeometry() const { return {}; }
    // The picture: `width` × `height` premultiplied ARGB pixels (one 32-bit 0xAARRGGBB word in
    // the machine's byte order each), rows top down, centred in the tray's cell.
    virtual void setIconPicture(int width, int height, const QByteArray& pixels)
    {
        (void)width;
        (void)height;
        (void)pixels;
    }

signals:
    // The tray came, went or changed hands, or the icon was docked or let go.
    void presenceChanged();
    // The tray gave the icon a cell of another size: the picture is drawn again for it.
    void iconResized();
    // A button was released on the icon, at `at` on the screen (device pixels).
    void iconClicked(platform::EmbeddingTray::Button button, QPoint at);
    // The pointer came onto the icon (true) or left it.
    void iconHovered(bool inside, QPoint at);
};

// The answer on a display without embedding trays (or with no display at all).
class NoEmbeddingTray final : public EmbeddingTray {
public:
    using EmbeddingTray::EmbeddingTray;
    bool isPresent() const override { return false; }
};

} // namespace platform
