/*
 * Turns the status into a tray icon picture and forwards menu choices and clicks to the callbacks
 * given to show(). The first show() builds the tray and its menu; each show() settles whether the
 * host gets a wide picture or a square cell, and that choice steers updateIcon(). The setters
 * store their value first and redraw where the current mode calls for it. Until the tray exists
 * updateIcon() does nothing, so title, font size, icon switch and cell value may be set
 * beforehand.
 */
#include "app/SystemTrayBackend.h"

#include "app/TrayIconFace.h"
#include "common/Localized.h"
#include "platform/SessionBus.h"
#include "ui/AppIdentity.h"
#include "ui/Appearance.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIconHeight = 22;
// The cell of an embedding tray before it has said how large it is.
constexpr int kDefaultCell = 22;

// StatusNotifier hosts receive the icon's pixels at their own size and fit them to the panel's
// height, so a wide picture stays wide; the older embedding trays squeeze it into a square.
bool hostTakesWideIcons()
{
    if (!platform::hasSessionBus())
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A blocking question to the bus daemon, so show() asks it once and keeps the answer in
    // m_wideIcons instead of asking on each redraw.
    return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

} // namespace

SystemTrayBackend::SystemTrayBackend(QObject* parent)
    : QObject(parent)
{
    connect(&Appearance::shared(), &Appearance::desktopSchemeChanged, this, &SystemTrayBackend::updateIcon);
}

// Defined here because the unique_ptr members need the complete QSystemTrayIcon and QMenu types,
// which the header only forward-declares.
SystemTrayBackend::~SystemTrayBackend() = default;

bool SystemTrayBackend::systemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayBackend::isHostAvailable() const
{
    return systemTrayAvailable();
}

void SystemTrayBackend::show(Actions actions)
{
    // The connections below look into m_actions when they fire, so a later show() swaps the
    // callbacks without connecting again.
    m_actions = std::move(actions);
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_menu = std::make_unique<QMenu>();
        // Both actions start without text; retranslate() below fills it in. The menu owns them.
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
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) && m_actions.activated)
                m_actions.activated();
        });
        // The tray icon does not take ownership of the menu; m_menu keeps it alive.
        m_tray->setContextMenu(m_menu.get());
    }
    // Must precede updateIcon(), which picks its way of drawing by this flag.
    m_wideIcons = hostTakesWideIcons();
    retranslate();
    updateIcon();
    m_tray->show();
}

void SystemTrayBackend::hide()
{
    if (m_tray)
        m_tray->hide();
}

void SystemTrayBackend::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    // A square cell never draws the title, so there it is only stored.
    if (m_wideIcons)
        updateIcon();
}

void SystemTrayBackend::setCellValue(const QString& value, const QString& label)
{
    // Sampled every tick: the cell's size is looked at again too, since the tray may resize it.
    if (value == m_cellValue && label == m_cellLabel && (m_wideIcons || cellSize() == m_drawnCell))
        return;
    m_cellValue = value;
    m_cellLabel = label;
    if (!m_wideIcons)
        updateIcon();
}

int SystemTrayBackend::cellSize() const
{
    const QRect cell = m_tray ? m_tray->geometry() : QRect();
    // A tray not yet placed reports an empty rectangle. Otherwise the shorter side counts: a 24 by
    // 30 cell gives 24.
    return cell.isEmpty() ? kDefaultCell : std::min(cell.width(), cell.height());
}

void SystemTrayBackend::setFontSize(double points)
{
    if (points == m_fontPoints)
        return;
    m_fontPoints = points;
    if (m_wideIcons)
        updateIcon();
}

void SystemTrayBackend::setShowsIcon(bool shows)
{
    if (shows == m_showsIcon)
        return;
    m_showsIcon = shows;
    updateIcon();
}

void SystemTrayBackend::setToolTip(const QString& text)
{
    if (m_tray && m_tray->toolTip() != text)
        m_tray->setToolTip(text);
}

void SystemTrayBackend::retranslate()
{
    if (m_open)
        m_open->setText(localized(QStringLiteral("menubar.open")));
    if (m_quit)
        m_quit->setText(localized(QStringLiteral("menubar.quit")));
}

QRect SystemTrayBackend::geometry() const
{
    return m_tray ? m_tray->geometry() : QRect();
}

void SystemTrayBackend::updateIcon()
{
    if (!m_tray)
        return;
    // The panel behind the tray is the desktop's: its ink follows the desktop's scheme.
    const ColorScheme panel = Appearance::shared().desktopScheme();
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    if (!m_wideIcons) {
        // Remembered so that setCellValue() can tell a resized cell from an unchanged one and
        // redraw even for the same value.
        m_drawnCell = cellSize();
        m_tray->setIcon(QIcon(renderTrayCell(trayCellFace(m_cellValue, m_drawnCell, panel, m_cellLabel), m_drawnCell, ratio)));
        return;
    }
    m_tray->setIcon(QIcon(renderIcon(m_title, m_fontPoints, m_showsIcon, m_wideIcons, trayInk(panel), kIconHeight, ratio)));
}

QPixmap SystemTrayBackend::renderIcon(const QString& title, double fontPoints, bool showsIcon, bool wide,
                                      const QColor& color, int height, qreal devicePixelRatio)
{
    // Trimmed, so a title of nothing but spaces counts as empty and brings the symbol back.
    const QString text = wide ? title.trimmed() : QString();
    // Without text the symbol is the whole icon, whatever the icon switch says: an empty
    // picture would leave nothing to click.
    const bool symbol = showsIcon || text.isEmpty();
    const qreal glyph = height * 0.8;
    const QFont font = Theme::font(int(std::lround(fontPoints)), QFont::Medium);
    const qreal textWidth = text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    const qreal gap = symbol && !text.isEmpty() ? 4 : 0;
    // At height 22 the glyph is 17.6, so a text 40 wide needs 17.6 + 4 + 40, rounded up to 62,
    // plus 2 spare: 64. The picture is never narrower than it is high.
    const int width = std::max(height, int(std::ceil((symbol ? glyph : 0) + gap + textWidth)) + (text.isEmpty() ? 0 : 2));

    QPixmap image(QSize(width, height) * devicePixelRatio);
    // Set before the painter opens, so that all drawing below is in device-independent pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A lone symbol is centred, 2.2 from the left at height 22; with text the content starts at
    // the left edge.
    qreal x = text.isEmpty() ? (width - glyph) / 2 : 0;
    if (symbol) {
        Symbols::draw(painter, QRectF(x, (height - glyph) / 2, glyph, glyph),
                      u"gauge.with.dots.needle.bottom.50percent"_sym, color, glyph, Qt::LeftToRight);
        x += glyph + gap;
    }
    if (!text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(color);
        // The extra 2 is the spare width reserved above, room for glyphs that reach past their
        // advance.
        painter.drawText(QRectF(x, 0, textWidth + 2, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    return image;
}
