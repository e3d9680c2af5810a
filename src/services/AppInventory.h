#pragma once

#include "platform/CancellationToken.h"
#include "models/CleanableItem.h"
#include "models/InstalledApp.h"

#include <QFuture>

#include <optional>
#include <vector>

// What the service container and the screens hold of the installed-apps inventory, so tests can
// hand them a fake.
class AppInventory {
public:
    virtual ~AppInventory() = default;

    // Every application the desktop lists, largest first, on the shared worker pool. Cancelling
    // ends the work early; the future then carries what was gathered, sorted.
    virtual QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr cancel) = 0;

    // The files `app` left in the user's folders, largest first, on the shared worker pool. An
    // app without an id gives a finished empty list at once.
    virtual QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp app, CancellationTokenPtr cancel) = 0;

    // Why `app` itself cannot be removed here, as a localized message naming the tool that can,
    // or nothing when its body may go to the removal engine under the application scope.
    virtual std::optional<QString> removalRefusal(const InstalledApp& app) const = 0;
};
