#include "gallery/SampleServices.h"

#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <memory>
#include <optional>
#include <vector>

namespace gallery {

AppServices& sampleServices(const std::filesystem::path& home, const std::function<void(AppServices::Parts&)>& fill,
                            CleanerService::Facilities facilities)
{
    // Pointers keep each object's address when the vectors grow, so references returned earlier
    // stay valid. The defaults are declared first and so destroyed last, after the containers
    // whose settings were built on them.
    static std::vector<std::unique_ptr<platform::MemoryUserDefaults>> defaults;
    static std::vector<std::unique_ptr<AppServices>> made;
    defaults.push_back(std::make_unique<platform::MemoryUserDefaults>());
    const SafetyGuard safety(home, [] { return std::optional<std::filesystem::path>(); });
    AppServices::Parts parts{
        .safety = safety,
        .settings = std::make_unique<SettingsStore>(*defaults.back()),
        .permissions = nullptr,
        .cleaner = std::make_shared<const CleanerService>(
            safety, [](const platform::PinnedItem&) { return std::optional<platform::RemovalError>(); },
            std::move(facilities)),
        .scanner = nullptr,
        .developer = nullptr,
        .storage = nullptr,
        .processMonitor = nullptr,
        .battery = nullptr,
        .network = nullptr,
        .temperature = nullptr,
        .inventory = nullptr,
        .largeFiles = nullptr,
        .spaceMap = nullptr,
        .browser = nullptr,
        .systemData = nullptr,
        .makeProcessMonitor = {},
        .processTerminator = nullptr,
    };
    // Must run before the move below: from then on the parts belong to the container.
    if (fill)
        fill(parts);
    made.push_back(std::make_unique<AppServices>(std::move(parts)));
    return *made.back();
}

} // namespace gallery
