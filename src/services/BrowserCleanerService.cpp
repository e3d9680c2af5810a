/*
 * Detects browsers by their profile folders and measures the data they hold on disk. The two
 * asynchronous methods only move the work to the scan pool; the static methods do it from their
 * arguments alone, so they can also be called directly. Detection and measuring are independent:
 * the browsers to measure come from the caller and are not checked against what was detected.
 */
#include "services/BrowserCleanerService.h"

#include "common/BrowserDataCatalog.h"
#include "common/FileScanner.h"
#include "common/WorkPools.h"
#include "platform/DesktopLocations.h"

#include <QtConcurrent/QtConcurrentRun>

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Existence as the catalogue's users mean it: links followed, so a dangling link is absent.
bool existsFollowingLinks(const fs::path& path)
{
    // The error_code form does not throw. A path that cannot be examined, for example below an
    // unreadable folder, gives false and so counts as absent.
    std::error_code error;
    return fs::exists(path, error);
}

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool anyProfileFolder(const std::vector<platform::BrowserFolders>& forms)
{
    // One existing folder is enough, so a browser installed in several forms is still listed once.
    for (const platform::BrowserFolders& form : forms)
        if (isFolder(form.profiles))
            return true;
    return false;
}

} // namespace

BrowserCleanerService::BrowserCleanerService(fs::path home) : m_home(std::move(home)) {}

QFuture<std::vector<BrowserKind>> BrowserCleanerService::installedBrowsers()
{
    // The task captures a copy of the folder instead of this, so it can go on running after the
    // service is destroyed.
    return QtConcurrent::run(WorkPools::scans(), [home = m_home] { return detectInstalled(home); });
}

QFuture<std::vector<BrowserDataItem>> BrowserCleanerService::dataItems(std::vector<BrowserKind> browsers,
                                                                       CancellationTokenPtr cancel)
{
    // A caller may pass no token. The stand-by token made here is never tripped, and it keeps the
    // dereference in the task valid.
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    // The task owns its browser list and a share of the token, so both last until it ends,
    // whatever the caller releases.
    return QtConcurrent::run(WorkPools::scans(),
                             [home = m_home, browsers = std::move(browsers), cancel = std::move(cancel)] {
        return collectItems(browsers, home, *cancel);
    });
}

std::vector<BrowserKind> BrowserCleanerService::detectInstalled(const fs::path& home)
{
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome(home);
    std::vector<BrowserKind> installed;
    for (BrowserKind browser : allBrowserKinds()) {
        switch (browser) {
        // Leaves only the switch; the loop goes on to the next browser.
        case BrowserKind::safari:
            break;
        case BrowserKind::chrome:
            if (anyProfileFolder(locations.chromeFolders()))
                installed.push_back(browser);
            break;
        case BrowserKind::chromium:
            if (anyProfileFolder(locations.chromiumFolders()))
                installed.push_back(browser);
            break;
        case BrowserKind::edge:
            if (anyProfileFolder(locations.edgeFolders()))
                installed.push_back(browser);
            break;
        case BrowserKind::firefox:
            if (anyProfileFolder(locations.firefoxFolders()))
                installed.push_back(browser);
            break;
        }
    }
    return installed;
}

std::vector<BrowserDataItem> BrowserCleanerService::collectItems(std::span<const BrowserKind> browsers,
                                                                 const fs::path& home, const CancellationToken& cancel)
{
    std::vector<BrowserDataItem> items;
    for (BrowserKind browser : browsers) {
        // Stopping leaves the loop instead of discarding the results, so the items gathered before
        // the cancellation are still returned.
        if (cancel.isCancelled())
            break;
        for (BrowserDataKind kind : allBrowserDataKinds()) {
            if (cancel.isCancelled())
                break;
            std::vector<fs::path> kept;
            for (fs::path& entry : BrowserDataCatalog::paths(browser, kind, home))
                if (existsFollowingLinks(entry))
                    kept.push_back(std::move(entry));
            // A kind with nothing on disk gets no item, so an item's path list is never empty,
            // though its size may be 0.
            if (kept.empty())
                continue;

            // After a cancellation this sum may be too low while the path list stays complete.
            // With three entries and a stop during the second, the size covers the first and part
            // of the second, yet the item names all three.
            qint64 size = 0;
            for (const fs::path& entry : kept) {
                if (cancel.isCancelled())
                    break;
                size += FileScanner::allocatedSize(entry, cancel);
            }
            // The paths are moved out only now, because the measuring loop above still reads them.
            items.push_back(BrowserDataItem{browser, kind, size, std::move(kept), kind == BrowserDataKind::cache});
        }
    }
    return items;
}
