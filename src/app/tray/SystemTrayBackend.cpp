#include "app/tray/SystemTrayBackend.h"

#include "app/tray/StatusNotifierHosts.h"
#include "app/tray/StatusNotifierItem.h"
#include "app/tray/TrayIconFace.h"
#include "common/Localized.h"
#include "platform/SessionBus.h"
#include "platform/X11EmbeddingTray.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace {

// The cell most panels give an icon, in the interface's pixels: what the embedded icon asks for.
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

// The trays that show what they take only by handing it on to the StatusNotifier hosts: KDE's
// proxy, which runs the embedding tray in every Plasma session, and LXQt's panel, whose tray
// plugin is such a proxy in its own process (a panel with that plugin and no StatusNotifier one
// docks the icon and shows nothing).
bool handsIconsToHosts(const QString& trayProgram)
{
    return trayProgram == QLatin1String("xembedsniproxy") || trayProgram == QLatin1String("lxqt-panel");
}

} // namespace

SystemTrayBackend::SystemTrayBackend(QObject* parent)
    : SystemTrayBackend(sessionBusIfAny(), displayEmbeddingTray(), std::chrono::seconds(5), parent)
{
}

SystemTrayBackend::SystemTrayBackend(const QDBusConnection& bus, std::unique_ptr<platform::EmbeddingTray> embedding,
                                     std::chrono::milliseconds watcherPatience, QObject* parent)
    : SystemTrayBackend(std::optional<QDBusConnection>(bus), std::move(embedding), watcherPatience, parent)
{
}

SystemTrayBackend::SystemTrayBackend(std::optional<QDBusConnection> bus,
                                     std::unique_ptr<platform::EmbeddingTray> embedding,
                                     std::chrono::milliseconds watcherPatience, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_embedding(embedding ? std::move(embedding) : std::make_unique<platform::NoEmbeddingTray>())
{
    connect(&Appearance::shared(), &Appearance::desktopSchemeChanged, this, &SystemTrayBackend::updateIcon);
    connect(m_embedding.get(), &platform::EmbeddingTray::presenceChanged, this, &SystemTrayBackend::trayChanged);
    connect(m_embedding.get(), &platform::EmbeddingTray::iconResized, this, &SystemTrayBackend::updateIcon);
    connect(m_embedding.get(), &platform::EmbeddingTray::iconClicked, this, &SystemTrayBackend::embeddedClicked);
    connect(m_embedding.get(), &platform::EmbeddingTray::iconHovered, this, &SystemTrayBackend::embeddedHovered);
    m_tipPatience.setSingleShot(true);
    m_tipPatience.setInterval(500);
    connect(&m_tipPatience, &QTimer::timeout, this, [this] {
        stopAwaitingLeave();
        showHoveredTip();
    });
    if (m_bus) {
        m_hosts = new StatusNotifierHosts(*m_bus, this, watcherPatience);
        connect(m_hosts, &StatusNotifierHosts::changed, this, &SystemTrayBackend::trayChanged);
    }
    m_reportedAvailable = isHostAvailable();
}

SystemTrayBackend::~SystemTrayBackend() = default;

bool SystemTrayBackend::isHostAvailable() const
{
    return hostRegistered() || embeddingTrayShows() || awaitingWatcher();
}

bool SystemTrayBackend::awaitingWatcher() const
{
    return m_hosts && m_hosts->isAwaitingWatcher();
}

bool SystemTrayBackend::hostRegistered() const
{
    return m_hosts && m_hosts->isHostRegistered();
}

bool SystemTrayBackend::embeddingTrayShows() const
{
    return m_embedding->isPresent() && (!handsIconsToHosts(m_embedding->trayProgram()) || hostRegistered());
}

void SystemTrayBackend::setTrayChangedHandler(std::function<void()> changed)
{
    m_trayChanged = std::move(changed);
}

QList<QImage> SystemTrayBackend::itemPictures(const QString& value, const QString& label, ColorScheme panel,
                                              const TrayFaceStyle& style, qreal deviceRatio)
{
    return trayPictures(value, label, panel, style, deviceRatio);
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
    // Placing the item may itself change what the trays report; that is seen once it is done.
    if (m_placing)
        return;
    const TrayPlacement before = m_placement;
    m_placing = true;
    place();
    m_placing = false;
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
            m_embedding->hideIcon();
            return TrayPlacement::nowhere;
        }
        // A watcher alone draws nothing: the bus only while a host has registered with it.
        if (hostRegistered() && showOnBus()) {
            m_embedding->hideIcon();
            return TrayPlacement::bus;
        }
        if (m_item)
            m_item->withdraw();
        // Asked at once, whatever a watcher may answer later or never: the icon is ours, so no
        // answer of the bus decides where it goes. Asked even while no embedding tray runs: it
        // docks when one starts. Docked in a tray that shows nothing, it is nowhere to be seen.
        showEmbedded();
        if (m_embedding->isIconDocked() && embeddingTrayShows())
            return TrayPlacement::embedded;
        // A watcher still to answer (a busy login) may yet have a host take the item.
        return awaitingWatcher() ? TrayPlacement::awaited : TrayPlacement::nowhere;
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
    retranslate();
    m_embedding->setAskedIconSide(askedSide());
    // The picture first: the icon's window is drawn before any tray sees it.
    updateIcon();
    m_embedding->showIcon();
}

