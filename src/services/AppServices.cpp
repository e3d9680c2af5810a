#include "services/AppServices.h"

#include "common/SettingsStore.h"
#include "platform/HomeFolder.h"
#include "platform/UserDefaults.h"
#include "services/DeveloperCleanerService.h"
#include "services/LargeFileService.h"
#include "services/ScanService.h"
#include "services/StorageAnalyzerService.h"

AppServices& AppServices::shared()
{
    // Never destroyed: scans still running on worker threads at exit may hold its services, and
    // nothing it owns needs tearing down.
    static AppServices* const instance = new AppServices;
    return *instance;
}

AppServices::AppServices()
    : settings(std::make_unique<SettingsStore>(platform::standardUserDefaults())),
      safety(platform::standardizedHomeDirectory()),
      // The scanner reads the threshold through the container's own store, on the thread that
      // starts a scan; its worker never touches the store.
      scanService(std::make_shared<ScanService>(safety, [store = settings.get()] { return store->downloadsThresholdMB(); })),
      developerCleanerService(std::make_shared<DeveloperCleanerService>(platform::homeDirectory(), safety)),
      storageAnalyzerService(std::make_shared<StorageAnalyzerService>(platform::homeDirectory())),
      largeFileService(std::make_shared<LargeFileService>(platform::homeDirectory()))
{
}

AppServices::~AppServices() = default;
