#pragma once

#include <QRect>
#include <QString>

#include <functional>

// Where the item is: on the bus for a StatusNotifier host, docked in an embedding tray, awaited
// (shown, and not in sight yet while a panel's watcher has still to answer whether a host shows
// it: a tray may yet come), or nowhere (hidden, or no tray of either kind to show it in).
enum class TrayPlacement { nowhere, bus, embedded, awaited };

// What the menu-bar monitor needs of the desktop's tray: one item with an icon (which may carry
// the status text), a tool tip and a menu of Open and Quit. The real one wraps the system tray;
// tests pass a fake, so they run without a tray host.
class StatusItemBackend {
public:
    struct Actions {
        std::function<void()> activated;   // the item was clicked
        std::function<void()> open;        // "Open" from its menu
        std::function<void()> quit;        // "Quit" from its menu
    };

    virtual ~StatusItemBackend() = default;

    // Whether the desktop has a tray to show the item in at all, right now (or may have: a
    // watcher that has not answered yet).
    virtual bool isHostAvailable() const = 0;
    // Where the item is right now.
    virtual TrayPlacement placement() const = 0;
    // Called after either answer changes: panels start and quit while the program runs.
    virtual void setTrayChangedHandler(std::function<void()> changed) = 0;

    virtual void show(Actions actions) = 0;
    virtual void hide() = 0;

    // The status text, the font size (points) it is drawn in and whether the gauge symbol leads
    // it. Trays that draw a label beside the item show the text there; none gives the item room
    // for it in the picture.
    virtual void setTitle(const QString& title) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setShowsIcon(bool shows) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // The first metric's value ("24%") and its short label ("CPU"): what the item's square
    // picture shows, since the whole text cannot fit there.
    virtual void setCellValue(const QString& value, const QString& label)
    {
        (void)value;
        (void)label;
    }
    // Renames the menu's entries after a change of language.
    virtual void retranslate() = 0;

    // Where the item sits on the screen; empty when the host does not say.
    virtual QRect geometry() const = 0;
};
