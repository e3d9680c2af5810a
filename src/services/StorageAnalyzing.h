#pragma once

#include "common/CancellationToken.h"
#include "models/DiskSnapshot.h"

#include <QFuture>

// What the service container and the screens hold of the storage estimate and the disk
// snapshot, so tests can hand them a fake.
class StorageAnalyzing {
public:
    virtual ~StorageAnalyzing() = default;

    // Capacity and free space of the volume holding "/". One attribute read; any thread.
    virtual DiskSnapshot diskSnapshot() const = 0;

    // Roughly what the usual cleaning targets take, measured on the shared worker pool. A
    // cancelled estimate finishes with the sum reached so far.
    virtual QFuture<qint64> estimateReclaimable(CancellationTokenPtr cancel) = 0;
};
