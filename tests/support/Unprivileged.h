#pragma once

#include <filesystem>
#include <functional>
#include <vector>

// Runs a test body where permission bits bind. The superuser reads any folder, so a case that
// needs an unreadable or read-only folder would prove nothing as root (CI runs as root): the body
// runs in a forked child (support/ForkedChild.h, with its rules for the body) that, when it
// starts as the superuser, gives `handedOver` (each with everything below it) to an unprivileged
// user and then becomes that user for good. When the handed-over folders cannot be reached by
// that user (a private temporary folder above them), the test is skipped with a message.
void runUnprivileged(const std::vector<std::filesystem::path>& handedOver, const std::function<void()>& body);
