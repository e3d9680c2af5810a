#pragma once

#include "common/SafetyGuard.h"

#include <memory>

class DeveloperCleaning;
class LargeFileScanning;
class Scanning;
class SettingsStore;
class StorageAnalyzing;

// The process-wide service container: built once on first use and kept for the life of the
// process. Screens and view models take their shared services from here; services themselves
// never reach it (their tests build them directly).
class AppServices {
public:
    // The one container. Call it first on the main thread: the settings store created here is a
    // main-thread object.
    static AppServices& shared();

    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The settings store over the user's standard preferences. Main thread only.
    const std::unique_ptr<SettingsStore> settings;
    // The removal safety policy for the standardized home folder.
    const SafetyGuard safety;

    // Created in this order, each once.
    const std::shared_ptr<Scanning> scanService;
    const std::shared_ptr<DeveloperCleaning> developerCleanerService;
    const std::shared_ptr<StorageAnalyzing> storageAnalyzerService;
    const std::shared_ptr<LargeFileScanning> largeFileService;

private:
    AppServices();
    ~AppServices();
};
