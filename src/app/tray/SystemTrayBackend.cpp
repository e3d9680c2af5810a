#include "app/tray/SystemTrayBackend.h"

#include "app/tray/StatusNotifierHosts.h"
#include "app/tray/StatusNotifierItem.h"
#include "app/tray/TrayIconFace.h"
#include "common/Localized.h"
#include "platform/SessionBus.h"
#include "platform/X11EmbeddingTray.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

// The cell of an embedding tray before it has said how large it is.
constexpr int kDefaultCell = 22;

std::optional<QDBusConnection> sessionBusIfAny()
{
    // Without a session bus, asking for one would start a bus daemon that outlives us.
    if (!platform::hasSessionBus())
        return std::nullopt;
    return QDBusConnection::sessionBus();
}

std::unique_ptr<platform::EmbeddingTray> displayEmbeddingTray()
{
    // Embedding trays are X11 windows; elsewhere (Wayland, offscreen) none can run.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<platform::X11EmbeddingTray>();
    return std::make_unique<platform::NoEmbeddingTray>();
}

} // namespace

SystemTrayBackend::SystemTrayBackend(QObject* parent)
    : SystemTrayBackend(sessionBusIfAny(), displayEmbeddingTray(), parent)
{
}

SystemTrayBackend::SystemTrayBackend(const QDBusConnection& bus, std::unique_ptr<platform::EmbeddingTray> embedding,
                                     QObject* parent)
    : SystemTrayBackend(std::optional<QDBusConnection>(bus), std::move(embedding), parent)
{
}

SystemTrayBackend::SystemTrayBackend(std::optional<QDBusConnection> bus,
                                     std::unique_ptr<platform::EmbeddingTray> embedding, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_embedding(embedding ? std::move(embedding) : std::make_unique<platform::NoEmbeddingTray>())
{
    connect(&Appearance::shared(), &Appearance::desktopSchemeChanged, this, &SystemTrayBackend::updateIcon);
    connect(m_embedding.get(), &platform::EmbeddingTray::presenceChanged, this, &SystemTrayBackend::trayChanged);
    if (m_bus) {
        m_hosts = new StatusNotifierHosts(*m_bus, this);
        connect(m_hosts, &StatusNotifierHosts::changed, this, &SystemTrayBackend::trayChanged);
    }
    m_reportedAvailable = isHostAvailable();
}

SystemTrayBackend::~SystemTrayBackend() = default;

bool SystemTrayBackend::isHostAvailable() const
{
    return (m_hosts && m_hosts->isHostRegistered()) || m_embedding->isPresent();
}

void SystemTrayBackend::setTrayChangedHandler(std::function<void()> changed)
{
    m_trayChanged = std::move(changed);
}

QList<QImage> SystemTrayBackend::itemPictures(const QString& value, const QString& label, ColorScheme panel,
                                              const TrayFaceStyle& style)
{
    return trayPictures(value, label, panel, style);
}

bool SystemTrayBackend::onBus() const
{
    return m_item && m_item->isPublished();
}

void SystemTrayBackend::makeMenu()
{
    if (m_menu)
        return;
    m_menu = std::make_unique<QMenu>();
    m_open = m_menu->addAction(QString());
    m_quit = m_menu->addAction(QString());
    connect(m_open, &QAction::triggered, this, [this] {
        if (m_actions.open)
            m_actions.open();
    });
    connect(m_quit, &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
}

void SystemTrayBackend::show(Actions actions)
{
    m_actions = std::move(actions);
    m_shown = true;
    makeMenu();
    trayChanged();
}

void SystemTrayBackend::trayChanged()
{
    const TrayPlacement before = m_placement;
    place();
    const bool available = isHostAvailable();
    if (available == m_reportedAvailable && m_placement == before)
        return;
    m_reportedAvailable = available;
    if (m_trayChanged)
        m_trayChanged();
}

void SystemTrayBackend::place()
{
    m_placement = [this] {
        if (!m_shown) {
            if (m_item)
                m_item->withdraw();
            if (m_tray)
                m_tray->hide();
            return TrayPlacement::nowhere;
        }
        // A watcher alone draws nothing: the bus only while a host has registered with it.
        if (m_hosts && m_hosts->isHostRegistered() && showOnBus()) {
            if (m_tray)
                m_tray->hide();
            return TrayPlacement::bus;
        }
        if (m_item)
            m_item->withdraw();
        // The toolkit's tray icon decides once, when it is made, whether it is an item on the bus
        // itself: it is made only after a running watcher has said it has no host.
        if (m_hosts && !m_hosts->isKnown())
            return TrayPlacement::nowhere;
        // Shown even while no embedding tray runs: the toolkit docks it when one starts.
        showEmbedded();
        return m_embedding->isPresent() ? TrayPlacement::embedded : TrayPlacement::nowhere;
    }();
}

bool SystemTrayBackend::showOnBus()
{
    if (!m_item) {
        m_item = std::make_unique<StatusNotifierItem>(
            *m_bus, StatusNotifierItem::Handlers{[this](QPoint at) {
                                                     m_clickedAt = at;
                                                     if (m_actions.activated)
                                                         m_actions.activated();
                                                 },
                                                 [this](QPoint at) { m_menu->popup(at); }});
    }
    if (m_item->isPublished())
        return true;
    retranslate();
    m_item->setLabel(m_title.trimmed());
    m_item->setToolTip(m_toolTip);
    if (!m_item->publish())
        return false;
    // Drawn now that a host may ask for them, which it does only once this turn is over.
    updateIcon();
    return true;
}

void SystemTrayBackend::showEmbedded()
{
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) && m_actions.activated)
                m_actions.activated();
        });
        m_tray->setContextMenu(m_menu.get());
    }
    retranslate();
    m_tray->setToolTip(m_toolTip);
    updateIcon();
    m_tray->show();
}

