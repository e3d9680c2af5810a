#pragma once

#include "platform/CancellationToken.h"
#include "models/CleanOutcome.h"
#include "models/DuplicateFile.h"
#include "models/DuplicateGroup.h"
#include "models/DuplicateScanProgress.h"
#include "models/DuplicateScanResult.h"
#include "platform/FileHasher.h"

#include <QFuture>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class CleanerService;

// Finds files with identical contents below a set of folders, in three stages that each read
// more than the last: equal sizes, then the SHA-256 of the first 4 KiB, then the whole files,
// those still alike read side by side and compared byte for byte, each set of equal files
// hashed once for its SHA-256. A file that no other file still matches drops out, so most files
// are never opened and none is read past where it differs from the rest. Groups come most wasted space first, each in keeper order (the copy best kept first).
//
// What is never a candidate: hidden files and folders, package contents, symbolic links (never
// followed, roots included), anything but regular files, files below the minimum size, and the
// folders where applications keep their own files (placesFor). Of several hard links to one
// file only the first met counts, so links never pose as freeable copies.
//
// A file is grouped only when it was read in full and was, before and after each read, the
// same regular file (device, inode) with the size and modification time seen in the walk; a
// file that vanished, changed, shrank or grew, or cannot be read is left out without a word.
// Files are hashed several at once on a small pool of threads; the groups, their order and
// their keepers do not depend on how many.
//
// Holds no state; nothing is reported as an error. Removing the chosen copies is `trash`.
class DuplicateFinder {
public:
    DuplicateFinder() = delete;

    // Called on the scanning thread (never the caller's), synchronously: keep it quick.
    using Progress = std::function<void(const DuplicateScanProgress&)>;

    static constexpr qint64 quickHashBytes = 4096;
    // The walk stops (marked truncated) past this many entries.
    static constexpr qint64 entryLimit = 5'000'000;
    // Cancellation is read once per this many entries during the walk.
    static constexpr qint64 cancelCheckInterval = 512;
    // A throttled report goes out only when more than this many seconds passed since the last.
    static constexpr double reportInterval = 0.08;

    // Where a scan starts from and what it leaves alone, for one home folder.
    struct Places {
        // Never walked (recognised by path and by device and inode); a root that is one of them
        // or lies inside one is ignored.
        std::vector<std::filesystem::path> skipped;
        // Copies in here come last in keeper order.
        std::filesystem::path downloads;
    };

    // From the desktop locations table of `home`. Skipped are the folders where applications
    // keep their own files, which stand for the other desktop's "Library": the configuration,
    // data, cache and state folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME,
    // $XDG_STATE_HOME, by default ~/.config, ~/.local/share, ~/.cache, ~/.local/state), the
    // Flatpak applications' data (~/.var/app), the Snap packages' per-user folders (~/snap) and
    // the hand-installed applications (~/Applications). Downloads is the XDG download folder.
    static Places placesFor(const std::filesystem::path& home);

    // The XDG download, documents, desktop, pictures, videos and music folders of `home`, in
    // that order, whether or not they exist; never the home folder itself.
    static std::vector<std::filesystem::path> defaultRoots(const std::filesystem::path& home);

    // Runs `findDuplicates` with placesFor(home) on the shared worker pool. A cancelled scan
    // finishes with a result marked cancelled; the future always carries one result.
    static QFuture<DuplicateScanResult> scan(std::vector<std::filesystem::path> roots, std::filesystem::path home,
                                             qint64 minimumSize, qint64 maximumCandidates,
                                             CancellationTokenPtr cancel, Progress progress = {});

    // The scan itself, on the calling thread, hashing with `threads` threads (0: one per
    // available processor, at most maxThreads). A minimum size or candidate cap below 1 counts
    // as 1. Progress: the starting value at once, one report at the start of each hashing
    // stage and at the end, and in between at most one every reportInterval seconds.
    static DuplicateScanResult findDuplicates(const std::vector<std::filesystem::path>& roots, const Places& places,
                                              qint64 minimumSize, qint64 maximumCandidates,
                                              const CancellationToken& cancel, const Progress& progress = {},
                                              int threads = 0);
    static constexpr int maxThreads = 8;

    // `path` has at least the components of `folder` and begins with them; a path is inside
    // itself. Compared as given (standardize first), component by component.
    static bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

    // Whether `a` is kept before `b`: outside `downloads` first; then the earlier date (the
    // creation date, else the modification date; a placeholder before 1980 is no date; undated
    // files last); then the path with fewer user-perceived characters; then the smaller path in
    // canonical Unicode form (NFC, by code point), and as a last resort by its raw bytes, so the
    // order never depends on input order.
    static bool keeperOrder(const DuplicateFile& a, const DuplicateFile& b, const std::filesystem::path& downloads);

    // Two lowercase hexadecimal digits per byte.
    static QString hexString(const platform::Sha256Digest& digest);

    // ---- removal ----

    // Moves the chosen copies to the Trash through `engine`, but only where an unchosen copy of
    // the same group is still intact and is a file of its own: not one of the chosen files under
    // another name (a hard link, or a path through a folder now linked to a chosen file's
    // folder), judged by device and inode without following a link in the last component and
    // by real path. Every chosen file is checked again first; refusals ("dup.noSurvivor",
    // "dup.missing", "dup.changed") come first in the outcome's failures, group by group and
    // then the files of no group, followed by the engine's own. What passes goes to the engine
    // in one batch, mode Trash, scope userFiles; when nothing passes the engine is not run.
    // The checks run in the batch's own work item on the removal queue, right before the engine
    // acts, so a copy an earlier batch took is no longer counted as surviving. The future
    // always carries one outcome.
    static QFuture<CleanOutcome> trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups,
                                       const CleanerService& engine);

    // Nothing when the file on the disk is still the one scanned (a regular file of the
    // recorded size, its modification time less than a millisecond from the recorded one when
    // one was recorded, compared to the nanosecond where the scan kept it), else the localized
    // refusal: "dup.missing" when it cannot be examined, "dup.changed" otherwise. Reads
    // metadata only.
    static std::optional<QString> verifyBeforeTrash(const DuplicateFile& file);
};
