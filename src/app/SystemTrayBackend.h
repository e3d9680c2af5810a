#pragma once

#include "app/StatusItemBackend.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The status item as a system-tray icon. A tray icon cannot show text beside its symbol, so
// where the host takes icons of any width (the StatusNotifier hosts of the session bus) the
// status text is drawn into the icon itself; where it gives one square cell (the embedding trays)
// the cell shows the first metric's value, and the application's icon until there is one. The
// whole text is always the tool tip. The ink follows the desktop's scheme (the panel's), not the
// one the appearance setting forces on the window, and is redrawn when it changes. The context
// menu gives Open and Quit on hosts that deliver no clicks. Main thread.
class SystemTrayBackend final : public QObject, public StatusItemBackend {
    Q_OBJECT
public:
    explicit SystemTrayBackend(QObject* parent = nullptr);
    ~SystemTrayBackend() override;

    // Whether the desktop has a tray at all right now.
    static bool systemTrayAvailable();

    bool isHostAvailable() const override;
    void show(Actions actions) override;
    void hide() override;
    void setTitle(const QString& title) override;
    void setFontSize(double points) override;
    void setShowsIcon(bool shows) override;
    void setToolTip(const QString& text) override;
    void setCellValue(const QString& value, const QString& label) override;
    void retranslate() override;
    QRect geometry() const override;

    // The icon's picture: the gauge symbol and, when `wide`, the text after it, in `color`, at the
    // given height in device-independent pixels.
    static QPixmap renderIcon(const QString& title, double fontPoints, bool showsIcon, bool wide, const QColor& color,
                              int height, qreal devicePixelRatio);

private:
    void updateIcon();
    int cellSize() const;

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_open = nullptr;
    QAction* m_quit = nullptr;
    Actions m_actions;
    bool m_wideIcons = false;
    QString m_title;
    QString m_cellValue;
    QString m_cellLabel;
    int m_drawnCell = 0;
    double m_fontPoints = 12;
    bool m_showsIcon = true;
};
