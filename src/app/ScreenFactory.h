#pragma once

#include "models/NavItem.h"

#include <functional>
#include <memory>

class AppServices;
class LocalizationManager;
class NavigationModel;
class QWidget;
class TrayStatus;

// What every screen is handed: the container (with its settings store and permission probe),
// the window's navigation and the language manager. Screens open another destination by
// setting the navigation's selection.
struct ScreenContext {
    AppServices& services;
    NavigationModel& navigation;
    LocalizationManager& localization;
    // False stops the live screens (dashboard, processor, memory and hardware monitors) from
    // refreshing on their own; the application always passes true.
    bool automaticallyRefresh = true;
    // Whether the desktop has a tray for the status item, as the application follows it; none
    // where nothing follows it (the settings then say nothing about it).
    const TrayStatus* tray = nullptr;
};

// Builds the screen of one destination, with a view model of its own. The window calls it for
// every navigation and every change of language, and discards the screen it replaces.
using ScreenFactory = std::function<std::unique_ptr<QWidget>(NavItem, const ScreenContext&)>;

// The application's screens, one per destination.
std::unique_ptr<QWidget> makeScreen(NavItem item, const ScreenContext& context);
