#pragma once

#include "models/CleanOutcome.h"
#include "models/CleanableItem.h"
#include "models/InstalledApp.h"

#include <QFuture>

#include <memory>
#include <vector>

class AppInventory;
class CleanerService;

namespace platform {
class UserProcesses;
}

// One confirmed uninstall: the app's body (and the user's launcher for it), then the related
// files the user ticked.
struct UninstallJob {
    InstalledApp app;
    std::vector<CleanableItem> body;
    std::vector<CleanableItem> related;
};

// What a confirmed uninstall came to. `refused`: the job's own checks (steps 1 and 2 below)
// refused it and nothing was touched, so the list it was confirmed from still stands.
struct UninstallOutcome {
    CleanOutcome removal;
    bool refused = false;
};

// What an uninstall reads and acts through; every piece is safe to use from the removal queue.
struct UninstallFacilities {
    std::shared_ptr<const CleanerService> cleaner;
    std::shared_ptr<const AppInventory> inventory;
    std::shared_ptr<const platform::UserProcesses> processes;
};

// The uninstall as one work item of the removal queue, so it runs to its end whatever becomes
// of the screen that confirmed it:
// 1. the user's processes are read afresh: a running app is refused ("apps.runningError");
// 2. the inventory is asked again: its refusal (the tool to use instead) refuses the uninstall;
// 3. the body and its launcher go to the Trash under the application scope;
// 4. only if the body went (removed, or already gone) do the related files follow, so an app
//    that stays keeps its settings;
// and the outcomes of 3 and 4 are merged into one. A refusal carries the body's url.
QFuture<UninstallOutcome> uninstallOnQueue(UninstallJob job, UninstallFacilities facilities);

// The same steps on the calling thread.
UninstallOutcome uninstallNow(const UninstallJob& job, const UninstallFacilities& facilities);
