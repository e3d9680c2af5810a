/*
 * Builds the settings section for the menu bar monitor and keeps each control in step with the
 * settings store. A control writes its change to the store, and the store's signal then updates
 * the control with its own signals blocked, so a change runs round once and stops. Temperature
 * readings take a separate path: a pool worker reads them, and the result comes back to this
 * widget to fill the sensor picker. The metric list is thrown away and built again on each change
 * of the stored list, with keyboard focus carried over by object name. The preview renders a fixed
 * sample with the current settings, so it needs no live data.
 */
#include "app/tray/MenuBarPreferences.h"

#include "app/tray/MenuBarStatusText.h"
#include "app/SettingsForm.h"
#include "app/tray/TrayStatus.h"
#include "common/Localized.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/MenuBarRefreshRate.h"
#include "common/ResultGuard.h"
#include "common/SettingsStore.h"
#include "common/WorkPools.h"
#include "services/TemperatureService.h"
#include "ui/DisclosureButton.h"
#include "ui/KeyboardAccess.h"
#include "ui/SectionTitle.h"
#include "ui/Symbols.h"
#include "ui/SymbolView.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <utility>

namespace {

// Ids with this prefix are left out of the sensor picker by sensorRows.
const QString kSessionSensorPrefix = QStringLiteral("hid:session:");

// Used by both the row labels and the add menu, so a metric looks the same in the two. The switch
// has no default, which lets a compiler warn when a new metric has no case here; a value outside
// the enum gets an empty name.
QString symbolOf(MenuBarMetric metric)
{
    switch (metric) {
    case MenuBarMetric::cpu:
        return u"cpu"_sym;
    case MenuBarMetric::memory:
        return u"memorychip"_sym;
    case MenuBarMetric::temperature:
        return u"thermometer.medium"_sym;
    case MenuBarMetric::diskFree:
        return u"externaldrive"_sym;
    case MenuBarMetric::networkDown:
        return u"arrow.down.circle"_sym;
    case MenuBarMetric::networkUp:
        return u"arrow.up.circle"_sym;
    case MenuBarMetric::battery:
        return u"battery.75"_sym;
    case MenuBarMetric::batteryPower:
        return u"bolt.batteryblock"_sym;
    case MenuBarMetric::systemPower:
        return u"bolt"_sym;
    }
    return {};
}

// A borderless button showing one symbol; faded while disabled.
class SymbolButton : public QAbstractButton {
public:
    // The help text serves as both tooltip and accessible name, since the button has no text of
    // its own. The metric list later replaces the accessible name with one that also names the
    // metric.
    SymbolButton(const QString& symbol, const ThemeColor& color, const QString& help)
        : m_symbol(symbol), m_color(color)
    {
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Looked up on every paint, so a change of appearance needs no more than a repaint.
        const ColorScheme scheme = schemeOf(*this);
        // Disabled draws at 0.3, pressed at 0.6 and otherwise at full strength; disabled is tested
        // first, so it wins over pressed.
        p.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.3);
        Symbols::draw(p, QRectF(rect()), m_symbol, m_color.resolve(scheme), 18, layoutDirection());
        // Back to full opacity before the ring, which would otherwise fade with a pressed symbol.
        p.setOpacity(1);
        if (hasFocus())
            KeyboardAccess::paintFocusRing(p, QRectF(rect()), 6, scheme);
    }

private:
    QString m_symbol;
    ThemeColor m_color;
};

// A rounded rectangle of a theme colour behind its content.
class RoundedFill : public QWidget {
public:
    RoundedFill(const ThemeColor& color, qreal radius) : m_color(color), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a pen the fill reaches the edge of the widget with no outline around it.
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve(schemeOf(*this)));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    ThemeColor m_color;
    qreal m_radius;
};

// The preview's box. The preview scrolls sideways by the arrow keys when it is wider than the
// form, so it takes a stop; the box draws the ring while it has the keyboard.
class TrayPreviewBox : public RoundedFill {
public:
    TrayPreviewBox(QWidget& preview, const ThemeColor& color, qreal radius)
        : RoundedFill(color, radius), m_preview(preview)
    {
        // The keyboard focus lands on the preview, not on this box, so the box has to watch the
        // preview's events to know when to repaint.
        preview.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_preview && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // False lets the event go on to the preview, which must still handle its own focus change.
        return false;
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The fill comes first, as it covers the whole rectangle and would paint over the ring.
        RoundedFill::paintEvent(event);
        if (!m_preview.hasFocus())
            return;
        QPainter p(this);
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 6, schemeOf(*this));
    }

