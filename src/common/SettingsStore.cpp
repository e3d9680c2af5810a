/*
 * Loads the application's settings from a user-defaults store into typed fields and writes each
 * later change back. The constructor registers fallback values, then passes every stored value
 * through small readers that turn whatever type is found into a bool, number, text, list or enum,
 * correcting what it can't use. The setters all funnel through assign(), which handles signals and
 * storage in one fixed order. The menu bar list helpers edit a copy of the list and hand it to
 * setMenuBarMetrics(), so they take that same path.
 */
#include "common/SettingsStore.h"
#include "platform/PropertyListValue.h"

#include "platform/UserDefaults.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

namespace key {
// These texts are the storage keys themselves. Changing one makes the value saved under the old
// text unreachable, and the setting then loads as if it had never been set.
const QString appearance = QStringLiteral("appearance");
const QString autoScanOnLaunch = QStringLiteral("autoScanOnLaunch");
const QString removalMode = QStringLiteral("removalMode");
const QString advancedMode = QStringLiteral("advancedMode");
const QString showRiskyItems = QStringLiteral("showRiskyItems");
const QString menuBarMonitor = QStringLiteral("menuBarMonitor");
const QString menuBarMetrics = QStringLiteral("menuBarMetrics");
const QString menuBarDisplayStyle = QStringLiteral("menuBarDisplayStyle");
const QString menuBarRefreshRate = QStringLiteral("menuBarRefreshRate");
const QString menuBarShowIcon = QStringLiteral("menuBarShowIcon");
const QString menuBarMemoryBytes = QStringLiteral("menuBarMemoryBytes");
const QString menuBarDiskPercent = QStringLiteral("menuBarDiskPercent");
const QString menuBarFahrenheit = QStringLiteral("menuBarFahrenheit");
const QString menuBarSeparators = QStringLiteral("menuBarSeparators");
const QString menuBarSensorID = QStringLiteral("menuBarSensorID");
const QString menuBarFontSize = QStringLiteral("menuBarFontSize");
const QString menuBarExpandedDetails = QStringLiteral("menuBarExpandedDetails");
const QString downloadsThresholdMB = QStringLiteral("downloadsThresholdMB");
const QString temperatureSource = QStringLiteral("temperatureSource");
} // namespace key

// Used when the stored list yields no usable metric. The constructor registers the same three as
// texts for a missing list, so the two must be changed together.
const QList<MenuBarMetric> kDefaultMetrics{MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::temperature};

// The readers below follow the usual user-defaults conversions: numbers and number-like texts
// convert, anything else reads as false, 0, or nothing.

bool boolFor(const QVariant& value)
{
    // Any non-zero number is true, so 0.5 reads as true.
    if (platform::isPropertyListNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // Only whole-number text counts here: "1" is true, while "0", "no" and "2.5" are false
        // because a text that doesn't parse gives 0.
        return text.toLongLong() != 0;
    }
    return false;
}

qint64 integerFor(const QVariant& value)
{
    // Fractions are cut toward zero, so 99.9 gives 99 and -1.5 gives -1.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Converting NaN, an infinity or a value beyond the qint64 range to an integer is
        // undefined in C++. The first two become 0 here, and the clamp keeps the rest just inside
        // the limit of about 9.22e18.
        if (!std::isfinite(d))
            return 0;
        return static_cast<qint64>(std::clamp(std::trunc(d), -9.2e18, 9.2e18));
    }
    if (platform::isPropertyListNumber(value))
        return value.toLongLong();
    // Text must be a whole number: "250" gives 250, but "99.9" fails to parse and gives 0, which
    // the constructor then raises to the lowest threshold of 10.
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toLongLong();
    return 0;
}

double doubleFor(const QVariant& value)
{
    if (platform::isPropertyListNumber(value))
        return value.toDouble();
    // Text that doesn't parse gives 0, which is no accepted font size, so the constructor replaces
    // it with 12.
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    return 0;
}

std::optional<QString> stringFor(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // A bool is left out so that it counts as no text, and the caller's fallback applies instead
    // of a word such as "true".
    if (platform::isPropertyListNumber(value) && value.typeId() != QMetaType::Bool)
        return value.toString();
    return std::nullopt;
}

