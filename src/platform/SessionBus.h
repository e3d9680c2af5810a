#pragma once

#include <QString>

namespace platform {

// Whether this session has a message bus to talk to: its address is in the environment, or
// the user's bus socket sits in the runtime folder. Without either, asking for the session bus
// would autolaunch a bus daemon that outlives the program, so callers use no bus at all.
bool hasSessionBus(const QString& busAddress, const QString& runtimeFolder);
// The same for this process's environment.
bool hasSessionBus();

} // namespace platform
