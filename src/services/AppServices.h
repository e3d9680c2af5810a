#pragma once

#include "common/PermissionManager.h"
#include "common/SafetyGuard.h"
#include "common/SettingsStore.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace platform {
class ProcessTerminating;
class UserDefaults;
} // namespace platform

class AppInventory;
class BatteryMonitoring;
class BrowserCleaning;
class CleanerService;
class DeveloperCleaning;
class LargeFileScanning;
class NetworkMonitoring;
class ProcessMonitoring;
class Scanning;
class SpaceMapping;
class StorageAnalyzing;
class SystemDataAnalyzing;
class TemperatureMonitoring;

// The process-wide service container: every long-lived service, built once and kept for the
// life of the process. Screens, view models and the shell take their services from here;
// services themselves never reach it (their tests build them directly).
//
// The samplers and scanners are held through their interfaces, so a test builds a container
// around fakes (AppServices(Parts)) and hands it to the view model it drives. A new service is
// one more field in Parts and here, and one more step in standardParts().
class AppServices {
public:
    // Makes a new, independent processor and memory sampler, for owners that keep their own
    // baseline (the sidebar's status strip, the menu-bar monitor).
    using ProcessMonitorFactory = std::function<std::shared_ptr<ProcessMonitoring>()>;

    // Everything the container holds, in the order the standard container builds it.
    struct Parts {
        SafetyGuard safety;
        std::unique_ptr<SettingsStore> settings;
        std::unique_ptr<PermissionManager> permissions;
        std::shared_ptr<const CleanerService> cleaner;
        std::shared_ptr<Scanning> scanner;
        std::shared_ptr<DeveloperCleaning> developer;
        std::shared_ptr<StorageAnalyzing> storage;
        std::shared_ptr<ProcessMonitoring> processMonitor;
        std::shared_ptr<BatteryMonitoring> battery;
        std::shared_ptr<NetworkMonitoring> network;
        std::shared_ptr<TemperatureMonitoring> temperature;
        std::shared_ptr<AppInventory> inventory;
        std::shared_ptr<LargeFileScanning> largeFiles;
        std::shared_ptr<SpaceMapping> spaceMap;
        std::shared_ptr<BrowserCleaning> browser;
        std::shared_ptr<SystemDataAnalyzing> systemData;
        ProcessMonitorFactory makeProcessMonitor;
        std::shared_ptr<platform::ProcessTerminating> processTerminator;
    };

    // The one container of the application, built on first use. Safe to reach first from any
    // thread (exactly one caller builds it), though main() builds it before anything else runs;
    // its settings store and permission probe always belong to the application's main thread.
    static AppServices& shared();

    // The real services for a user whose home folder the system reports as `home`, with the
    // settings over `defaults` (the user's standard preferences unless a test passes others).
    // The safety policy gets the standardized home; services that show or walk the home folder
    // get it as reported. Nothing is started: no timer, scan or sample begins here.
    static Parts standardParts(const std::filesystem::path& home);
    static Parts standardParts(const std::filesystem::path& home, platform::UserDefaults& defaults);

    // A container of the given parts; tests build one around fakes.
    explicit AppServices(Parts parts);
    ~AppServices();

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The removal safety policy for the standardized home folder.
    const SafetyGuard safety;
    // The settings store over the user's standard preferences. Main thread only.
    const std::unique_ptr<SettingsStore> settings;
    // The folder-permission probe. Main thread only.
    const std::unique_ptr<PermissionManager> permissions;
    // The removal engine; its batches run on the one removal queue.
    const std::shared_ptr<const CleanerService> cleaner;
    const std::shared_ptr<Scanning> scanner;
    const std::shared_ptr<DeveloperCleaning> developer;
    const std::shared_ptr<StorageAnalyzing> storage;
    // The container's own samplers. Owners that need their own baseline (the sidebar, the
    // menu-bar monitor) make their own instances instead.
    const std::shared_ptr<ProcessMonitoring> processMonitor;
    const std::shared_ptr<BatteryMonitoring> battery;
    const std::shared_ptr<NetworkMonitoring> network;
    const std::shared_ptr<TemperatureMonitoring> temperature;
    const std::shared_ptr<AppInventory> inventory;
    const std::shared_ptr<LargeFileScanning> largeFiles;
    const std::shared_ptr<SpaceMapping> spaceMap;
    // The browser-data service, on the home folder as reported.
    const std::shared_ptr<BrowserCleaning> browser;
    // The system-data analysis under a policy for the standardized home folder. It holds
    // nothing but that policy, so the one instance serves every section that analyses.
    const std::shared_ptr<SystemDataAnalyzing> systemData;
    const ProcessMonitorFactory makeProcessMonitor;
    // Ends the processes the user confirmed in the process monitors (SIGTERM only).
    const std::shared_ptr<platform::ProcessTerminating> processTerminator;
};
