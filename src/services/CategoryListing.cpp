#include "services/CategoryFolder.h"

#include "platform/DesktopLocations.h"

std::optional<std::filesystem::path> categoryFolder(CleanCategoryID category, const platform::DesktopLocations& locations)
{
    switch (category) {
    case CleanCategoryID::userCache:
        return locations.cacheHome();
    case CleanCategoryID::userLogs:
        return locations.userLogs();
    case CleanCategoryID::trash:
        return locations.trashFiles();
    case CleanCategoryID::downloadsLargeFiles:
        return locations.downloads();
    case CleanCategoryID::swiftPMCache:
        return locations.swiftPMCache();
    case CleanCategoryID::homebrewCache:
        return locations.homebrewCache();
    case CleanCategoryID::gradleCache:
        return locations.gradleCaches();
    case CleanCategoryID::xcodeDerivedData:
    case CleanCategoryID::xcodeArchives:
    case CleanCategoryID::simulatorCache:
    case CleanCategoryID::dockerData:
    case CleanCategoryID::application:
    case CleanCategoryID::largeFile:
    case CleanCategoryID::systemLogs:
    case CleanCategoryID::browserCache:
    case CleanCategoryID::mailCache:
    case CleanCategoryID::iosBackups:
    case CleanCategoryID::updateLeftovers:
        return std::nullopt;
    }
    return std::nullopt;
}