private:
    QWidget& m_preview;
};

// A check box that writes the setting on every click and follows the store's changes.
template <typename Signal>
QCheckBox* toggle(const QString& key, SettingsStore& store, bool value, void (SettingsStore::*write)(bool), Signal changed)
{
    // The key does two jobs: it picks the localized label and becomes the object name by which the
    // box can be found.
    auto* box = new QCheckBox(localized(key));
    box->setFont(Theme::fontBody());
    box->setObjectName(key);
    // Set before the connections are made, so showing the stored value does not write it back.
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, &store, [&store, write](bool on) { (store.*write)(on); });
    QObject::connect(&store, changed, box, [box](bool on) {
        // Without the blocker, following the store would emit toggled and write the same value to
        // the store again.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    });
    return box;
}

// A pop-up picker over the cases of a settings enum.
template <typename Enum, typename Signal>
QComboBox* picker(const QString& name, SettingsStore& store, std::span<const Enum> cases, Enum current,
                  void (SettingsStore::*write)(Enum), Signal changed)
{
    // Each item carries its enum value as an int, and both directions go through that data. The
    // order of the cases can therefore change without changing what is stored.
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    for (Enum value : cases)
        combo->addItem(title(value), int(value));
    // Comes after the items, which findData needs, and before the connection: adding the first
    // item to an empty combo already selects it, and that must not reach the store as a choice.
    combo->setCurrentIndex(combo->findData(int(current)));
    QObject::connect(combo, &QComboBox::currentIndexChanged, &store, [&store, combo, write](int index) {
        // The index is -1 when nothing is selected, for example when the current value is not
        // among the cases; there is no item data to write then.
        if (index >= 0)
            (store.*write)(Enum(combo->itemData(index).toInt()));
    });
    QObject::connect(&store, changed, combo, [combo](Enum value) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findData(int(value)));
    });
    return combo;
}

// The symbol and title at the leading end of a metric's row. The title takes the spare width.
QWidget* metricLabel(MenuBarMetric metric)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new SymbolView(symbolOf(metric), Theme::textSecondary(), 18));
    line->addWidget(new ThemedLabel(title(metric), Theme::fontBody(), Theme::textPrimary()), 1);
    return box;
}

} // namespace