std::optional<QStringList> stringArrayFor(const QVariant& value)
{
    // Accepts a ready list of texts, the type the constructor registers, or a generic list whose
    // items are all texts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& item : value.toList()) {
        // One item of another type rejects the whole list rather than being dropped, and
        // metricsFrom() then returns the defaults. An empty list passes and ends in the same
        // defaults there.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

// Unknown and repeated names are skipped; at most four are kept; none at all means the defaults.
QList<MenuBarMetric> metricsFrom(const std::optional<QStringList>& stored)
{
    QList<MenuBarMetric> metrics;
    if (stored) {
        for (const QString& text : *stored) {
            const std::optional<MenuBarMetric> metric = menuBarMetricFromRawValue(text);
            // The first occurrence keeps its place: cpu, memory, cpu, temperature loads as cpu,
            // memory, temperature.
            if (!metric || metrics.contains(*metric))
                continue;
            metrics.append(*metric);
            if (metrics.size() == SettingsStore::kMaxMenuBarMetrics)
                break;
        }
    }
    return metrics.isEmpty() ? kDefaultMetrics : metrics;
}

// The counterpart of metricsFrom() for saving. Order is kept because it is the order the user
// arranged with moveMenuBarMetric().
QStringList rawValues(const QList<MenuBarMetric>& metrics)
{
    QStringList texts;
    texts.reserve(metrics.size());
    for (MenuBarMetric metric : metrics)
        texts.append(rawValue(metric));
    return texts;
}

// The fallback covers both a missing text and a text that fromRaw doesn't know, so a name this
// build can't read never stops loading.
template <typename Enum>
Enum enumFor(const std::optional<QString>& text, std::optional<Enum> (*fromRaw)(const QString&), Enum fallback)
{
    if (!text)
        return fallback;
    return fromRaw(*text).value_or(fallback);
}

} // namespace

SettingsStore::SettingsStore(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // This has to come before the first read below. Settings not listed here rely on what their
    // reader makes of a missing value: false for the plain flags, an empty sensor ID, 12 for the
    // font size and true for the expanded details.
    m_defaults.registerDefaults({
        {key::appearance, QStringLiteral("system")},
        {key::autoScanOnLaunch, false},
        {key::removalMode, QStringLiteral("trash")},
        {key::advancedMode, false},
        {key::showRiskyItems, false},
        {key::menuBarMonitor, false},
        {key::menuBarMetrics, QStringList{QStringLiteral("cpu"), QStringLiteral("memory"), QStringLiteral("temperature")}},
        {key::menuBarDisplayStyle, QStringLiteral("detailed")},
        {key::menuBarRefreshRate, QStringLiteral("balanced")},
        {key::menuBarShowIcon, true},
        {key::downloadsThresholdMB, qint64(100)},
        {key::temperatureSource, QStringLiteral("average")},
    });

    auto value = [this](const QString& name) { return m_defaults.value(name); };

    // Fields are set directly, not through assign(), so loading emits no signals.
    m_appearance = enumFor(stringFor(value(key::appearance)), appearanceModeFromRawValue, AppearanceMode::system);
    m_autoScanOnLaunch = boolFor(value(key::autoScanOnLaunch));
    // Must be loaded before the removal mode, whose check reads this field.
    m_advancedMode = boolFor(value(key::advancedMode));
    // A permanent mode stored while advanced mode was on does not outlive turning it off.
    m_removalMode = stringFor(value(key::removalMode)) == QStringLiteral("permanentDelete") && m_advancedMode
        ? RemovalMode::permanentDelete
        : RemovalMode::trash;
    m_showRiskyItems = boolFor(value(key::showRiskyItems));
    m_menuBarMonitor = boolFor(value(key::menuBarMonitor));
    m_menuBarMetrics = metricsFrom(stringArrayFor(value(key::menuBarMetrics)));
    m_menuBarDisplayStyle = enumFor(stringFor(value(key::menuBarDisplayStyle)), menuBarDisplayStyleFromRawValue,
                                    MenuBarDisplayStyle::detailed);
    m_menuBarRefreshRate = enumFor(stringFor(value(key::menuBarRefreshRate)), menuBarRefreshRateFromRawValue,
                                   MenuBarRefreshRate::balanced);
    m_menuBarShowIcon = boolFor(value(key::menuBarShowIcon));
    m_menuBarMemoryBytes = boolFor(value(key::menuBarMemoryBytes));
    m_menuBarDiskPercent = boolFor(value(key::menuBarDiskPercent));
    m_menuBarFahrenheit = boolFor(value(key::menuBarFahrenheit));
    m_menuBarSeparators = boolFor(value(key::menuBarSeparators));
    m_menuBarSensorID = stringFor(value(key::menuBarSensorID)).value_or(QString());
    // Only exactly 11, 12 or 13 is kept; 0, 12.5 or 14 all load as 12.
    const double fontSize = doubleFor(value(key::menuBarFontSize));
    m_menuBarFontSize = fontSize == 11 || fontSize == 12 || fontSize == 13 ? fontSize : 12;
    // Read as an object so that a missing value can be told from false.
    const QVariant expanded = value(key::menuBarExpandedDetails);
    // Unlike boolFor(), only a real bool counts: a number 0 or the text "no" loads as true.
    m_menuBarExpandedDetails = expanded.typeId() == QMetaType::Bool ? expanded.toBool() : true;
    // Out-of-range values move to the nearer limit: 0 loads as 10 and 9000 as 5000.
    m_downloadsThresholdMB = std::clamp<qint64>(integerFor(value(key::downloadsThresholdMB)), 10, 5000);
    m_temperatureSource = enumFor(stringFor(value(key::temperatureSource)), temperatureSourceFromRawValue,
                                  TemperatureSource::average);
}

