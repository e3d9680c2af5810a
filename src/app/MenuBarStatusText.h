#pragma once

#include "app/MenuBarMonitorSnapshot.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/MenuBarMetric.h"

#include <QString>

#include <optional>

class SettingsStore;

// The texts of the menu-bar monitor, shared by the tray icon, its panel and the preferences'
// preview. Pure: they read the store's current values and the snapshot. Main thread.

// The value text of one metric; "—" while the metric has not been read.
QString menuBarMetricValue(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

// The fixed label of a metric in a style ("CPU", "C", …); empty for values only, except the
// network arrows, which every style keeps.
QString menuBarMetricLabel(MenuBarMetric metric, MenuBarDisplayStyle style, bool diskPercent);

// Every listed metric as label, space and value, joined by two spaces (or "  |  " with
// separators on); empty for an empty list.
QString menuBarStatusText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

// The status text laid out left to right as the tray shows it, whatever the surrounding
// direction: in Arabic the digits and signs would otherwise be reordered among the Latin labels.
QString menuBarDisplayText(const QString& statusText);

// The temperature the monitor shows: the chosen sensor's reading when a sensor is chosen (absent
// when it is no longer reported), else the summary the temperature source names.
std::optional<double> menuBarTemperature(const TemperatureSnapshot& snapshot, const SettingsStore& settings);
