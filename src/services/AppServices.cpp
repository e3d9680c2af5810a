/*
 * Wires the concrete services for one home folder and gives them to a container that keeps them.
 * Control runs from shared() through standardParts(), which builds the services as locals and
 * moves them into Parts, to the constructor, which moves each part into its own field. Order
 * matters in two places: the safety policy and the settings store exist before the services that
 * take them, and the two thread-bound objects are handed to the application's thread only once the
 * fields own them.
 */
#include "services/AppServices.h"

#include "common/PermissionManager.h"
#include "common/SettingsStore.h"
#include "platform/DesktopLocations.h"
#include "platform/DiskVolume.h"
#include "platform/HomeFolder.h"
#include "platform/ProcessTerminating.h"
#include "platform/UserDefaults.h"
#include "services/AppInventoryService.h"
#include "services/BatteryService.h"
#include "services/BrowserCleanerService.h"
#include "services/CleanerService.h"
#include "services/DeveloperCleanerService.h"
#include "services/LargeFileService.h"
#include "services/NetworkService.h"
#include "services/ProcessMonitorService.h"
#include "services/ScanService.h"
#include "services/SpaceMapService.h"
#include "services/StorageAnalyzerService.h"
#include "services/SystemDataAnalyzer.h"
#include "services/TemperatureService.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>

namespace {

// The store and the probe are main-thread objects; a container first reached from a worker
// hands them over to the application's thread before anyone else can see them.
void adoptIntoMainThread(QObject* object)
{
    // Without an application object there is no main thread to name, so the object stays where it
    // was made. Qt lets moveToThread() push an object only out of the thread it currently lives
    // in; that holds for shared(), where one thread both builds the parts and adopts them.
    if (const QCoreApplication* app = QCoreApplication::instance(); app && object->thread() != app->thread())
        object->moveToThread(app->thread());
}

} // namespace

AppServices& AppServices::shared()
{
    // Never destroyed: scans still running on worker threads at exit may hold its services, and
    // nothing it owns needs tearing down. The static's initialisation is the one-time build.
    static AppServices* const instance = new AppServices(standardParts(platform::homeDirectory()));
    // Other threads that arrive during the first call wait for the static's initialisation, so
    // none gets the reference before the constructor has finished moving the store and the probe.
    return *instance;
}

AppServices::Parts AppServices::standardParts(const std::filesystem::path& home)
{
    // Only the preferences are chosen here; the wiring stays in the other overload, so both ways
    // in build the same set of services.
    return standardParts(home, platform::standardUserDefaults());
}

AppServices::Parts AppServices::standardParts(const std::filesystem::path& home, platform::UserDefaults& defaults)
{
    // Made first because the cleaner, scanner, developer, inventory and system-data services below
    // are built from it. It may be moved into Parts only after the last of them exists.
    SafetyGuard safety(platform::standardized(home));
    // The callback below keeps a raw pointer to this object. Moving the unique_ptr into Parts and
    // on into the container changes the owner, not the address, so the pointer stays valid as long
    // as the store lives; the callback must not run after that.
    auto settings = std::make_unique<SettingsStore>(defaults);
    // The scanner reads the threshold through the container's own store, on the thread that
    // starts a scan; its worker never touches the store.
    ScanService::ThresholdProvider threshold = [store = settings.get()] { return store->downloadsThresholdMB(); };
    auto permissions = std::make_unique<PermissionManager>(home, &PermissionManager::listFolder);
    auto cleaner = std::make_shared<const CleanerService>(safety, &CleanerService::defaultMoveToTrash);
    auto scanner = std::make_shared<ScanService>(safety, std::move(threshold));
    auto developer = std::make_shared<DeveloperCleanerService>(home, safety);
    auto storage = std::make_shared<StorageAnalyzerService>(home);
    auto processMonitor = std::make_shared<ProcessMonitorService>();
    auto battery = std::make_shared<BatteryService>();
    auto network = std::make_shared<NetworkService>();
    auto temperature = std::make_shared<TemperatureService>();
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome(home);
    // getenv() gives null for an unset variable, which is passed on as nullopt. A variable set to
    // nothing arrives as an empty string instead, so standard() can tell the two cases apart.
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    auto inventory = std::make_shared<AppInventoryService>(
        AppInventorySources::standard(locations, dataDirs ? std::optional<std::string>(dataDirs) : std::nullopt), safety);
    auto largeFiles = std::make_shared<LargeFileService>(home);
    auto spaceMap = std::make_shared<SpaceMapService>(SpaceMapService::reclaimableFolders(locations),
                                                      std::make_shared<platform::SystemDiskVolumes>());
    auto browser = std::make_shared<BrowserCleanerService>(home);
    auto systemData = std::make_shared<SystemDataAnalyzer>(safety);
    // Designated initialisers must follow the order in which Parts declares its fields, so a new
    // field goes to the same position in both. The moves also turn pointers to concrete services
    // into pointers to their interfaces.
    return Parts{
        .safety = std::move(safety),
        .settings = std::move(settings),
        .permissions = std::move(permissions),
        .cleaner = std::move(cleaner),
        .scanner = std::move(scanner),
        .developer = std::move(developer),
        .storage = std::move(storage),
        .processMonitor = std::move(processMonitor),
        .battery = std::move(battery),
        .network = std::move(network),
        .temperature = std::move(temperature),
        .inventory = std::move(inventory),
        .largeFiles = std::move(largeFiles),
        .spaceMap = std::move(spaceMap),
        .browser = std::move(browser),
        .systemData = std::move(systemData),
        .makeProcessMonitor = [] { return std::make_shared<ProcessMonitorService>(); },
        .processTerminator = std::make_shared<platform::SystemProcessTerminator>(),
    };
}

// The fields are const and have to be filled in this list. Each one reads only its own part, so no
// initialiser depends on another having run.
AppServices::AppServices(Parts parts)
    : safety(std::move(parts.safety)),
      settings(std::move(parts.settings)),
      permissions(std::move(parts.permissions)),
      cleaner(std::move(parts.cleaner)),
      scanner(std::move(parts.scanner)),
      developer(std::move(parts.developer)),
      storage(std::move(parts.storage)),
      processMonitor(std::move(parts.processMonitor)),
      battery(std::move(parts.battery)),
      network(std::move(parts.network)),
      temperature(std::move(parts.temperature)),
      inventory(std::move(parts.inventory)),
      largeFiles(std::move(parts.largeFiles)),
      spaceMap(std::move(parts.spaceMap)),
      browser(std::move(parts.browser)),
      systemData(std::move(parts.systemData)),
      makeProcessMonitor(std::move(parts.makeProcessMonitor)),
      processTerminator(std::move(parts.processTerminator))
{
    // Either pointer may be null when a container is built from partial parts. The fields are used
    // because the pointers in the parts are empty after the moves above.
    if (settings)
        adoptIntoMainThread(settings.get());
    if (permissions)
        adoptIntoMainThread(permissions.get());
}

// Fields are destroyed in reverse order of declaration, so the container releases its scanner
// before the settings store that the scanner's threshold callback points at.
AppServices::~AppServices() = default;