// There is no check for an equal value, so a handler of a change signal that calls the same setter
// unconditionally would recurse. T is deduced from both the field and the value, so their types
// must match exactly. SignalArgs is separate because some signals take a const reference.
template <typename T, typename... SignalArgs>
void SettingsStore::assign(T& field, T value, const QString& name, const QVariant& stored,
                           void (SettingsStore::*changed)(SignalArgs...))
{
    emit aboutToChange();
    field = std::move(value);
    m_defaults.setValue(name, stored);
    // The field is passed because value has been moved from by now.
    emit(this->*changed)(field);
}

void SettingsStore::setAppearance(AppearanceMode value)
{
    // Enums are saved as their raw text, which is the form the constructor's enumFor() reads back.
    assign(m_appearance, value, key::appearance, rawValue(value), &SettingsStore::appearanceChanged);
}

void SettingsStore::setAutoScanOnLaunch(bool value)
{
    assign(m_autoScanOnLaunch, value, key::autoScanOnLaunch, value, &SettingsStore::autoScanOnLaunchChanged);
}

void SettingsStore::setRemovalMode(RemovalMode value)
{
    // Permanent deletion is accepted and announced even with advanced mode off, but
    // usesPermanentDelete() stays false until that is on.
    assign(m_removalMode, value, key::removalMode, rawValue(value), &SettingsStore::removalModeChanged);
}

void SettingsStore::setAdvancedMode(bool value)
{
    assign(m_advancedMode, value, key::advancedMode, value, &SettingsStore::advancedModeChanged);
}

void SettingsStore::setShowRiskyItems(bool value)
{
    assign(m_showRiskyItems, value, key::showRiskyItems, value, &SettingsStore::showRiskyItemsChanged);
}

void SettingsStore::setMenuBarMonitor(bool value)
{
    assign(m_menuBarMonitor, value, key::menuBarMonitor, value, &SettingsStore::menuBarMonitorChanged);
}

void SettingsStore::setMenuBarMetrics(const QList<MenuBarMetric>& value)
{
    // A list longer than four is stored and used as given until the next load, which keeps the
    // first four distinct metrics.
    assign(m_menuBarMetrics, value, key::menuBarMetrics, rawValues(value), &SettingsStore::menuBarMetricsChanged);
}

void SettingsStore::setMenuBarDisplayStyle(MenuBarDisplayStyle value)
{
    assign(m_menuBarDisplayStyle, value, key::menuBarDisplayStyle, rawValue(value),
           &SettingsStore::menuBarDisplayStyleChanged);
}

void SettingsStore::setMenuBarRefreshRate(MenuBarRefreshRate value)
{
    assign(m_menuBarRefreshRate, value, key::menuBarRefreshRate, rawValue(value),
           &SettingsStore::menuBarRefreshRateChanged);
}

void SettingsStore::setMenuBarShowIcon(bool value)
{
    assign(m_menuBarShowIcon, value, key::menuBarShowIcon, value, &SettingsStore::menuBarShowIconChanged);
}

