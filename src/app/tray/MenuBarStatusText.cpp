/*
 * Turns a monitor snapshot and the current settings into the strings shown for the listed metrics.
 * Each listed metric goes through statusItems, which pairs its label with its formatted value and
 * notes whether that value is a percentage; joined then lays the pairs out in one line. The three
 * line builders share those two steps and differ in the function that prepares each figure and in
 * what they wrap around the result. The value, amount, label and percentage switches each decide
 * per metric, partly from the same settings, so a new metric or format option has to be carried
 * through all four.
 */
#include "app/tray/MenuBarStatusText.h"

#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/SettingsStore.h"

#include <QLocale>
#include <QStringList>

#include <functional>

namespace {

const QString kDash = QStringLiteral("\u2014");

QString watts(std::optional<double> value)
{
    return formatMeasurement(value, QStringLiteral("W"), 1);
}

// Needs both readings, so one missing gives no figure rather than zero watts. For example, 12 V
// and -1.5 A give -18 W.
std::optional<double> batteryWatts(const BatteryElectrical& electrical)
{
    if (!electrical.voltage || !electrical.current)
        return std::nullopt;
    return *electrical.voltage * *electrical.current;   // keeps its sign: negative while discharging
}

} // namespace

QString menuBarMetricValue(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    // Checked before any field is read: the byte counts are plain numbers that cannot say they are
    // missing, so an unread one would be formatted like a real reading.
    if (!snapshot.isSampled(metric))
        return kDash;
    switch (metric) {
    case MenuBarMetric::cpu:
        return formatPercent(snapshot.cpu, 0);
    case MenuBarMetric::memory:
        return settings.menuBarMemoryBytes() ? formatBytes(snapshot.memUsedBytes) : formatPercent(snapshot.memFraction, 0);
    case MenuBarMetric::temperature: {
        // A sampled temperature can still be absent, and the conversion below dereferences it.
        if (!snapshot.temperature)
            return kDash;
        const bool fahrenheit = settings.menuBarFahrenheit();
        // The snapshot holds Celsius; 45 becomes 45 * 9 / 5 + 32 = 113 in Fahrenheit.
        const double value = fahrenheit ? *snapshot.temperature * 9.0 / 5.0 + 32.0 : *snapshot.temperature;
        return formatMeasurement(value, fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C"), 0);
    }
    case MenuBarMetric::diskFree:
        // The two formats show opposite quantities: the percentage is the used share, the byte
        // figure is the free space. A disk that is 70% used shows 70 percent in one and the
        // remaining 30 percent as bytes in the other, which is why the detailed label changes with
        // the setting.
        return settings.menuBarDiskPercent() ? formatPercent(snapshot.diskUsedFraction, 0) : formatBytes(snapshot.diskFree);
    case MenuBarMetric::networkDown:
        return formatRate(snapshot.network.downBytesPerSec);
    case MenuBarMetric::networkUp:
        return formatRate(snapshot.network.upBytesPerSec);
    case MenuBarMetric::battery:
        if (!snapshot.battery.isPresent)
            return QStringLiteral("AC");
        // The battery reports whole percents while formatPercent is given a fraction, so 87 is
        // passed as 0.87.
        return formatPercent(double(snapshot.battery.percentage) / 100.0, 0);
    case MenuBarMetric::batteryPower:
        return watts(batteryWatts(snapshot.battery.electrical));
    case MenuBarMetric::systemPower:
        return watts(snapshot.battery.electrical.systemWatts);
    }
    return kDash;
}

std::optional<double> menuBarMetricAmount(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot,
                                          const SettingsStore& settings)
{
    if (!snapshot.isSampled(metric))
        return std::nullopt;
    switch (metric) {
    case MenuBarMetric::memory:
        // Follows the same setting as menuBarMetricValue, so a number comes back only when the
        // text shows bytes.
        return settings.menuBarMemoryBytes() ? std::optional<double>(double(snapshot.memUsedBytes)) : std::nullopt;
    case MenuBarMetric::diskFree:
        return settings.menuBarDiskPercent() ? std::nullopt : std::optional<double>(double(snapshot.diskFree));
    case MenuBarMetric::networkDown:
        return snapshot.network.downBytesPerSec;
    case MenuBarMetric::networkUp:
        return snapshot.network.upBytesPerSec;
    case MenuBarMetric::batteryPower:
        return batteryWatts(snapshot.battery.electrical);
    case MenuBarMetric::systemPower:
        return snapshot.battery.electrical.systemWatts;
    // Listed by name instead of under a default, so a compiler that checks switches over enums can
    // point out a metric added later.
    case MenuBarMetric::cpu:
    case MenuBarMetric::temperature:
    case MenuBarMetric::battery:
        break;
    }
    return std::nullopt;
}

QString menuBarMetricLabel(MenuBarMetric metric, MenuBarDisplayStyle style, bool diskPercent)
{
    bool compact = false;
    switch (style) {
    case MenuBarDisplayStyle::detailed:
        break;
    case MenuBarDisplayStyle::compact:
        compact = true;
        break;
    case MenuBarDisplayStyle::valuesOnly:
        // The arrows are the only way to tell the two rates apart.
        if (metric != MenuBarMetric::networkDown && metric != MenuBarMetric::networkUp)
            return {};
        break;
    }
    switch (metric) {
    case MenuBarMetric::cpu:
        return compact ? QStringLiteral("C") : QStringLiteral("CPU");
    case MenuBarMetric::memory:
        return compact ? QStringLiteral("M") : QStringLiteral("RAM");
    case MenuBarMetric::temperature:
        return compact ? QStringLiteral("T") : QStringLiteral("TEMP");
    case MenuBarMetric::diskFree:
        // Compact is tested first, so its letter stays the same whichever disk format is chosen.
        return compact ? QStringLiteral("D") : diskPercent ? QStringLiteral("DISK") : QStringLiteral("FREE");
    case MenuBarMetric::networkDown:
        return QStringLiteral("↓");
    case MenuBarMetric::networkUp:
        return QStringLiteral("↑");
    case MenuBarMetric::battery:
        return compact ? QStringLiteral("B") : QStringLiteral("BAT");
    case MenuBarMetric::batteryPower:
        return compact ? QStringLiteral("B⚡") : QStringLiteral("BAT⚡");
    case MenuBarMetric::systemPower:
        return compact ? QStringLiteral("P") : QStringLiteral("SYS");
    }
    return {};
}

namespace {

struct StatusItem {
    QString label;   // empty when the style shows the value alone
    QString value;
    bool percentage = false;
};

// Whether the metric's value is written by the percent format.
bool showsPercentage(MenuBarMetric metric, const SettingsStore& settings)
{
    switch (metric) {
    case MenuBarMetric::cpu:
    case MenuBarMetric::battery:
        // Holds for the battery even when its value is the "AC" text, which shownFigure then
        // passes through untouched.
        return true;
    case MenuBarMetric::memory:
        return !settings.menuBarMemoryBytes();
    case MenuBarMetric::diskFree:
        return settings.menuBarDiskPercent();
    case MenuBarMetric::temperature:
    case MenuBarMetric::networkDown:
    case MenuBarMetric::networkUp:
    case MenuBarMetric::batteryPower:
    case MenuBarMetric::systemPower:
        break;
    }
    return false;
}

QList<StatusItem> statusItems(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    QList<StatusItem> items;
    // Keeps the order of the settings' list, which is the order the metrics appear in the line.
    for (MenuBarMetric metric : settings.menuBarMetrics())
        items.push_back({menuBarMetricLabel(metric, settings.menuBarDisplayStyle(), settings.menuBarDiskPercent()),
                         menuBarMetricValue(metric, snapshot, settings), showsPercentage(metric, settings)});
    return items;
}

// Applies `figure` to the value alone, never to the label. An empty label drops its space too, so
// a lone value has no leading gap; with separators on, two items read "CPU 24%  |  RAM 61%".
QString joined(const QList<StatusItem>& items, const SettingsStore& settings,
               const std::function<QString(const StatusItem&)>& figure)
{
    QStringList texts;
    for (const StatusItem& item : items)
        texts << (item.label.isEmpty() ? figure(item) : item.label + u' ' + figure(item));
    return texts.join(settings.menuBarSeparators() ? QStringLiteral("  |  ") : QStringLiteral("  "));
}

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kPopIsolate = 0x2069;

// The two characters must stay paired: an isolate left open would reach to the end of the
// paragraph and take in the text after it.
QString leftToRightIsolated(const QString& text)
{
    return QChar(kLeftToRightIsolate) + text + QChar(kPopIsolate);
}

bool isRightToLeftLanguage()
{
    return QLocale(rawValue(LanguageState::shared().value())).textDirection() == Qt::RightToLeft;
}

// A figure as the line shows it. A percentage keeps the marks of its format: the letter mark Arabic
// writes after its sign sets the sign left of the digits, as the picture beside the text draws it.
// Other figures read as written, digits first: the mark Arabic writes before a minus would set
// the minus after them.
QString shownFigure(const StatusItem& item)
{
    if (item.percentage)
        return item.value;
    QString figure = item.value;
    // Drops every invisible format character, direction marks and isolates included. It therefore
    // has to run before a caller adds its own isolate or mark, or those would be removed as well.
    figure.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return figure;
}

} // namespace

QString menuBarStatusText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    return joined(statusItems(snapshot, settings), settings, [](const StatusItem& item) { return item.value; });
}

