/*
 * Builds and places the popup that lists the monitored metrics. The work is split in two: rebuild
 * creates the widgets for the current metric list, detail setting and language, while refresh only
 * writes values from the latest snapshot into them. A structure key decides between the two, so an
 * ordinary sample leaves the widgets in place. Opening fills the panel, places it against the tray
 * item or the pointer, and places it again once shown, when its real size is known. The time of
 * the last hide is kept so that the click which closed the panel does not reopen it.
 */
#include "app/tray/MenuBarPanel.h"

#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/tray/MenuBarStatusText.h"
#include "common/Formatters.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "screens/monitors/TelemetryRow.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/Symbols.h"
#include "ui/SymbolView.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Volts times amperes, with the sign of the current carried through: 11.5 V at -2 A gives -23 W.
// If either is missing there is no value, rather than a zero that looks measured.
std::optional<double> batteryWatts(const BatteryElectrical& electrical)
{
    if (!electrical.voltage || !electrical.current)
        return std::nullopt;
    return *electrical.voltage * *electrical.current;
}

// The same three metrics that make the sampler read the battery, so the power rows appear only
// when their figures are being refreshed.
bool listsPower(const QList<MenuBarMetric>& metrics)
{
    return metrics.contains(MenuBarMetric::battery) || metrics.contains(MenuBarMetric::batteryPower) ||
           metrics.contains(MenuBarMetric::systemPower);
}

