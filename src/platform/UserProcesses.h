#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

// The current user's processes as far as telling which application runs them needs: the program
// file and, for a Flatpak sandbox, the application id it was started for.
namespace platform {

struct UserProcess {
    pid_t pid = 0;
    // The program file (/proc/<pid>/exe), with the kernel's " (deleted)" mark left off: a program
    // updated while it runs still runs.
    std::filesystem::path executable;
    // The Flatpak application the process runs sandboxed for: the sandbox's own .flatpak-info,
    // else the "app-flatpak-<id>-<n>.scope" cgroup the desktop puts it in.
    std::optional<QString> flatpakId;

    friend bool operator==(const UserProcess&, const UserProcess&) = default;
};

class UserProcesses {
public:
    virtual ~UserProcesses() = default;
    // The user's processes now, in no particular order; empty when nothing can be read. Safe to
    // call from any thread.
    virtual std::vector<UserProcess> snapshot() const = 0;
};

// Reads "<procRoot>/<pid>/": the process folders owned by `user`, their "exe" link, the
// ".flatpak-info" at their "root" and their "cgroup". A fixture tree stands in for /proc in tests.
class ProcUserProcesses final : public UserProcesses {
public:
    explicit ProcUserProcesses(std::filesystem::path procRoot = "/proc", uid_t user = ::getuid());
    std::vector<UserProcess> snapshot() const override;

private:
    std::filesystem::path m_procRoot;
    uid_t m_user;
};

// A fixed list, for tests and the gallery.
class FixedUserProcesses final : public UserProcesses {
public:
    explicit FixedUserProcesses(std::vector<UserProcess> processes = {}) : m_processes(std::move(processes)) {}
    std::vector<UserProcess> snapshot() const override { return m_processes; }

private:
    std::vector<UserProcess> m_processes;
};

// The Flatpak id a sandbox's .flatpak-info names ("name" in its [Application] group).
std::optional<QString> flatpakIdFromInfo(std::string_view info);
// The Flatpak id of an "app-flatpak-<id>-<n>.scope" line of a cgroup file, from its last line that
// has one.
std::optional<QString> flatpakIdFromCgroup(std::string_view cgroup);

} // namespace platform