void SystemTrayBackend::hide()
{
    m_shown = false;
    trayChanged();
}

void SystemTrayBackend::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    if (m_item)
        m_item->setLabel(title.trimmed());
}

void SystemTrayBackend::setCellValue(const QString& value, const QString& label)
{
    // Sampled every tick: an embedding tray's cell is measured again too, since it may resize it.
    if (value == m_cellValue && label == m_cellLabel && (onBus() || cellSize() == m_drawnCell))
        return;
    m_cellValue = value;
    m_cellLabel = label;
    updateIcon();
}

int SystemTrayBackend::cellSize() const
{
    const QRect cell = m_tray ? m_tray->geometry() : QRect();
    return cell.isEmpty() ? kDefaultCell : std::min(cell.width(), cell.height());
}

void SystemTrayBackend::setFontSize(double points)
{
    // The host draws the label in the panel's font; the size is the figure's in the picture.
    if (points == m_style.fontPoints)
        return;
    m_style.fontPoints = points;
    updateIcon();
}

void SystemTrayBackend::setShowsIcon(bool shows)
{
    // The gauge goes into the picture, beside the caption: the value stays its reading.
    if (shows == m_style.showsSymbol)
        return;
    m_style.showsSymbol = shows;
    updateIcon();
}

void SystemTrayBackend::setToolTip(const QString& text)
{
    m_toolTip = text;
    if (m_item)
        m_item->setToolTip(text);
    if (m_tray && m_tray->toolTip() != text)
        m_tray->setToolTip(text);
}

void SystemTrayBackend::retranslate()
{
    const QString open = localized(QStringLiteral("menubar.open"));
    const QString quit = localized(QStringLiteral("menubar.quit"));
    if (m_open)
        m_open->setText(open);
    if (m_quit)
        m_quit->setText(quit);
    if (m_item) {
        m_item->setMenu({{open,
                          [this] {
                              if (m_actions.open)
                                  m_actions.open();
                          }},
                         {quit, [this] {
                              if (m_actions.quit)
                                  m_actions.quit();
                          }}});
    }
}

QRect SystemTrayBackend::geometry() const
{
    if (onBus()) {
        // Hosts pass where the click was; some pass nothing (0, 0), and the pointer is used.
        return m_clickedAt.isNull() ? QRect() : QRect(m_clickedAt, QSize(1, 1));
    }
    return m_tray ? m_tray->geometry() : QRect();
}

void SystemTrayBackend::updateIcon()
{
    // The panel behind the tray is the desktop's: its ink follows the desktop's scheme.
    const ColorScheme panel = Appearance::shared().desktopScheme();
    // Six sizes for the bus, drawn only while a host can read them.
    if (onBus())
        m_item->setPictures(itemPictures(m_cellValue, m_cellLabel, panel, m_style));
    if (m_tray && !onBus()) {
        const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
        m_drawnCell = cellSize();
        m_tray->setIcon(QIcon(renderTrayCell(trayCellFace(m_cellValue, m_drawnCell, panel, m_cellLabel, m_style), m_drawnCell, ratio)));
    }
}
