#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs a test body in a forked child, for cases that must change the process itself (its user,
// its mounts) without touching the test program. The child first runs `setup`, which returns a
// reason to skip the test when the machine does not allow what the case needs; then the body.
// The child's failed expectations are reported in the calling test; a child that crashes or does
// not finish within a generous time fails it. The child has a single thread: the body must not
// wait for work of another thread (the removal queue, a thread pool), and what it changes in
// memory is lost when it ends. Files it changes stay changed.
void runInForkedChild(const std::function<std::optional<std::string>()>& setup, const std::function<void()>& body);