// An empty readSensors selects the built-in reader, while a caller can pass its own to supply the
// readings. A null tray is allowed and leaves out the note about a missing tray host. The
// constructor does not read the sensors; the first show does that.
MenuBarPreferences::MenuBarPreferences(SettingsStore& settings, const TrayStatus* tray, SensorReader readSensors,
                                       QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_readSensors(readSensors ? std::move(readSensors) : SensorReader([] {
        // A reader of its own, not the container's, so this read never waits behind another.
        return TemperatureService().snapshot().readings;
    }))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    QVBoxLayout* form = settingsform::addSection(page, localized(QStringLiteral("set.monitorSection")));

    form->addWidget(toggle(QStringLiteral("set.showMenuBarMonitor"), m_settings, m_settings.menuBarMonitor(),
                           &SettingsStore::setMenuBarMonitor, &SettingsStore::menuBarMonitorChanged));
    if (tray) {
        // Trays come and go with their panels: the note follows while the screen is open.
        auto* note = new ThemedLabel(localized(QStringLiteral("tray.noHost")), Theme::fontCallout(), Theme::warning());
        note->setObjectName(QStringLiteral("noTrayHost"));
        note->setWordWrap(true);
        note->setHidden(tray->isTrayAvailable());
        // The note is the context object, so this connection ends with it and the lambda cannot
        // run on a deleted label.
        connect(tray, &TrayStatus::changed, note, [note, tray] { note->setHidden(tray->isTrayAvailable()); });
        form->addWidget(note);
    }

    // Preview: the status text of a fixed sample, scrolling sideways when wider than the form.
    form->addWidget(settingsform::caption(localized(QStringLiteral("menubar.preview"))));
    auto* scroller = new QScrollArea;
    // The stop a screen reader lands on: named by the caption above it, the text it shows after.
    scroller->setAccessibleName(localized(QStringLiteral("menubar.preview")));
    m_previewScroller = scroller;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable, the label fills the box when its text is short; text wider than the box keeps its
    // width and can be scrolled.
    scroller->setWidgetResizable(true);
    m_preview = new ThemedLabel(QString(), Theme::monospaceFont(12, QFont::Medium), Theme::textPrimary());
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setContentsMargins(12, 12, 12, 12);
    m_preview->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Status text reads left to right in every language, like the tray it imitates.
    m_preview->setLayoutDirection(Qt::LeftToRight);
    scroller->setWidget(m_preview);
    // The scroll area covers the whole frame, so it, its viewport and the label must all leave
    // their background unpainted for the frame's fill and focus ring to show through. The label's
    // call has to come after setWidget, which turns auto fill on for the widget it is given.
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    m_preview->setAutoFillBackground(false);
    // The frame watches the scroll area, not the label, because the scroll area is what takes the
    // keyboard focus.
    auto* previewFrame = new TrayPreviewBox(*scroller, Theme::background(), 6);
    m_previewBox = previewFrame;
    auto* frameLayout = new QVBoxLayout(previewFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(scroller);
    form->addWidget(previewFrame);

    form->addWidget(settingsform::row(localized(QStringLiteral("menubar.displayStyle")),
                                      picker(QStringLiteral("displayStyle"), m_settings, allMenuBarDisplayStyles(),
                                             m_settings.menuBarDisplayStyle(), &SettingsStore::setMenuBarDisplayStyle,
                                             &SettingsStore::menuBarDisplayStyleChanged)));
    form->addWidget(settingsform::row(localized(QStringLiteral("menubar.refreshRate")),
                                      picker(QStringLiteral("refreshRate"), m_settings, allMenuBarRefreshRates(),
                                             m_settings.menuBarRefreshRate(), &SettingsStore::setMenuBarRefreshRate,
                                             &SettingsStore::menuBarRefreshRateChanged)));
    form->addWidget(toggle(QStringLiteral("menubar.showIcon"), m_settings, m_settings.menuBarShowIcon(),
                           &SettingsStore::setMenuBarShowIcon, &SettingsStore::menuBarShowIconChanged));

    // Formats, folded away at first.
    auto* formats = new DisclosureButton(localized(QStringLiteral("menubar.formats")), Theme::fontBodyMedium());
    formats->setObjectName(QStringLiteral("formats"));
    formats->setCheckable(true);
    form->addWidget(formats, 0, Qt::AlignLeading);
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("formatOptions"));
    auto* optionRows = new QVBoxLayout(options);
    optionRows->setContentsMargins(20, 0, 0, 0);
    optionRows->setSpacing(8);
    optionRows->addWidget(toggle(QStringLiteral("menubar.memoryBytes"), m_settings, m_settings.menuBarMemoryBytes(),
                                 &SettingsStore::setMenuBarMemoryBytes, &SettingsStore::menuBarMemoryBytesChanged));
    optionRows->addWidget(toggle(QStringLiteral("menubar.diskPercent"), m_settings, m_settings.menuBarDiskPercent(),
                                 &SettingsStore::setMenuBarDiskPercent, &SettingsStore::menuBarDiskPercentChanged));
    optionRows->addWidget(toggle(QStringLiteral("menubar.fahrenheit"), m_settings, m_settings.menuBarFahrenheit(),
                                 &SettingsStore::setMenuBarFahrenheit, &SettingsStore::menuBarFahrenheitChanged));
    optionRows->addWidget(toggle(QStringLiteral("menubar.separators"), m_settings, m_settings.menuBarSeparators(),
                                 &SettingsStore::setMenuBarSeparators, &SettingsStore::menuBarSeparatorsChanged));
    optionRows->addWidget(toggle(QStringLiteral("menubar.expanded"), m_settings, m_settings.menuBarExpandedDetails(),
                                 &SettingsStore::setMenuBarExpandedDetails,
                                 &SettingsStore::menuBarExpandedDetailsChanged));

    auto* fontSize = new QComboBox;
    fontSize->setObjectName(QStringLiteral("fontSize"));
    // The sizes are stored as doubles because the setting is a double, so findData compares like
    // with like.
    for (int points : {11, 12, 13})
        fontSize->addItem(localizedFormat(QStringLiteral("tray.points"), {points}), double(points));
    // Used for the first selection and for later changes of the store. A stored size other than
    // 11, 12 or 13 finds no item and leaves the combo without a selection; the setting itself
    // stays as it is.
    auto selectFontSize = [fontSize](double points) {
        const QSignalBlocker quiet(fontSize);
        fontSize->setCurrentIndex(fontSize->findData(points));
    };
    selectFontSize(m_settings.menuBarFontSize());
    connect(fontSize, &QComboBox::currentIndexChanged, this, [this, fontSize](int index) {
        if (index >= 0)
            m_settings.setMenuBarFontSize(fontSize->itemData(index).toDouble());
    });
    connect(&m_settings, &SettingsStore::menuBarFontSizeChanged, fontSize, selectFontSize);
    optionRows->addWidget(settingsform::row(localized(QStringLiteral("menubar.fontSize")), fontSize));

    m_sensorPicker = new QComboBox;
    m_sensorPicker->setObjectName(QStringLiteral("sensorPicker"));
    m_sensorPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_sensorPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_settings.setMenuBarSensorID(m_sensorPicker->itemData(index).toString());
    });
    // The rows are built again rather than just reselected, because the row for a missing sensor
    // depends on the stored id and has to appear or go with it.
    connect(&m_settings, &SettingsStore::menuBarSensorIDChanged, this, [this] { rebuildSensorPicker(); });
    rebuildSensorPicker();
    optionRows->addWidget(settingsform::row(localized(QStringLiteral("menubar.sensor")), m_sensorPicker));
    auto* reload = new TextButton(localized(QStringLiteral("common.refresh")), Theme::accent(), Theme::fontCallout());
    reload->setObjectName(QStringLiteral("reloadSensors"));
    connect(reload, &QAbstractButton::clicked, this, &MenuBarPreferences::loadSensors);
    optionRows->addWidget(reload, 0, Qt::AlignLeading);
    optionRows->addWidget(settingsform::caption(localized(QStringLiteral("menubar.sensorNote"))));
    // Hidden to match the disclosure button, which starts unchecked; from here on its toggled
    // signal drives the visibility.
    options->setVisible(false);
    connect(formats, &QAbstractButton::toggled, options, &QWidget::setVisible);
    form->addWidget(options);

    // The shown metrics, in order, with their count.
    auto* header = new QHBoxLayout;
    header->addWidget(new ThemedLabel(localized(QStringLiteral("menubar.visibleMetrics")), Theme::fontBodyMedium(),
                                      Theme::textPrimary()));
    header->addStretch(1);
    m_count = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_count->setObjectName(QStringLiteral("metricCount"));
    header->addWidget(m_count);
    form->addLayout(header);
    m_metricRows = new QVBoxLayout;
    m_metricRows->setSpacing(0);
    form->addLayout(m_metricRows);
    // Needs m_count and m_metricRows, both filled in by the rebuild, so it comes after they are
    // created.
    rebuildMetricList();
    connect(&m_settings, &SettingsStore::menuBarMetricsChanged, this, &MenuBarPreferences::rebuildMetricList);

    form->addWidget(settingsform::caption(localized(QStringLiteral("set.menuBarCaption"))));

    // The preview reads the store a turn after any change, once the new value is in.
    connect(&m_settings, &SettingsStore::aboutToChange, this, [this] {
        // Queued to this widget, so a call still waiting when the widget is destroyed is dropped.
        QMetaObject::invokeMethod(this, &MenuBarPreferences::refreshPreview, Qt::QueuedConnection);
    });
    // Nothing has changed yet to trigger the first preview, so it is filled directly. It uses
    // m_preview, m_previewScroller and m_previewBox, which must all be set by now.
    refreshPreview();
}