// A label's text sits at the leading edge even when it is written in another direction than the
// layout's (a Latin sensor name in an Arabic panel).
void alignLeading(QLabel* label, Qt::LayoutDirection direction)
{
    // AlignAbsolute keeps Qt from swapping left and right in a right-to-left widget, so the side
    // chosen here is the side used.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

MenuBarPanel::MenuBarPanel(MenuBarMonitorViewModel& vm, SettingsStore& settings, LocalizationManager& localization,
                           bool automaticallyRefresh, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_vm(vm)
    , m_settings(settings)
    , m_localization(localization)
    , m_automaticallyRefresh(automaticallyRefresh)
{
    setFixedWidth(kWidth);
    // The outer layout must exist before rebuild, which puts the replaceable content widget into
    // it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Stays connected while the panel is hidden, so its tiles follow the samples then too.
    connect(&m_vm, &MenuBarMonitorViewModel::snapshotChanged, this, &MenuBarPanel::refresh);
    // Settings change notices come before the value is stored: read them a turn later.
    connect(&m_settings, &SettingsStore::aboutToChange, this, [this] {
        QMetaObject::invokeMethod(this, &MenuBarPanel::refresh, Qt::QueuedConnection);
    });
    // Goes straight to rebuild because the heading, the buttons and the layout direction are set
    // only there.
    connect(&m_localization, &LocalizationManager::languageChanged, this, &MenuBarPanel::rebuild);
}

MenuBarPanel::~MenuBarPanel() = default;

// Works out one tile from the snapshot and settings without touching a widget. The bar stays unset
// for metrics that are no share of a whole, such as temperature, rates and watts, and refresh then
// hides it.
MenuBarPanelTile MenuBarPanel::tile(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot,
                                    const SettingsStore& settings)
{
    MenuBarPanelTile t;
    t.symbolColor = Theme::textSecondary();
    t.title = title(metric);
    // The processor, the rates and the battery show the snapshot as it stands from the start (0 %,
    // 0 B/s, on mains power); the others ask the status text, which shows "—" until read.
    switch (metric) {
    case MenuBarMetric::cpu:
        t.symbol = u"cpu"_sym;
        t.value = formatPercent(snapshot.cpu, 0);
        t.bar = snapshot.cpu;
        break;
    case MenuBarMetric::memory:
        t.symbol = u"memorychip"_sym;
        t.value = menuBarMetricValue(metric, snapshot, settings);
        t.bar = snapshot.memFraction;
        break;
    case MenuBarMetric::temperature:
        t.symbol = u"thermometer.medium"_sym;
        t.value = menuBarMetricValue(metric, snapshot, settings);
        break;
    case MenuBarMetric::diskFree:
        t.symbol = u"externaldrive"_sym;
        // The title depends on a setting that is not part of the structure key, which is why
        // refresh writes titles as well as values.
        if (settings.menuBarDiskPercent())
            t.title = localized(QStringLiteral("dash.card.storage"));
        t.value = menuBarMetricValue(metric, snapshot, settings);
        t.bar = snapshot.diskUsedFraction;
        break;
    case MenuBarMetric::networkDown:
        t.symbol = u"arrow.down.circle"_sym;
        t.symbolColor = Theme::accent();
        t.value = formatRate(snapshot.network.downBytesPerSec);
        break;
    case MenuBarMetric::networkUp:
        t.symbol = u"arrow.up.circle"_sym;
        t.symbolColor = Theme::success();
        t.value = formatRate(snapshot.network.upBytesPerSec);
        break;
    case MenuBarMetric::battery: {
        const BatterySnapshot& b = snapshot.battery;
        t.symbol = b.isCharging ? u"battery.100.bolt"_sym : u"battery.75"_sym;
        // 19 % is drawn in the danger colour and 20 % is not, whether or not the battery is
        // charging. Without a battery the percentage is not considered.
        t.symbolColor = b.isPresent && b.percentage <= 19 ? Theme::danger() : Theme::success();
        if (!b.isPresent) {
            t.value = localized(QStringLiteral("menubar.batteryAC"));
        } else {
            // Plain digits, as every count and charge on a tile, whatever the language.
            t.value = QString::number(b.percentage) + u'%';
            // The bar takes a fraction from 0 to 1, so a charge of 85 becomes 0.85.
            t.bar = double(b.percentage) / 100.0;
        }
        break;
    }
    case MenuBarMetric::batteryPower:
        t.symbol = u"bolt.batteryblock"_sym;
        t.value = menuBarMetricValue(metric, snapshot, settings);
        break;
    case MenuBarMetric::systemPower:
        t.symbol = u"bolt"_sym;
        t.value = menuBarMetricValue(metric, snapshot, settings);
        break;
    }
    return t;
}

// Names where the temperature comes from. A chosen sensor found among the readings gives its name,
// with the channel if it has one: "Core" on channel 3 reads "Core · 3". A chosen sensor that is
// not among them gives the missing-sensor text, and with no sensor chosen the line names the
// general source.
QString MenuBarPanel::temperatureSourceLine(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    const QString sensor = settings.menuBarSensorID();
    for (const TemperatureReading& reading : snapshot.temperatureSnapshot.readings) {
        if (reading.id() != sensor)
            continue;
        return reading.channel ? reading.name + QStringLiteral(" · ") + QString::number(*reading.channel) : reading.name;
    }
    if (!sensor.isEmpty())
        return localized(QStringLiteral("menubar.sensorMissing"));
    return localized(QStringLiteral("temp.src.") + rawValue(settings.temperatureSource()));
}

// Sums up what decides which widgets exist and which fixed texts they carry. The metrics are
// joined in list order, so moving one also changes the key. Any new setting that adds or removes a
// widget has to be added here, or refresh will keep the old set.
QString MenuBarPanel::structureKey() const
{
    QStringList parts;
    for (MenuBarMetric metric : m_settings.menuBarMetrics())
        parts << rawValue(metric);
    parts << (m_settings.menuBarExpandedDetails() ? QStringLiteral("details") : QStringLiteral("-"));
    parts << rawValue(m_localization.language());
    return parts.join(u',');
}

void MenuBarPanel::rebuild()
{
    setLayoutDirection(m_localization.layoutDirection());
    setLocale(m_localization.locale());
    // Recorded before the refresh at the end, which compares against it; a stale key there would
    // send refresh back into rebuild without end.
    m_structure = structureKey();
    // These plain pointers refer to widgets inside m_content, so they are cleared before it is
    // deleted.
    m_tiles.clear();
    m_sourceLine = nullptr;
    m_inputWatts = nullptr;
    m_batteryWatts = nullptr;
    // Takes the old labels, bars, buttons and nested layouts with it; Qt also drops the widget
    // from the outer layout.
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconTile(u"bolt.heart.fill"_sym, Theme::accent(), 26));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    for (ThemedLabel* name : {new ThemedLabel(QStringLiteral("Fernsby"), Theme::font(14, QFont::Bold), Theme::textPrimary()),
                              new ThemedLabel(localized(QStringLiteral("ui.subtitle")), Theme::font(10), Theme::textSecondary())}) {
        alignLeading(name, layoutDirection());
        names->addWidget(name);
    }
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addWidget(new Divider);

    const QList<MenuBarMetric> metrics = m_settings.menuBarMetrics();
    for (MenuBarMetric metric : metrics) {
        auto* box = new QVBoxLayout;
        box->setSpacing(5);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Created empty, as refresh fills them at the end of the rebuild. They have no parent yet;
        // they become children of m_content when their layouts join the column.
        TileWidgets w{metric, new SymbolView(QString(), Theme::textSecondary(), 16),
                      new ThemedLabel(QString(), Theme::fontCallout(), Theme::textPrimary()),
                      new ThemedLabel(QString(), Theme::monospaceFont(12, QFont::Medium), Theme::textPrimary()),
                      new UsageBar(0, 4)};
        // One width for all symbols keeps the titles in line below each other.
        w.symbol->setFixedWidth(16);
        row->addWidget(w.symbol);
        row->addWidget(w.title);
        row->addStretch(1);
        row->addWidget(w.value);
        box->addLayout(row);
        box->addWidget(w.bar);
        column->addLayout(box);
        m_tiles.push_back(w);
    }

    // The detail rows exist only when the setting is on and a matching metric is listed. Otherwise
    // their pointers stay null, which refresh tests before writing.
    if (m_settings.menuBarExpandedDetails()) {
        if (metrics.contains(MenuBarMetric::temperature)) {
            m_sourceLine = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
            m_sourceLine->setWordWrap(true);
            alignLeading(m_sourceLine, layoutDirection());
            column->addWidget(m_sourceLine);
        }
        if (listsPower(metrics)) {
            auto* rows = new QVBoxLayout;
            rows->setSpacing(0);
            m_inputWatts = new TelemetryRow(localized(QStringLiteral("power.input")), QString());
            m_batteryWatts = new TelemetryRow(localized(QStringLiteral("power.batteryWatts")), QString());
            rows->addWidget(m_inputWatts);
            rows->addWidget(m_batteryWatts);
            column->addLayout(rows);
        }
    }

    column->addWidget(new Divider);
    auto* open = new PrimaryGradientButton(localized(QStringLiteral("menubar.open")), u"macwindow"_sym,
                                           PrimaryGradientButton::ControlSize::large);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action is looked up at the click, since this button is built in the constructor, before
    // setOpenAction can have been called.
    connect(open, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });
    column->addWidget(open);
    auto* quit = new TextButton(localized(QStringLiteral("menubar.quit")), Theme::textSecondary(), Theme::fontCallout());
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (m_quit)
            m_quit();
    });
    column->addWidget(quit, 0, Qt::AlignHCenter);
    refresh();
}

