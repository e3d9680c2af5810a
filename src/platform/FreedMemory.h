#pragma once

namespace platform {

// Hands the heap memory freed so far back to the system. The C library keeps what a thread
// frees for that thread's later allocations, so a burst of work on a worker (a listing of
// thousands of entries, a file read whole) stays resident long after its results are built.
// Called at the end of such bursts; it takes the heap's locks briefly and never fails.
void releaseFreedMemory();

// Called once at start, before any thread: the C library otherwise raises its thresholds each
// time a large block is freed, after which megabytes freed by a thread stay with it for good.
// Fixed, a block of a megabyte or more is mapped on its own and unmapped when freed, and a
// thread's heap gives back free space above two megabytes at its end.
void limitRetainedHeap();

} // namespace platform
