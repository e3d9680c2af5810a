#pragma once

#include "app/tray/StatusItemBackend.h"
#include "app/tray/TrayIconFace.h"
#include "platform/EmbeddingTray.h"
#include "ui/ColorScheme.h"

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class StatusNotifierHosts;
class StatusNotifierItem;

// The status item in the desktop's tray. Where a StatusNotifier watcher with a registered host
// runs on the session bus (KDE's panel, GNOME's indicator extension and most other panels) the
// program publishes the item itself: the hosts draw its picture as a square of the panel's size,
// so the picture is the first metric's value filling that square, and the whole status text is
// the item's label, which the hosts that draw labels show beside it. Otherwise (no watcher, a
// watcher without a host, or one that went, or one that has not answered yet) the item is an
// icon of our own docked in the embedding tray, whose square cell shows the same value, and the
// application's icon until there is one: it never waits for the bus, whatever a watcher does. A
// watcher that answers late is heard whenever it does, and the item goes to its host then.
// KDE's proxy and LXQt's panel run embedding trays that show their icons only through a
// StatusNotifier host: docked there, the icon is seen only while a host is registered. It moves between the two as
// hosts and trays come and go, and says where it is. The whole text is always the tool tip,
// which stays while the pointer rests on the embedded icon. The ink follows the desktop's scheme
// (the panel's), not the one the appearance setting forces on the window, and is redrawn when it
// changes. The context menu gives Open and Quit on hosts that deliver no clicks. Main thread.
class SystemTrayBackend final : public QObject, public StatusItemBackend {
    Q_OBJECT
public:
    // Publishes on the session bus when this session has one, and docks in the display's
    // embedding tray.
    explicit SystemTrayBackend(QObject* parent = nullptr);
    // Publishes on `bus`, and docks in `embedding` (none: no embedding tray runs); a watcher that
    // has not answered within `watcherPatience` is asked again, with more patience each time.
    explicit SystemTrayBackend(const QDBusConnection& bus,
                               std::unique_ptr<platform::EmbeddingTray> embedding = nullptr,
                               std::chrono::milliseconds watcherPatience = std::chrono::seconds(5),
                               QObject* parent = nullptr);
    ~SystemTrayBackend() override;

    bool isHostAvailable() const override;
    TrayPlacement placement() const override { return m_placement; }
    void setTrayChangedHandler(std::function<void()> changed) override;
    void show(Actions actions) override;
    void hide() override;
    void setTitle(const QString& title) override;
    void setFontSize(double points) override;
    void setShowsIcon(bool shows) override;
    void setToolTip(const QString& text) override;
    void setCellValue(const QString& value, const QString& label) override;
    void retranslate() override;
    QRect geometry() const override;

    // The item's pictures for the bus: the cell's face at each size the hosts pick from, in
    // device pixels at `deviceRatio`.
    static QList<QImage> itemPictures(const QString& value, const QString& label, ColorScheme panel,
                                      const TrayFaceStyle& style = {}, qreal deviceRatio = 1);

private:
    SystemTrayBackend(std::optional<QDBusConnection> bus, std::unique_ptr<platform::EmbeddingTray> embedding,
                      std::chrono::milliseconds watcherPatience, QObject* parent);
    bool onBus() const;
    bool hostRegistered() const;
    bool awaitingWatcher() const;
    bool embeddingTrayShows() const;
    void place();
    void trayChanged();
    bool showOnBus();
    void showEmbedded();
    void embeddedClicked(platform::EmbeddingTray::Button button, QPoint at);
    void embeddedHovered(bool inside, QPoint at);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stopAwaitingLeave();
    void showHoveredTip();
    void makeMenu();
    void updateIcon();
    int askedSide() const;
    int cellSide() const;
    qreal deviceRatio() const;

    std::optional<QDBusConnection> m_bus;
    StatusNotifierHosts* m_hosts = nullptr;
    std::unique_ptr<platform::EmbeddingTray> m_embedding;
    std::unique_ptr<StatusNotifierItem> m_item;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_open = nullptr;
    QAction* m_quit = nullptr;
    Actions m_actions;
    bool m_shown = false;
    TrayPlacement m_placement = TrayPlacement::nowhere;
    bool m_reportedAvailable = false;
    bool m_placing = false;
    std::function<void()> m_trayChanged;
    QPoint m_clickedAt;
    std::optional<QPoint> m_hoveredAt;   // the pointer on the embedded icon
    QPointer<QWidget> m_tipAwaitsLeave;  // the window of ours the pointer came from, still in it for the toolkit
    QTimer m_tipPatience;
    QString m_title;
    QString m_toolTip;
    QString m_cellValue;
    QString m_cellLabel;
    TrayFaceStyle m_style;
    int m_drawnCell = 0;   // the side of the embedded icon's last picture, in device pixels
};