void SystemTrayBackend::embeddedClicked(platform::EmbeddingTray::Button button, QPoint at)
{
    if (!m_shown || onBus())
        return;
    stopAwaitingLeave();
    QToolTip::hideText();
    switch (button) {
    case platform::EmbeddingTray::Button::primary:
    case platform::EmbeddingTray::Button::middle:
        if (m_actions.activated)
            m_actions.activated();
        break;
    case platform::EmbeddingTray::Button::secondary:
        if (m_menu)
            m_menu->popup(at / deviceRatio());
        break;
    }
}

void SystemTrayBackend::embeddedHovered(bool inside, QPoint at)
{
    m_hoveredAt = inside ? std::optional<QPoint>(at / deviceRatio()) : std::nullopt;
    stopAwaitingLeave();
    if (!m_hoveredAt || !m_shown || onBus() || m_toolTip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The toolkit hides its tip when the pointer leaves any window of ours, and a window the
    // pointer came straight from hears that through the toolkit's own connection to the display,
    // often after the icon has heard the pointer come: the tip waits for it. Not for long: a
    // notice that never comes keeps no tip away.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto left = std::find_if(windows.begin(), windows.end(),
                                   [](const QWidget* window) { return window->isVisible() && window->underMouse(); });
    if (left == windows.end()) {
        showHoveredTip();
        return;
    }
    m_tipAwaitsLeave = *left;
    qApp->installEventFilter(this);
    m_tipPatience.start();
}

bool SystemTrayBackend::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Leave && m_tipAwaitsLeave && watched == m_tipAwaitsLeave) {
        stopAwaitingLeave();
        // Once the leave has been handled, the tip's own handling of it included.
        QMetaObject::invokeMethod(this, &SystemTrayBackend::showHoveredTip, Qt::QueuedConnection);
    }
    return false;
}

void SystemTrayBackend::stopAwaitingLeave()
{
    if (!m_tipAwaitsLeave && !m_tipPatience.isActive())
        return;
    m_tipAwaitsLeave = nullptr;
    m_tipPatience.stop();
    qApp->removeEventFilter(this);
}

void SystemTrayBackend::showHoveredTip()
{
    if (m_hoveredAt && !m_tipAwaitsLeave && m_shown && !onBus() && !m_toolTip.isEmpty())
        QToolTip::showText(*m_hoveredAt, m_toolTip);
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
    if (value == m_cellValue && label == m_cellLabel && (onBus() || cellSide() == m_drawnCell))
        return;
    m_cellValue = value;
    m_cellLabel = label;
    updateIcon();
}

qreal SystemTrayBackend::deviceRatio() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max<qreal>(1, screen->devicePixelRatio()) : 1.0;
}

int SystemTrayBackend::askedSide() const
{
    return std::max(1, qRound(kDefaultCell * deviceRatio()));
}

int SystemTrayBackend::cellSide() const
{
    // In device pixels: what the tray gave, else what the icon asks for and has until then.
    const int side = m_embedding->iconSide();
    return side > 0 ? side : askedSide();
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
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    if (m_item)
        m_item->setToolTip(text);
    // A tip in sight follows the figures it repeats.
    if (m_hoveredAt && !onBus() && QToolTip::isVisible())
        QToolTip::showText(*m_hoveredAt, text);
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
    const QRect icon = m_embedding->iconGeometry();
    if (icon.isEmpty())
        return {};
    const qreal ratio = deviceRatio();
    return QRect(QPoint(qRound(icon.x() / ratio), qRound(icon.y() / ratio)),
                 QSize(std::max(1, qRound(icon.width() / ratio)), std::max(1, qRound(icon.height() / ratio))));
}

void SystemTrayBackend::updateIcon()
{
    // The panel behind the tray is the desktop's: its ink follows the desktop's scheme.
    const ColorScheme panel = Appearance::shared().desktopScheme();
    // The sizes for the bus at the screen's ratio, drawn only while a host can read them.
    if (onBus())
        m_item->setPictures(itemPictures(m_cellValue, m_cellLabel, panel, m_style, deviceRatio()));
    // Drawn even while no tray runs: one that starts takes the icon in with its picture already in it.
    if (m_shown && !onBus()) {
        m_drawnCell = cellSide();
        // Laid out in the interface's pixels, and drawn at the ratio that fills the cell's device
        // pixels exactly: a whole picture at any scale, never a cut-out or a shrunken one.
        const int cell = std::max(1, qRound(m_drawnCell / deviceRatio()));
        const QImage picture = renderTrayCell(trayCellFace(m_cellValue, cell, panel, m_cellLabel, m_style), cell,
                                              qreal(m_drawnCell) / cell)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QByteArray pixels(qsizetype(picture.width()) * picture.height() * 4, Qt::Uninitialized);
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(pixels.data() + qsizetype(y) * picture.width() * 4, picture.constScanLine(y), std::size_t(picture.width()) * 4);
        m_embedding->setIconPicture(picture.width(), picture.height(), pixels);
    }
}
