#pragma once

#include "platform/SensorSource.h"

#include <memory>

namespace platform {

// The sensor chips as libsensors sees them, with the labels, corrections and ignored inputs of
// its configuration files. The library keeps process-wide state and is not thread-safe, so reads
// take turns behind one lock; the library is started afresh every half minute so chips that
// appeared since (a docked graphics card, say) are found. When the library cannot start (a broken
// configuration file), the read comes from `fallback` instead.
class LibSensorsSource final : public SensorSource {
public:
    explicit LibSensorsSource(std::shared_ptr<const SensorSource> fallback);
    std::vector<RawTemperature> temperatures() const override;

private:
    std::shared_ptr<const SensorSource> m_fallback;
};

} // namespace platform
