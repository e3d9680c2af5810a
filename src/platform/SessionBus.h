#pragma once

#include <QString>

namespace platform {

// Whether this session has a message bus to talk to: its address is in the environment, or
// the user's bus socket sits in the runtime folder. Without either, asking for the session bus
// would autolaunch a bus daemon that outlives the program, so callers use no bus at all.
// The address keepAbsentSessionBusAway() sets counts as none.
bool hasSessionBus(const QString& busAddress, const QString& runtimeFolder);
// The same for this process's environment.
bool hasSessionBus();

// Without a session bus, points the bus address at a transport no client can open, so that
// whatever asks for the session bus later (the toolkit's own tray, menu and accessibility
// code, or a helper tool this process starts) fails at once instead of autolaunching a bus
// daemon. With a bus it changes nothing. Call before the toolkit's application object exists.
void keepAbsentSessionBusAway();

} // namespace platform
