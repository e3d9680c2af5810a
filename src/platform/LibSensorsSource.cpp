#include "platform/LibSensorsSource.h"

#include "platform/HwmonSensors.h"

#include <sensors/error.h>
#include <sensors/sensors.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex& libraryLock()
{
    static std::mutex lock;
    return lock;
}

// Starting the library reads and parses every configuration file, which costs far more than
// the readings themselves; a monitor reads every second or two. Started, it reads the chips'
// values live, so it is started afresh only this often, to find chips that came since.
constexpr std::chrono::seconds restartAfter{30};

// When the library was last started; none while it is not. Behind libraryLock.
std::optional<std::chrono::steady_clock::time_point>& startedAt()
{
    static std::optional<std::chrono::steady_clock::time_point> started;
    return started;
}

// A broken configuration file sends the read to the fallback; it is not worth a line on stderr.
void ignoreParseError(const char*, int) {}
void ignoreParseErrorInFile(const char*, const char*, int) {}

QString labelOf(const sensors_chip_name* chip, const sensors_feature* feature)
{
    char* label = sensors_get_label(chip, feature);
    QString text = label ? QString::fromUtf8(label).trimmed() : QString();
    std::free(label);
    return text.isEmpty() ? QString::fromUtf8(feature->name) : text;
}

} // namespace

LibSensorsSource::LibSensorsSource(std::shared_ptr<const SensorSource> fallback)
    : m_fallback(std::move(fallback))
{
}

std::vector<RawTemperature> LibSensorsSource::temperatures() const
{
    std::unique_lock lock(libraryLock());
    const auto now = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point>& started = startedAt();
    if (!started || now - *started >= restartAfter) {
        if (started)
            sensors_cleanup();
        started.reset();
        sensors_parse_error = ignoreParseError;
        sensors_parse_error_wfn = ignoreParseErrorInFile;
        if (sensors_init(nullptr) != 0) {
            sensors_cleanup();
            lock.unlock();
            return m_fallback ? m_fallback->temperatures() : std::vector<RawTemperature>{};
        }
        started = now;
    }

    const std::filesystem::path sys = "/sys";
    std::vector<RawTemperature> readings;
    int chipIndex = 0;
    while (const sensors_chip_name* chip = sensors_get_detected_chips(nullptr, &chipIndex)) {
        if (!chip->prefix)
            continue;
        // The library names either the hwmon folder or, for older drivers, its device folder.
        std::filesystem::path hwmonFolder = chip->path ? std::filesystem::path(chip->path) : std::filesystem::path();
        if (hwmonFolder.filename() == "device")
            hwmonFolder = hwmonFolder.parent_path();
        const HwmonDevice device = hwmonFolder.empty() ? HwmonDevice{} : hwmonDevice(sys, hwmonFolder);

        int featureIndex = 0;
        while (const sensors_feature* feature = sensors_get_features(chip, &featureIndex)) {
            if (feature->type != SENSORS_FEATURE_TEMP || !feature->name)
                continue;
            const sensors_subfeature* input = sensors_get_subfeature(chip, feature, SENSORS_SUBFEATURE_TEMP_INPUT);
            if (!input)
                continue;
            double value = 0;
            if (const sensors_subfeature* fault = sensors_get_subfeature(chip, feature, SENSORS_SUBFEATURE_TEMP_FAULT))
                if (sensors_get_value(chip, fault->number, &value) == 0 && value != 0)
                    continue;
            if (sensors_get_value(chip, input->number, &value) != 0 || !std::isfinite(value))
                continue;
            // The limits as the configuration files correct them, like the reading itself.
            const auto limit = [&](sensors_subfeature_type type) -> std::optional<double> {
                const sensors_subfeature* sub = sensors_get_subfeature(chip, feature, type);
                double limitValue = 0;
                if (!sub || sensors_get_value(chip, sub->number, &limitValue) != 0 || !std::isfinite(limitValue))
                    return std::nullopt;
                return limitValue;
            };
            readings.push_back(RawTemperature{
                RawTemperature::Origin::chip,
                QString::fromUtf8(chip->prefix),
                device.location,
                QString::fromUtf8(feature->name),
                labelOf(chip, feature),
                device.ofBattery,
                value,
                limit(SENSORS_SUBFEATURE_TEMP_MAX),
                limit(SENSORS_SUBFEATURE_TEMP_CRIT),
            });
        }
    }
    return readings;
}

} // namespace platform
