#pragma once

#include "common/RemovalScope.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The removal safety policy: for every path the program offers to remove or removes, it says
// whether the path may go or why not. A path may go only when it lies strictly inside one of
// the allowed roots of the removal scope, in its written form and with its symbolic links
// resolved, and touches nothing protected. Every list is rebuilt from the home folder on each
// call, so the answer follows the disk as it is now. Pure apart from reading the file system;
// safe on any thread.
//
// Two forms of a candidate are tested: S, the standardized path, and R, S with its symbolic
// links resolved. A refusal in either form refuses; an allowance needs both. R is compared
// with the roots built on the home folder's own resolved path, so a home reached through a
// link (/home -> /var/home) works, while a root that is itself a link leading elsewhere still
// refuses what lies under it. Paths are compared by whole components, as raw bytes.
class SafetyGuard {
public:
    // Why a path was refused: one of the "guard.*" keys and, for "guard.protected" and
    // "guard.root", its text argument (the protected prefix, the root's folder name).
    struct Refusal {
        QString key;
        QString argument;

        // The localized text shown to the user, looked up now in the current language.
        QString message() const;

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    // Where the running program lies, or nothing when unknown (the rule is then skipped).
    using ApplicationLocator = std::function<std::optional<std::filesystem::path>()>;

    // The policy for `home` (standardized here), protecting the running program as the platform
    // reports it (platform::currentApplicationLocation).
    explicit SafetyGuard(std::filesystem::path home);
    // The same with another notion of the running program, for tests.
    SafetyGuard(std::filesystem::path home, ApplicationLocator currentApplication);

    const std::filesystem::path& home() const { return m_home; }

    // Nothing when `url` may be removed under `scope`, else the localized refusal.
    std::optional<QString> check(const std::filesystem::path& url, RemovalScope scope) const;
    // The same decision as a value: nothing, or the refusal's key and argument.
    std::optional<Refusal> refusal(const std::filesystem::path& url, RemovalScope scope) const;

    // The decision for a real path: the real path of an open folder (platform::PinnedItem) joined
    // with an entry's name, which is what a removal relative to that folder acts on. Spelled on
    // the home folder as given where it lies in the home folder's resolved form, then judged as
    // check() judges any path.
    std::optional<QString> checkResolved(const std::filesystem::path& realPath, RemovalScope scope) const;

    // The allowed roots of each scope, built from the home folder now.
    std::vector<std::filesystem::path> cleaningRoots() const;
    std::vector<std::filesystem::path> userFileRoots() const;
    std::vector<std::filesystem::path> applicationRoots() const;
    std::vector<std::filesystem::path> browserDataRoots() const;
    std::vector<std::filesystem::path> roots(RemovalScope scope) const;

    // The fifteen protected prefixes, in the order they are tested.
    static std::span<const std::filesystem::path> protectedPaths();

private:
    struct Root;
    std::vector<Root> rootsFor(RemovalScope scope) const;

    std::filesystem::path m_home;
    ApplicationLocator m_currentApplication;
};