QString menuBarDisplayText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    if (!isRightToLeftLanguage())
        return menuBarStatusText(snapshot, settings);
    const QList<StatusItem> items = statusItems(snapshot, settings);
    // Isolates nest here: one around each figure, then one around the whole line below.
    const QString line = joined(items, settings,
                                [](const StatusItem& item) { return leftToRightIsolated(shownFigure(item)); });
    // An empty list must give an empty string; wrapping it would leave two invisible characters,
    // and a test for empty text would fail.
    return items.isEmpty() ? line : leftToRightIsolated(line);
}

QString menuBarToolTipText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    const QString name = QStringLiteral("Fernsby \u00B7 ");
    if (!isRightToLeftLanguage())
        return name + menuBarStatusText(snapshot, settings);
    constexpr char16_t kLeftToRightMark = 0x200E;
    return name + joined(statusItems(snapshot, settings), settings, [](const StatusItem& item) {
               return shownFigure(item) + QChar(kLeftToRightMark);
           });
}

std::optional<double> menuBarTemperature(const TemperatureSnapshot& snapshot, const SettingsStore& settings)
{
    const QString sensor = settings.menuBarSensorID();
    if (!sensor.isEmpty()) {
        for (const TemperatureReading& reading : snapshot.readings)
            if (reading.id() == sensor)
                return reading.celsius;
        // No fallback to the summary here: it would pass off another reading as that of the chosen
        // sensor.
        return std::nullopt;
    }
    return snapshot.value(settings.temperatureSource());
}
