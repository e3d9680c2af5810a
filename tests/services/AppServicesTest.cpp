#include "services/AppServices.h"

#include "common/PermissionManager.h"
#include "common/SettingsStore.h"
#include "services/BrowserCleanerService.h"
#include "services/CleanerService.h"
#include "services/StorageAnalyzerService.h"
#include "services/SystemDataAnalyzer.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace appservicestest {
namespace {

TEST(AppServices, TwoThreadsReachingItAtOnceGetTheSameContainerWithMainThreadObjects)
{
    AppServices* seen[2] = {};
    std::thread first([&] { seen[0] = &AppServices::shared(); });
    std::thread second([&] { seen[1] = &AppServices::shared(); });
    first.join();
    second.join();
    ASSERT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &AppServices::shared());
    EXPECT_EQ(seen[0]->settings->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(seen[0]->permissions->thread(), QCoreApplication::instance()->thread());
}

TEST(AppServices, ContainerBuiltOnAWorkerHandsItsSettingsToTheMainThread)
{
    TempDir home;
    std::unique_ptr<AppServices> built;
    std::thread worker([&] { built = std::make_unique<AppServices>(AppServices::standardParts(home.path())); });
    worker.join();
    EXPECT_EQ(built->settings->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(built->permissions->thread(), QCoreApplication::instance()->thread());
}

// The policy compares standardized paths; the services that walk or show the home folder keep
// the form the system reports, so a listing's paths read as the user's own.
TEST(AppServices, SafetyGetsTheStandardizedHomeAndTheServicesTheReportedOne)
{
    TempDir temp;
    temp.makeDir("home");
    const fs::path reported = temp.path().native() + "/home/../home/";
    const AppServices services(AppServices::standardParts(reported));

    EXPECT_EQ(services.safety.home(), temp / "home");
    EXPECT_EQ(services.cleaner->safety().home(), temp / "home");
    const auto* storage = dynamic_cast<const StorageAnalyzerService*>(services.storage.get());
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->home(), reported);
    const auto* browser = dynamic_cast<const BrowserCleanerService*>(services.browser.get());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->home(), reported);
    const auto* systemData = dynamic_cast<const SystemDataAnalyzer*>(services.systemData.get());
    ASSERT_NE(systemData, nullptr);
    EXPECT_EQ(systemData->safety().home(), temp / "home");
    // The probe's folders come from the locations table of that home, which spells them standardized.
    EXPECT_EQ(services.permissions->downloadsFolder(), temp / "home/Downloads");
    ASSERT_TRUE(services.scanner && services.developer && services.processMonitor && services.battery
                && services.network && services.temperature && services.largeFiles);
}

// Owners that keep their own processor baseline get a sampler of their own, never the shared one.
TEST(AppServices, EachOwnProcessMonitorIsANewInstance)
{
    TempDir home;
    const AppServices services(AppServices::standardParts(home.path()));
    const auto first = services.makeProcessMonitor();
    const auto second = services.makeProcessMonitor();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first, services.processMonitor);
}

} // namespace
} // namespace appservicestest
