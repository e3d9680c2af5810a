/*
 * Lets a test body mount things that the rest of the machine does not see, by running it in a
 * forked child with its own mount namespace.
 */
#include "PrivateMounts.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sched.h>
#include <sys/mount.h>

void runWithPrivateMounts(const std::function<void()>& body)
{
    runInForkedChild(
        []() -> std::optional<std::string> {
            // The namespace comes first: the change of propagation below then touches only the
            // child's copy of the mounts.
            if (::unshare(CLONE_NEWNS) != 0)
                return std::string("cannot make a mount namespace here: ") + std::strerror(errno);
            // Nothing mounted from here on may propagate back to the machine's mounts.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("cannot make the mounts private: ") + std::strerror(errno);
            return std::nullopt;
        },
        body);
}

// A failed assertion returns from this function only; the calling body goes on.
void bindMount(const std::filesystem::path& source, const std::filesystem::path& target)
{
    ASSERT_EQ(::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr), 0)
        << "bind " << source << " onto " << target << ": " << std::strerror(errno);
}
