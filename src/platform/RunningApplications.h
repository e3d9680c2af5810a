#pragma once

#include <QSet>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

// Which applications the current user is running, named by bundle identifier, so that data of
// a running browser is left alone. Each process of the user counts by the identifier of the
// application bundle its executable lies in (the nearest enclosing *.app folder's
// Contents/Info.plist, CFBundleIdentifier); a process outside any bundle counts only when its
// executable is one of the browsers' Linux executables (browserIdentifierForExecutable).
namespace platform {

class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    // The identifiers of the running applications, read now. Empty when nothing can be read.
    virtual QSet<QString> bundleIdentifiers() const = 0;
};

// Reads the processes from a proc folder: "/proc" on a running machine, a fixture in tests
// (<pid>/ folders owned by the user, each with an "exe" link).
class ProcRunningApplications final : public RunningApplications {
public:
    explicit ProcRunningApplications(std::filesystem::path procRoot = "/proc", uid_t user = ::getuid());
    QSet<QString> bundleIdentifiers() const override;

private:
    std::filesystem::path m_procRoot;
    uid_t m_user;
};

// A fixed answer, for tests.
class FixedRunningApplications final : public RunningApplications {
public:
    explicit FixedRunningApplications(QSet<QString> identifiers = {}) : m_identifiers(std::move(identifiers)) {}
    QSet<QString> bundleIdentifiers() const override { return m_identifiers; }

private:
    QSet<QString> m_identifiers;
};

// The machine's running applications (ProcRunningApplications over /proc).
std::shared_ptr<const RunningApplications> systemRunningApplications();

// The bundle identifier of a browser run from `executable` (a path, or a bare name), from a short
// fixed table of executable names ("firefox-esr", "chrome", "chromium", "msedge", …); an
// executable called "chrome" inside a folder named "chromium" or "chromium-browser" is
// Chromium's. Nothing for any other name.
std::optional<QString> browserIdentifierForExecutable(const std::filesystem::path& executable);

// The identifier of the application bundle that holds `executable`: CFBundleIdentifier of the
// nearest enclosing *.app folder's Contents/Info.plist (XML or binary). Nothing when there is
// no such bundle or it names no identifier.
std::optional<QString> bundleIdentifierForExecutable(const std::filesystem::path& executable);

} // namespace platform
