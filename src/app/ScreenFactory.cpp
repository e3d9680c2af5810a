/*
 * Turns a destination into a newly built screen wired to the shared services in the context. Where
 * a view model is created here, it is moved into its view at once, so nothing is kept between
 * calls and a second visit starts with a new one. The dashboard closes the loop: its callback sets
 * the navigation's selection, which makes the window call this factory again for the chosen
 * destination.
 */
#include "app/ScreenFactory.h"
#include "app/NavigationModel.h"

#include "app/SettingsView.h"
#include "platform/HomeFolder.h"
#include "screens/applications/ApplicationsView.h"
#include "screens/browser/BrowserView.h"
#include "screens/developer/DeveloperCleanerView.h"
#include "screens/duplicates/DuplicatesView.h"
#include "screens/largefiles/LargeFilesView.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/monitors/CPUMonitorView.h"
#include "screens/monitors/HardwareMonitorView.h"
#include "screens/monitors/MemoryMonitorView.h"
#include "screens/protection/ProtectionView.h"
#include "screens/smartscan/SmartScanView.h"
#include "screens/spacemap/SpaceMapView.h"
#include "screens/storage/StorageCleanerView.h"
#include "screens/startup/SpeedView.h"
#include "services/AppServices.h"
#include "ui/RevealService.h"

#include <QWidget>

// The screen comes back without a parent and belongs to the caller; the window releases it from
// the unique_ptr and gives it to the detail column.
std::unique_ptr<QWidget> makeScreen(NavItem item, const ScreenContext& context)
{
    // One case per destination. The three hardware destinations stay separate cases: moving
    // between them builds a new screen.
    switch (item) {
    case NavItem::memory:
        return std::make_unique<MemoryMonitorView>(context.services, context.automaticallyRefresh);
    case NavItem::cpu:
        return std::make_unique<CPUMonitorView>(context.services, context.automaticallyRefresh);
    case NavItem::smartScan:
        return std::make_unique<SmartScanView>(std::make_unique<SmartScanViewModel>(&context.services));
    case NavItem::developer:
        return std::make_unique<DeveloperCleanerView>(std::make_unique<DeveloperCleanerViewModel>(&context.services));
    case NavItem::largeFiles:
        return std::make_unique<LargeFilesView>(std::make_unique<LargeFilesViewModel>(&context.services),
                                                &RevealService::desktop());
    // The permission probe is dereferenced here and for the settings, so the container must hold
    // one before either screen is opened.
    case NavItem::storage:
        return std::make_unique<StorageCleanerView>(std::make_unique<StorageCleanerViewModel>(&context.services),
                                                    *context.services.permissions);
    // Temperature, battery and network share one view class and differ only in the metric passed.
    case NavItem::temperature:
        return std::make_unique<HardwareMonitorView>(DashboardMetric::temperature, context.services,
                                                     context.automaticallyRefresh);
    case NavItem::battery:
        return std::make_unique<HardwareMonitorView>(DashboardMetric::battery, context.services,
                                                     context.automaticallyRefresh);
    case NavItem::network:
        return std::make_unique<HardwareMonitorView>(DashboardMetric::network, context.services,
                                                     context.automaticallyRefresh);
    case NavItem::dashboard:
        // The capture binds to the navigation model itself, not to `context`, so the callback does
        // not depend on the context object outliving this call; the model must outlive the
        // dashboard. Choosing another destination replaces the dashboard while its callback is
        // still running, which works because the window deletes the old screen later.
        return std::make_unique<DashboardView>(
            context.services, [&navigation = context.navigation](NavItem item) { navigation.setSelection(item); },
            context.automaticallyRefresh);
    // The home folder is looked up on each build, here and for the space map.
    case NavItem::duplicates:
        return std::make_unique<DuplicatesView>(
            std::make_unique<DuplicatesViewModel>(&context.services, platform::homeDirectory()));
    case NavItem::applications:
        return std::make_unique<ApplicationsView>(std::make_unique<ApplicationsViewModel>(&context.services));
    case NavItem::browser:
        return std::make_unique<BrowserView>(std::make_unique<BrowserViewModel>(&context.services));
    case NavItem::spaceMap:
        return std::make_unique<SpaceMapView>(context.services.spaceMap, platform::homeDirectory(),
                                              RevealService::desktop());
    case NavItem::speed:
        return std::make_unique<SpeedView>(StartupItems::Sources::forThisMachine());
    case NavItem::protection:
        return std::make_unique<ProtectionView>();
    // The tray pointer may be null and is passed on as it is. When the localization manager
    // reports a new language, the window builds this screen again even while it is shown.
    case NavItem::settings:
        return std::make_unique<SettingsView>(*context.services.settings, *context.services.permissions,
                                              context.localization, context.tray);
    }
    // Only a value outside the enumeration gets here.
    return makeScreen(NavItem::dashboard, context);
}
