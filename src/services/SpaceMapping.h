#pragma once

#include "platform/CancellationToken.h"
#include "models/SpaceListing.h"
#include "models/SpaceMapProgress.h"
#include "models/VolumeSummary.h"

#include <QFuture>

#include <filesystem>
#include <functional>
#include <optional>

// What the service container and the screens hold of the space map's measuring, so tests can
// hand them a fake.
class SpaceMapping {
public:
    // Called on the thread that runs `listing`, once after each child is measured.
    using Progress = std::function<void(const SpaceMapProgress&)>;

    virtual ~SpaceMapping() = default;

    // Measures each direct child of `folder` and returns the `limit` largest, biggest first,
    // with totals over all of them. The walks may visit `budget` entries between them. Runs on
    // the calling thread (never the main thread: it walks whole trees) and never fails:
    // unreadable parts, an exhausted budget or cancellation show as `isPartial`.
    virtual SpaceListing listing(const std::filesystem::path& folder, int limit, qint64 budget,
                                 const CancellationToken& cancel, const Progress& progress = {}) const = 0;

    // `listing` with the standard budget and no progress, on the shared worker pool. Cancelling
    // `cancel` ends it early with a partial listing; the future always carries one.
    virtual QFuture<SpaceListing> listingInBackground(std::filesystem::path folder, int limit,
                                                      CancellationTokenPtr cancel) const = 0;

    // Size and free space of the volume that holds `path`; nothing when they cannot be read.
    virtual std::optional<VolumeSummary> volumeSummary(const std::filesystem::path& path) const = 0;
};