MenuBarPreferences::~MenuBarPreferences() = default;

// Fixed figures, chosen to agree with each other: 18.56 GB used at a fraction of 0.58 means 32 GB
// of memory, and 384 GB free with 0.62 used means a disk of about 1 TB. Change the figures of a
// pair together.
MenuBarMonitorSnapshot MenuBarPreferences::previewSample()
{
    MenuBarMonitorSnapshot s;
    s.cpu = 0.24;
    s.memFraction = 0.58;
    s.memUsedBytes = 18'560'000'000;
    s.diskFree = 384'000'000'000;
    s.diskUsedFraction = 0.62;
    s.temperature = 47;
    s.battery.isPresent = true;
    s.battery.percentage = 80;
    s.battery.isPluggedIn = true;
    s.battery.electrical.voltage = 12.1;
    s.battery.electrical.current = 0;
    s.battery.electrical.systemWatts = 21.7;
    // The sample counts as taken, and the loop below marks every listed metric as sampled too, so
    // a metric added to that list is covered without a change here.
    s.hasSample = true;
    for (MenuBarMetric metric : allMenuBarMetrics())
        s.markSampled(metric);
    return s;
}

// Gives the picker's rows in a fixed order: the default source, the readings in the order they
// came, then a row for the stored sensor if no reading matched it. With readings a and b and a
// stored id c, the rows are default, a, b and the missing text tagged c. Keeping c as a tag lets
// the picker show the stored choice instead of silently falling back to the default.
std::vector<MenuBarPreferences::SensorRow> MenuBarPreferences::sensorRows(
    const std::vector<TemperatureReading>& sensors, const QString& stored)
{
    std::vector<SensorRow> rows{{localized(QStringLiteral("menubar.sourceDefault")), QString()}};
    bool storedFound = false;
    for (const TemperatureReading& reading : sensors) {
        const QString key = reading.id();
        // Named for one run of the program only: a stored choice of it could never match again.
        if (key.startsWith(kSessionSensorPrefix))
            continue;
        // Comes after the skip above, so a stored id with the session prefix counts as not found
        // and gets the missing row.
        storedFound = storedFound || key == stored;
        // A reading with a channel shows it after the name, as in "Name · 2", which tells apart
        // sensors that share a name.
        rows.push_back({reading.channel ? reading.name + QStringLiteral(" · ") + QString::number(*reading.channel)
                                        : reading.name,
                        key});
    }
    if (!stored.isEmpty() && !storedFound)
        rows.push_back({localized(QStringLiteral("menubar.sensorMissing")), stored});
    return rows;
}

