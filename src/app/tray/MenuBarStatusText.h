#pragma once

#include "app/tray/MenuBarMonitorSnapshot.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/MenuBarMetric.h"

#include <QString>

#include <optional>

class SettingsStore;

// The texts of the menu-bar monitor, shared by the tray icon, its panel and the preferences'
// preview. Pure: they read the store's current values and the snapshot. Main thread.

// The value text of one metric; "—" while the metric has not been read.
QString menuBarMetricValue(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

// The number behind a value shown as an amount, unrounded: bytes (used memory when it shows as
// bytes, free space when it does), bytes a second, or watts (the battery's negative while it
// discharges). None for a share or a temperature, and while the metric has no reading.
std::optional<double> menuBarMetricAmount(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot,
                                          const SettingsStore& settings);

// The fixed label of a metric in a style ("CPU", "C", …); empty for values only, except the
// network arrows, which every style keeps.
QString menuBarMetricLabel(MenuBarMetric metric, MenuBarDisplayStyle style, bool diskPercent);

// Every listed metric as label, space and value, joined by two spaces (or "  |  " with
// separators on); empty for an empty list.
QString menuBarStatusText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

// The status text as the tray and the preview show it. In a right-to-left language the line
// sits in right-to-left text, where its Latin labels and its figures would be reordered: the
// line and each figure with its unit are left-to-right isolates, so it reads as written, a
// percentage with its sign where the language's percent format shows it (left in Arabic). In a
// left-to-right language it is the status text itself.
QString menuBarDisplayText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

// The status item's tool tip: the product's name, a middle dot and the status text. Hosts draw it
// with toolkits of their own, and not all of them honour isolates (one drew an Arabic percent sign
// on both sides of its figure): in a right-to-left language each figure with its unit is followed
// by a left-to-right mark instead, which every bidirectional algorithm reads alike, and the line
// opens with the name, so it is a left-to-right line wherever it is drawn; a percentage keeps
// its sign where the language's percent format shows it.
QString menuBarToolTipText(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

// The temperature the monitor shows: the chosen sensor's reading when a sensor is chosen (absent
// when it is no longer reported), else the summary the temperature source names.
std::optional<double> menuBarTemperature(const TemperatureSnapshot& snapshot, const SettingsStore& settings);
