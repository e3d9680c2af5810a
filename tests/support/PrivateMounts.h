#pragma once

#include <filesystem>
#include <functional>

// Runs a test body that mounts things, in a forked child (support/ForkedChild.h) with a mount
// namespace of its own: whatever it mounts is gone with the child, and the machine's mounts
// never see it. Skips the test with a message where the process may not make one (no
// privileges, a sandbox that forbids it).
void runWithPrivateMounts(const std::function<void()>& body);

// Binds the folder `source` onto the folder `target` (both exist); in the body only. Fails the
// test when the kernel refuses.
void bindMount(const std::filesystem::path& source, const std::filesystem::path& target);