// Gives up, down and remove for the row at index. With three rows the first gets false, true,
// true, the middle one all true and the last true, false, true. A single row gets all false, so
// the last metric cannot be removed from here.
MenuBarPreferences::MetricButtons MenuBarPreferences::metricButtons(int index, int count)
{
    return {index > 0, index < count - 1, count > 1};
}

// Both conditions count: the list must be below its maximum, and there must be a metric left to
// offer.
bool MenuBarPreferences::canAddMetric(const SettingsStore& settings)
{
    return settings.menuBarMetrics().size() < SettingsStore::kMaxMenuBarMetrics &&
           !settings.availableMenuBarMetrics().isEmpty();
}

void MenuBarPreferences::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnShow) {
        // Set before the read starts, so showing the section again while the read is still running
        // does not start a second one. Later reads come from the refresh button.
        m_loadedOnShow = true;
        loadSensors();
    }
}

// The reader runs on the readings pool, so a slow sensor does not hold up the interface. The
// worker gets its own copy of the reader and touches no member of this widget; m_sensors changes
// only in the callback. If two reads overlap, the one whose answer arrives last decides the rows.
void MenuBarPreferences::loadSensors()
{
    // The read is never cut short; if this section is gone when it ends, its answer is dropped.
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                m_readSensors), this, [this](const std::vector<TemperatureReading>& readings) {
        m_sensors = readings;
        rebuildSensorPicker();
        // Sent after the picker is rebuilt, so a listener already finds the new rows in it.
        emit sensorsLoaded();
    });
}

void MenuBarPreferences::refreshPreview()
{
    // Rounded because the setting is a double and the preview font takes whole points.
    QFont font = Theme::monospaceFont(qRound(m_settings.menuBarFontSize()), QFont::Medium);
    m_preview->setFont(font);
    m_preview->setText(menuBarDisplayText(previewSample(), m_settings));
    // The scroll area holds the keyboard stop, so it has to carry the text as its description,
    // renewed with each change.
    m_previewScroller->setAccessibleDescription(m_preview->text());
    // As tall as its one line and padding: a scroll area would otherwise claim its own default.
    m_previewBox->setFixedHeight(m_preview->sizeHint().height());
}

