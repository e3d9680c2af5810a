#pragma once

namespace platform {

// The niceness of background work: well below the window, yet not starved on a busy machine.
constexpr int kBackgroundNiceness = 10;

// Lowers the calling thread (not the process) to `kBackgroundNiceness`, for good: an unprivileged
// thread cannot raise itself back. Processes the thread starts afterwards inherit it. False when
// the system refused.
bool lowerCurrentThreadToBackground();

// The calling thread's niceness.
int currentThreadNiceness();

// Whether the calling thread runs lower than the process's main thread. Threads it starts
// inherit its niceness and cannot raise themselves back.
bool currentThreadRunsLow();

} // namespace platform
