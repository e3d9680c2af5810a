#pragma once

class QThreadPool;

// The thread pools our background work runs on. Qt's global pool stays free for Qt itself: the
// raster engine splits large fills over it and waits for them on the main thread, so work of
// ours that blocks there (a scan, a listing, a command) would stop the window painting.
//
// Nested waits: a task may wait for a future of another pool at any time. It may wait for a
// future of its own pool too: a QtConcurrent future that has not started yet is taken off the
// queue and run by the waiting thread, so a full pool cannot hang on it. A task never waits
// for anything else that only another task of its own pool would give.
namespace WorkPools {

// Walks, scans, listings, hashing and the removability checks: as many threads as the
// processors this process may use, and at least four, since most of this work waits on the
// disk or on a walker's own threads.
QThreadPool* scans();

// The short readings the monitors refresh every second or so (processes, memory, battery,
// sensors): a pool of their own so that they never queue behind a long scan.
QThreadPool* readings();

// External commands: each run may hold its thread for its whole time-out and several start
// together (the security checks start five), so this pool is wider than the core count.
QThreadPool* commands();

// Work the user asked for that may yield to the window and to the other scans: the system-data
// analysis. Its threads serve nothing else, since each task lowers its own thread for good with
// platform::lowerCurrentThreadToBackground().
QThreadPool* utility();

// Work nobody waits for, one task at a time: the dashboard's overview counts, which must not
// compete with the window for the processor. Each task first lowers its thread with
// platform::lowerCurrentThreadToBackground(), so the commands it starts run low as well.
QThreadPool* background();

// Blocks until every task queued on the pools above has ended. The application also waits for
// them as it ends (as Qt does for its own pool), so no task outlives the application object.
void waitForDone();

} // namespace WorkPools