void MenuBarPreferences::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols of the add menu are pictures in the scheme's colours: drawn again for a new one.
    if (event->type() == QEvent::PaletteChange)
        refreshAddMenuIcons();
}

// Draws the icons of the add button and its menu for the current scheme. Called after each rebuild
// of the list and on a palette change, which can arrive before there is a button; the cast then
// gives null and nothing is done.
void MenuBarPreferences::refreshAddMenuIcons()
{
    auto* add = qobject_cast<QToolButton*>(m_addMetric);
    if (!add)
        return;
    const ColorScheme scheme = schemeOf(*this);
    add->setIcon(QIcon(Symbols::pixmap(u"plus.circle"_sym, Theme::accent().resolve(scheme), 16, devicePixelRatioF(),
                                       layoutDirection())));
    if (!add->menu())
        return;
    for (QAction* action : add->menu()->actions()) {
        // Drops the four characters of "add-", the prefix rebuildMetricList puts before the
        // metric's raw value. Change the prefix and this count together. A name that gives no
        // metric is skipped.
        const auto metric = menuBarMetricFromRawValue(action->objectName().mid(4));
        if (metric)
            action->setIcon(QIcon(Symbols::pixmap(symbolOf(*metric), Theme::textSecondary().resolve(scheme), 16,
                                                  devicePixelRatioF(), layoutDirection())));
    }
}

void MenuBarPreferences::rebuildSensorPicker()
{
    // Clearing the combo and adding its first row both change the current index. Unblocked, that
    // would store the first row, the default source, over the user's sensor each time the rows are
    // rebuilt.
    const QSignalBlocker quiet(m_sensorPicker);
    m_sensorPicker->clear();
    const QString stored = m_settings.menuBarSensorID();
    for (const SensorRow& row : sensorRows(m_sensors, stored))
        m_sensorPicker->addItem(row.title, row.tag);
    // findData gives -1 when no row has the stored id; the maximum with 0 then selects the default
    // row.
    m_sensorPicker->setCurrentIndex(std::max(0, m_sensorPicker->findData(stored)));
}

