/*
 * Turns the hwmon tree of sysfs into a flat list of temperature readings. Chip folders are visited
 * in numeric order, each is tied to its device once, and its inputs are then read in numeric order
 * too. Every value is a small text attribute, and a missing one either drops the input or leaves a
 * single field empty, depending on which it is. Nothing is kept between calls except the sysfs
 * root, so each call scans the tree anew.
 */
#include "platform/HwmonSensors.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform {

namespace {

// Entries of `folder` named <prefix><number><suffix>, by number.
std::vector<std::pair<qint64, std::filesystem::path>> numberedEntries(const std::filesystem::path& folder,
                                                                      const QString& prefix, const QString& suffix)
{
    // Both ends are anchored and both affixes escaped: with "temp" and "_input", "temp1_input"
    // gives 1 while "temp1_max" is passed over.
    const QRegularExpression pattern(QStringLiteral("^%1(\\d+)%2$")
                                         .arg(QRegularExpression::escape(prefix), QRegularExpression::escape(suffix)));
    std::vector<std::pair<qint64, std::filesystem::path>> entries;
    std::error_code error;
    // The error_code forms keep a missing folder from throwing: it gives an empty list, and a
    // failure midway keeps the entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const QRegularExpressionMatch match = pattern.match(QString::fromStdString(it->path().filename().string()));
        if (match.hasMatch())
            entries.emplace_back(match.captured(1).toLongLong(), it->path());
    }
    // Sorted by the number, not the text, so hwmon2 comes before hwmon10.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

HwmonDevice hwmonDevice(const std::filesystem::path& sysRoot, const std::filesystem::path& hwmonFolder)
{
    std::error_code error;
    const std::filesystem::path device = hwmonFolder / "device";
    if (!std::filesystem::exists(device, error))
        return {sysfsLocation(sysRoot, hwmonFolder), false};
    HwmonDevice result{sysfsLocation(sysRoot, device), false};
    // The links must be resolved first: the parent folder's name is tested on the real location,
    // not on the hwmon folder that holds "device".
    const std::filesystem::path resolved = std::filesystem::canonical(device, error);
    result.ofBattery = !error && resolved.parent_path().filename() == "power_supply"
                       && readSysfsAttribute(device / "type") == QStringLiteral("Battery");
    return result;
}

HwmonSensorSource::HwmonSensorSource(std::filesystem::path sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::vector<RawTemperature> HwmonSensorSource::temperatures() const
{
    std::vector<RawTemperature> readings;
    for (const auto& [number, folder] : numberedEntries(m_sysRoot / "class" / "hwmon", QStringLiteral("hwmon"), {})) {
        // Older drivers keep their attributes in the device folder rather than the hwmon one.
        std::filesystem::path attributes = folder;
        std::optional<QString> name = readSysfsAttribute(folder / "name");
        if (!name) {
            attributes = folder / "device";
            name = readSysfsAttribute(attributes / "name");
        }
        if (!name || name->isEmpty())
            continue;
        const HwmonDevice device = hwmonDevice(m_sysRoot, folder);
        for (const auto& [index, input] : numberedEntries(attributes, QStringLiteral("temp"), QStringLiteral("_input"))) {
            const QString feature = QStringLiteral("temp%1").arg(index);
            const auto attribute = [&](const char* suffix) {
                return readSysfsAttribute(attributes / (feature + QLatin1String(suffix)).toStdString());
            };
            // A missing fault attribute does not equal "1", so such an input is kept.
            if (attribute("_fault") == QStringLiteral("1"))
                continue;
            bool ok = false;
            const std::optional<QString> text = readSysfsAttribute(input);
            const qint64 millidegrees = text ? text->toLongLong(&ok) : 0;
            // Unreadable or non-numeric text leaves `ok` false, which keeps the fallback 0 from
            // passing as a real reading of zero degrees.
            if (!ok)
                continue;
            const std::optional<QString> label = attribute("_label");
            // Unlike the input itself, a limit that cannot be read costs only its own field; 95000
            // becomes 95.0.
            const auto limit = [&](const char* suffix) -> std::optional<double> {
                bool read = false;
                const std::optional<QString> value = attribute(suffix);
                const qint64 limitMillidegrees = value ? value->toLongLong(&read) : 0;
                return read ? std::optional<double>(double(limitMillidegrees) / 1000.0) : std::nullopt;
            };
            readings.push_back(RawTemperature{
                RawTemperature::Origin::chip,
                *name,
                device.location,
                feature,
                label && !label->isEmpty() ? *label : feature,
                device.ofBattery,
                double(millidegrees) / 1000.0,
                limit("_max"),
                limit("_crit"),
            });
        }
    }
    return readings;
}

} // namespace platform
