#pragma once

#include <filesystem>
#include <functional>
#include <vector>

// Runs a test body where permission bits bind. The superuser reads any folder, so a case that
// needs an unreadable or read-only folder would prove nothing as root (CI runs as root): the body
// runs in a forked child that, when it starts as the superuser, gives `handedOver` (each with
// everything below it) to an unprivileged user and then becomes that user for good.
//
// The child's failed expectations are reported in the calling test; a child that crashes or
// does not finish within a generous time fails it. The body runs in a process of its own with a
// single thread: it must not wait for work of another thread (the removal queue, a thread
// pool), and anything it changes in memory is lost when it ends. Files it changes stay changed.
// When the handed-over folders cannot be reached by the unprivileged user (a private temporary
// folder above them), the test is skipped with a message.
void runUnprivileged(const std::vector<std::filesystem::path>& handedOver, const std::function<void()>& body);