void MenuBarPanel::refresh()
{
    // The rebuild ends with a refresh of its own under the new key, so nothing is left to do here
    // afterwards.
    if (structureKey() != m_structure) {
        rebuild();
        return;
    }
    // One snapshot for the whole drawing.
    const MenuBarMonitorSnapshot snapshot = m_vm.snapshot();
    for (TileWidgets& w : m_tiles) {
        const MenuBarPanelTile t = tile(w.metric, snapshot, m_settings);
        w.symbol->setSymbol(t.symbol);
        w.symbol->setColor(t.symbolColor);
        w.title->setText(t.title);
        w.value->setText(t.value);
        w.bar->setVisible(t.bar.has_value());
        if (t.bar)
            w.bar->setFraction(*t.bar);
    }
    if (m_sourceLine)
        m_sourceLine->setText(temperatureSourceLine(snapshot, m_settings));
    if (m_inputWatts)
        m_inputWatts->setValue(formatMeasurement(snapshot.battery.electrical.inputWatts, QStringLiteral("W"), 1));
    if (m_batteryWatts)
        m_batteryWatts->setValue(formatMeasurement(batteryWatts(snapshot.battery.electrical), QStringLiteral("W"), 1));
    // The width is fixed, so only the height follows the content, for instance when the sensor
    // line wraps. The position is left to place.
    adjustSize();
}

