#pragma once

#include "common/RemovalScope.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class DesktopLocations;
class PinnedItem;
struct PathResolution;
}

// The removal safety policy: for every path the program offers to remove or removes, it says
// whether the path may go or why not. A path may go only when it lies strictly inside one of
// the allowed roots of the removal scope, in its written form and with its symbolic links
// resolved, and touches nothing protected. The roots are folders of the desktop's locations
// table (platform::DesktopLocations), rebuilt for the home folder on each call, so the answer
// follows the disk (and the user's user-dirs.dirs) as it is now, and a scan that reads the same
// table can never offer what the policy refuses. Pure apart from reading the file system;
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
    // "guard.root", its text argument (the protected prefix, the root's folder name). The
    // Trash's own folder has a key of its own ("guard.trashRoot"), which names it as the
    // language does.
    struct Refusal {
        QString key;
        QString argument;

        // The localized text shown to the user, looked up now in the current language.
        QString message() const;

        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    // Where the running program lies, or nothing when unknown (the rule is then skipped).
    using ApplicationLocator = std::function<std::optional<std::filesystem::path>()>;
    // The locations table for the policy's home folder, built afresh for every check.
    using LocationsSource = std::function<platform::DesktopLocations(const std::filesystem::path& home)>;

    // The policy for `home` (standardized here), protecting the running program as the platform
    // reports it (platform::currentApplicationLocation).
    explicit SafetyGuard(std::filesystem::path home);
    // The same with another notion of the running program, for tests.
    SafetyGuard(std::filesystem::path home, ApplicationLocator currentApplication);
    // The same with another locations table (the default is platform::DesktopLocations::forHome),
    // for tests that set XDG variables.
    SafetyGuard(std::filesystem::path home, ApplicationLocator currentApplication, LocationsSource locations);

    const std::filesystem::path& home() const { return m_home; }

    // The same policy over the locations table and the running program's place as they are now,
    // read once: for a batch of checks (every file of a scan's result) that would otherwise read
    // the desktop's settings again for each path. It also resolves each folder once: every path
    // is judged by its folder's resolved form (kept for the policy's life) and its own name,
    // with the same answers. Make one per batch and drop it afterwards, so a folder changed on
    // disk since is read again by the next batch; removals ask a policy that remembers no folder
    // (forRemovalBatch).
    SafetyGuard frozen() const;
    // The same policy over the locations table and the running program's place as they are now,
    // read once, for one batch of removals: the roots, their resolved forms and the other places
    // each decision compares with are worked out once, but nothing below them is remembered.
    // Every path is resolved afresh, its folder opened and its real path read back from the
    // descriptor (platform::resolveOpenedFolder), with the same answers as check() gives, so a
    // folder swapped for a link during the batch is seen by the next decision. Make one per
    // batch and drop it afterwards.
    SafetyGuard forRemovalBatch() const;
    // The locations table the policy builds its roots from, built now. Scans that feed this
    // policy read their folders here.
    platform::DesktopLocations locations() const;

    // Nothing when `url` may be removed under `scope`, else the localized refusal.
    std::optional<QString> check(const std::filesystem::path& url, RemovalScope scope) const;
    // The same decision as a value: nothing, or the refusal's key and argument.
    std::optional<Refusal> refusal(const std::filesystem::path& url, RemovalScope scope) const;

    // The decision for a real path: the real path of an open folder (platform::PinnedItem) joined
    // with an entry's name, which is what a removal relative to that folder acts on. Spelled back
    // on the root (else the home folder) whose resolved form holds it, then judged as check()
    // judges any path.
    std::optional<QString> checkResolved(const std::filesystem::path& realPath, RemovalScope scope) const;

    // The two decisions for an item held by the folder it lies in (platform::PinnedItem), taken
    // with that folder resolved as the kernel opened it, not looked up again: check() of `url`,
    // the path the item was pinned by, and checkResolved() of the item's real path.
    std::optional<QString> check(const std::filesystem::path& url, const platform::PinnedItem& item,
                                 RemovalScope scope) const;
    std::optional<QString> checkResolved(const platform::PinnedItem& item, RemovalScope scope) const;

    // The allowed roots of each scope, built from the locations table now, in the order of the
    // other desktop's lists with each folder replaced by its Linux counterpart; a folder with no
    // counterpart is left out and a folder named twice is listed once:
    //   cleaning:    cache home, user logs, Trash files, Downloads, ~/.gradle (and, as single
    //                files, the session logs ~/.xsession-errors and ~/.xsession-errors.old)
    //   userFiles:   Downloads, Desktop, Documents, Videos, Music, Pictures (user-dirs.dirs)
    //   application: ~/Applications, config home, data home, cache home, user logs, state home,
    //                ~/.var/app, ~/snap, the user's autostart folder
    //   browserData: cache home, config home, ~/.mozilla, ~/.var/app, ~/snap, and each Firefox
    //                profile that profiles.ini places elsewhere in the home folder
    std::vector<std::filesystem::path> cleaningRoots() const;
    std::vector<std::filesystem::path> userFileRoots() const;
    std::vector<std::filesystem::path> applicationRoots() const;
    std::vector<std::filesystem::path> browserDataRoots() const;
    std::vector<std::filesystem::path> roots(RemovalScope scope) const;

    // The protected prefixes, in the order they are tested (platform::protectedSystemPrefixes).
    static std::span<const std::filesystem::path> protectedPaths();

private:
    struct Root;
    struct Context;
    struct BatchCache;
    std::vector<Root> rootsFor(RemovalScope scope, const platform::DesktopLocations& locations) const;
    // What a decision under `scope` needs besides the candidate, built now or, in a frozen
    // policy, once per scope.
    std::shared_ptr<const Context> context(RemovalScope scope) const;
    std::shared_ptr<const Context> buildContext(RemovalScope scope) const;
    // The policy with its context kept for a batch; `remembersFolders` as in frozen().
    SafetyGuard forBatch(bool remembersFolders) const;
    // refusal(), with the folder of `url`'s standard form resolved to `folderAsOpened` when given.
    std::optional<Refusal> decide(const std::filesystem::path& url, RemovalScope scope,
                                  const platform::PathResolution* folderAsOpened) const;
    // The standardized `path` with its links resolved (platform::resolvedPath): through its folder
    // as opened when given, else through the batch's folders in a frozen policy, else by opening
    // its folder in a policy for removals.
    std::optional<std::filesystem::path> resolvedForm(const std::filesystem::path& path,
                                                      const platform::PathResolution* folderAsOpened) const;
    // A real path spelled back on the root (else the home folder) whose resolved form holds it.
    std::filesystem::path spelledOnRoots(const std::filesystem::path& real, const Context& context) const;

    std::filesystem::path m_home;
    ApplicationLocator m_currentApplication;
    LocationsSource m_locations;
    std::shared_ptr<BatchCache> m_batch;   // only in a frozen policy or one for removals
};