// Rebuilds the rows and the Add metric button from the store in three steps: note which control
// has the keyboard, replace all the widgets, then give the keyboard to the best match among the
// new ones. Runs once from the constructor and again on each change of the stored metrics.
void MenuBarPreferences::rebuildMetricList()
{
    // A control of the list with the keyboard on it keeps it through the rebuild: the same button
    // of the same metric when that can still be pressed (Move up stays with the metric it moved),
    // else the other move of that metric (moved to the top, it can only go down again), else the
    // Move up of a metric just added (when Add metric is full), else Add metric, which drops
    // nothing; never whichever row's Remove comes next. Meanwhile the keyboard waits here, so that
    // no other row takes it as the old ones go.
    QString focused;
    // Asks the window for its focus widget, then checks whether that widget lies in this list.
    // With the focus elsewhere the name stays empty, and the rebuild leaves the focus alone.
    if (QWidget* widget = window()->focusWidget()) {
        for (int i = 0; i < m_metricRows->count() && focused.isEmpty(); ++i) {
            const QWidget* item = m_metricRows->itemAt(i)->widget();
            if (item && (item == widget || item->isAncestorOf(widget)))
                focused = widget->objectName();
        }
    }
    if (!focused.isEmpty())
        setFocus(Qt::OtherFocusReason);
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // This takes the Add metric button too, since it sits in the same layout. The old widgets are
    // gone at once, so a later search by name finds just the new ones.
    while (QLayoutItem* item = m_metricRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<MenuBarMetric> metrics = m_settings.menuBarMetrics();
    // The list from before is kept for the focus step, which uses it to tell which metric was just
    // added.
    const QList<MenuBarMetric> listedBefore = std::exchange(m_listedMetrics, metrics);
    const int count = int(metrics.size());
    for (int i = 0; i < count; ++i) {
        const MenuBarMetric metric = metrics[i];
        const MetricButtons state = metricButtons(i, count);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);
        line->addWidget(metricLabel(metric), 1);
        auto* up = new SymbolButton(u"chevron.up"_sym, Theme::textSecondary(), localized(QStringLiteral("menubar.moveUp")));
        auto* down = new SymbolButton(u"chevron.down"_sym, Theme::textSecondary(), localized(QStringLiteral("menubar.moveDown")));
        auto* remove = new SymbolButton(u"minus.circle"_sym, Theme::danger(), localized(QStringLiteral("menubar.removeMetric")));
        // The names carry the metric, not the row number, so the same button can be found again
        // after its row has moved.
        up->setObjectName(QStringLiteral("moveUp-") + rawValue(metric));
        down->setObjectName(QStringLiteral("moveDown-") + rawValue(metric));
        remove->setObjectName(QStringLiteral("remove-") + rawValue(metric));
        up->setEnabled(state.up);
        down->setEnabled(state.down);
        remove->setEnabled(state.remove);
        // Every row has the same three buttons: a screen reader hears which metric each moves.
        for (SymbolButton* button : {up, down, remove})
            button->setAccessibleName(
                localizedFormat(QStringLiteral("comp.rowControl"), {button->accessibleName(), title(metric)}));
        // Queued: the click's own button is destroyed when the list is rebuilt.
        connect(up, &QAbstractButton::clicked, &m_settings, [this, metric] { m_settings.moveMenuBarMetric(metric, -1); }, Qt::QueuedConnection);
        // The handlers act on the metric rather than a row index, so a queued click still reaches
        // the right metric if the order has changed by then. An offset of -1 moves it towards the
        // top, +1 towards the bottom.
        connect(down, &QAbstractButton::clicked, &m_settings, [this, metric] { m_settings.moveMenuBarMetric(metric, +1); }, Qt::QueuedConnection);
        connect(remove, &QAbstractButton::clicked, &m_settings, [this, metric] { m_settings.setMenuBarMetricEnabled(metric, false); }, Qt::QueuedConnection);
        line->addWidget(up);
        line->addWidget(down);
        line->addWidget(remove);
        m_metricRows->addWidget(row);
    }

    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addMetric"));
    add->setText(localized(QStringLiteral("menubar.addMetric")));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setPopupMode(QToolButton::InstantPopup);
    add->setAutoRaise(true);
    // The menu is a child of the button and is deleted with it on the next rebuild.
    auto* menu = new QMenu(add);
    for (MenuBarMetric metric : m_settings.availableMenuBarMetrics()) {
        QAction* action = menu->addAction(title(metric));
        action->setObjectName(QStringLiteral("add-") + rawValue(metric));
        connect(action, &QAction::triggered, &m_settings, [this, metric] { m_settings.setMenuBarMetricEnabled(metric, true); }, Qt::QueuedConnection);
    }
    add->setMenu(menu);
    add->setEnabled(canAddMetric(m_settings));
    m_metricRows->addWidget(add, 0, Qt::AlignLeading);
    m_addMetric = add;
    // Needs m_addMetric and the filled menu, so it comes after both are set.
    refreshAddMenuIcons();
    if (!focused.isEmpty()) {
        // Names to try, best first. Moving B to the top of A, B by its Move up gives moveUp-B,
        // then B's two moves, then addMetric; moveUp-B is now disabled, so moveDown-B takes the
        // keyboard. After a row is removed, its button is no longer found and the keyboard goes to
        // addMetric.
        QStringList candidates{focused};
        const auto moves = [](MenuBarMetric metric) {
            return QStringList{QStringLiteral("moveUp-") + rawValue(metric), QStringLiteral("moveDown-") + rawValue(metric)};
        };
        for (const MenuBarMetric metric : metrics) {
            // The first case covers a move button that had the keyboard. The second applies when
            // Add metric had it, and offers the moves of a metric that was not listed before; they
            // are reached only if Add metric itself is now disabled.
            if (moves(metric).contains(focused))
                candidates << moves(metric);
            else if (!listedBefore.contains(metric) && focused == add->objectName())
                candidates << moves(metric);
        }
        candidates << add->objectName();
        for (const QString& name : std::as_const(candidates)) {
            auto* to = findChild<QWidget*>(name);
            // A disabled button cannot take the keyboard, so it is passed over just like one that
            // no longer exists.
            if (to && to->isEnabled()) {
                KeyboardAccess::focusInView(*to);
                break;
            }
        }
    }
    // The count is shown with the maximum, which helps explain why Add metric is disabled when the
    // list is full.
    m_count->setText(localizedFormat(QStringLiteral("menubar.metricCount"), {count, int(SettingsStore::kMaxMenuBarMetrics)}));
}