// Centres the panel under the anchor with a small gap, then keeps it on the screen. On a 1920×1080
// screen, a 300×400 panel for a 24×24 item at (1800, 0) starts at x 1811 - 150 = 1661 and y 23 + 4
// = 27; the right edge then limits x to 1620. For an item whose top is at 1056 the panel would end
// at 1483, so it opens upwards at 1056 - 4 - 400 = 652.
QPoint MenuBarPanel::placement(QSize panel, const QRect& anchor, QPoint pointer, const QRect& screen)
{
    QPoint at;
    // An empty anchor means the item's position is not known, and the panel opens at the pointer
    // instead.
    if (anchor.isValid() && !anchor.isEmpty()) {
        at = QPoint(anchor.center().x() - panel.width() / 2, anchor.bottom() + 4);
        // A tray at the bottom of the screen: open upwards.
        if (at.y() + panel.height() > screen.bottom() + 1)
            at.setY(anchor.top() - 4 - panel.height());
    } else {
        at = pointer;
    }
    // QRect's right and bottom are the last pixel inside, hence the + 1. The inner max keeps the
    // upper limit from falling below the lower one, which std::clamp does not allow; a panel
    // larger than the screen is held at its left and top edges.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - panel.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - panel.height())));
    return at;
}

void MenuBarPanel::popUp(const QRect& anchor)
{
    // Comes first because the size used for placing depends on the current values and structure.
    refresh();
    m_anchor = anchor;
    // Remembered once, so both placings use the same point even if the pointer moves in between.
    m_pointer = QCursor::pos();
    place();
    show();
    // Laid out while hidden (after a change of language), the panel learns its new size only once
    // shown: measured again and placed again before anything is drawn, so it stands against the
    // item at the size it has.
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();
    // Runs the layout now instead of at a later event, so that the second placing measures the
    // final size.
    layout()->activate();
    place();
    raise();
    activateWindow();
}

void MenuBarPanel::place()
{
    adjustSize();
    // screenAt returns null for a point on no screen, so the primary screen stands in. With no
    // screen at all the panel's own size serves as the area, which puts it at the origin.
    QScreen* screen = m_anchor.isValid() ? QGuiApplication::screenAt(m_anchor.center()) : QGuiApplication::screenAt(m_pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    move(placement(size(), m_anchor, m_pointer, area));
}

bool MenuBarPanel::closedJustNow() const
{
    // A click 80 ms after the hide counts as the one that closed the panel; one after 500 ms opens
    // it again. Before the first hide the timer is not valid, so the first click always gets
    // through.
    return m_hiddenAt.isValid() && m_hiddenAt.elapsed() < 300;
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Colours are resolved at each paint, so a change of scheme shows with the next one.
    p.fillRect(rect(), Theme::surface().resolve(schemeOf(*this)));
    p.setPen(Theme::stroke().resolve(schemeOf(*this)));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
    // shrunk by one to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MenuBarPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Does nothing when the loop already runs. There is no matching stop on hiding, because the
    // tray title lives on the same samples.
    if (m_automaticallyRefresh)
        m_vm.start();
}

void MenuBarPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Starts the clock that closedJustNow reads, however the panel came to be hidden.
    m_hiddenAt.start();
}
