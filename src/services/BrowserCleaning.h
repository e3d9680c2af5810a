#pragma once

#include "platform/CancellationToken.h"
#include "models/BrowserDataItem.h"
#include "models/BrowserKind.h"

#include <QFuture>

#include <vector>

// What the service container and the screens hold of the browser-data service, so tests can
// hand them a fake.
class BrowserCleaning {
public:
    virtual ~BrowserCleaning() = default;

    // The browsers whose data this user has, in the fixed order chrome, edge, firefox; read on
    // the shared worker pool. Never fails.
    virtual QFuture<std::vector<BrowserKind>> installedBrowsers() = 0;

    // What each of `browsers` holds of each kind of data, measured on the shared worker pool:
    // by browser in the given order, then by kind. Cancelling `cancel` stops the worker, which
    // finishes the future with the items built so far; the future always carries one result.
    virtual QFuture<std::vector<BrowserDataItem>> dataItems(std::vector<BrowserKind> browsers,
                                                            CancellationTokenPtr cancel) = 0;
};
