#pragma once

#include "platform/SystemStats.h"
#include "platform/ThermalZones.h"

#include <QString>

#include <optional>

// What the processor monitor's identity card says of the machine.
struct HardwareIdentity {
    QString processor;   // the marketing name, or "—"
    QString system;      // the distribution's name and the kernel release
    std::optional<qint64> uptimeMinutes;   // whole minutes since boot
    std::optional<platform::ThermalState> thermal;   // nothing when neither zones nor chips tell
};

// Reads the identity from `stats` (the machine's own /proc unless a test passes another) and
// the running system; without `withProcessor` the processor is left empty.
HardwareIdentity readHardwareIdentity(const platform::SystemStats& stats = platform::SystemStats{},
                                      bool withProcessor = true);

// The processor name, "—" when /proc/cpuinfo names none.
QString processorName(const platform::SystemStats& stats);
// Whole minutes since boot, truncated.
std::optional<qint64> uptimeMinutes(const platform::SystemStats& stats);
// "thermal.nominal", "thermal.fair", "thermal.serious" or "thermal.critical" as text, "—" for
// an unknown state.
QString thermalStateText(std::optional<platform::ThermalState> state);