void SettingsStore::setMenuBarMemoryBytes(bool value)
{
    assign(m_menuBarMemoryBytes, value, key::menuBarMemoryBytes, value, &SettingsStore::menuBarMemoryBytesChanged);
}

void SettingsStore::setMenuBarDiskPercent(bool value)
{
    assign(m_menuBarDiskPercent, value, key::menuBarDiskPercent, value, &SettingsStore::menuBarDiskPercentChanged);
}

void SettingsStore::setMenuBarFahrenheit(bool value)
{
    assign(m_menuBarFahrenheit, value, key::menuBarFahrenheit, value, &SettingsStore::menuBarFahrenheitChanged);
}

void SettingsStore::setMenuBarSeparators(bool value)
{
    assign(m_menuBarSeparators, value, key::menuBarSeparators, value, &SettingsStore::menuBarSeparatorsChanged);
}

void SettingsStore::setMenuBarSensorID(const QString& value)
{
    assign(m_menuBarSensorID, value, key::menuBarSensorID, value, &SettingsStore::menuBarSensorIDChanged);
}

void SettingsStore::setMenuBarFontSize(double value)
{
    // A size such as 14 applies for this session and is stored, but loads as 12 next time.
    assign(m_menuBarFontSize, value, key::menuBarFontSize, value, &SettingsStore::menuBarFontSizeChanged);
}

void SettingsStore::setMenuBarExpandedDetails(bool value)
{
    // Saved as a bool, the one type the constructor accepts for this setting.
    assign(m_menuBarExpandedDetails, value, key::menuBarExpandedDetails, value,
           &SettingsStore::menuBarExpandedDetailsChanged);
}

void SettingsStore::setDownloadsThresholdMB(qint64 value)
{
    // A value of 5 is used and stored as it is; the next load raises it to 10.
    assign(m_downloadsThresholdMB, value, key::downloadsThresholdMB, value,
           &SettingsStore::downloadsThresholdMBChanged);
}

void SettingsStore::setTemperatureSource(TemperatureSource value)
{
    assign(m_temperatureSource, value, key::temperatureSource, rawValue(value),
           &SettingsStore::temperatureSourceChanged);
}

bool SettingsStore::usesPermanentDelete() const
{
    // Both parts are needed, since the mode field can still say permanentDelete after advanced
    // mode is turned off. Turning it on again in the same session brings permanent deletion back
    // without a new choice.
    return m_removalMode == RemovalMode::permanentDelete && m_advancedMode;
}

void SettingsStore::moveMenuBarMetric(MenuBarMetric metric, int offset)
{
    const qsizetype position = m_menuBarMetrics.indexOf(metric);
    if (position < 0)
        return;
    // The two entries trade places and nothing between them shifts: with cpu, memory, temperature,
    // moving cpu by 2 gives temperature, memory, cpu.
    const qsizetype target = position + offset;
    if (target < 0 || target >= m_menuBarMetrics.size())
        return;
    // Working on a copy leaves the field untouched until assign() has emitted aboutToChange(), so
    // its listeners still see the old order.
    QList<MenuBarMetric> metrics = m_menuBarMetrics;
    metrics.swapItemsAt(position, target);
    setMenuBarMetrics(metrics);
}

void SettingsStore::setMenuBarMetricEnabled(MenuBarMetric metric, bool enabled)
{
    QList<MenuBarMetric> metrics = m_menuBarMetrics;
    if (enabled) {
        // Refusals return before the setter, so they neither write nor signal.
        if (metrics.contains(metric) || metrics.size() >= kMaxMenuBarMetrics)
            return;
        metrics.append(metric);
    } else {
        // Disabling a metric that isn't shown gets past this check when two or more are listed,
        // and the unchanged list is then saved and announced again.
        if (metrics.size() < 2)
            return;
        metrics.removeAll(metric);
        // An assigned list may repeat a metric; removing it must still leave one shown.
        if (metrics.isEmpty())
            return;
    }
    setMenuBarMetrics(metrics);
}

QList<MenuBarMetric> SettingsStore::availableMenuBarMetrics() const
{
    // Metrics are listed here even when four are already shown, though setMenuBarMetricEnabled()
    // then refuses to add them.
    QList<MenuBarMetric> available;
    for (MenuBarMetric metric : allMenuBarMetrics())
        if (!m_menuBarMetrics.contains(metric))
            available.append(metric);
    return available;
}
