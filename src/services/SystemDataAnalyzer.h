#pragma once

#include "common/SafetyGuard.h"
#include "models/CleanCategoryID.h"
#include "services/SystemDataAnalyzing.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace platform {
class DesktopLocations;
}

// Shows where space goes among the home folder's data folders: each location's direct children
// are measured and summed into one group, marked partial when anything could not be measured;
// in the locations that belong to a cleaning category, every fully measured, non-empty child
// that the safety policy allows under the cleaning scope is offered as an item (unselected).
//
// The locations are folders of the desktop's locations table for the policy's home folder. A
// location with no counterpart on this desktop is left out of the report rather than shown as
// an empty group. Symbolic links are never followed: a link inside a child leaves the child
// measured without it, partial and not offered; a location that is a link, or that lies
// behind a link somewhere between the home folder and itself, is measured as 0 and partial.
// Links above the home folder (a home reached through /home -> /var/home) are the system's
// business and do not count. Holds only the policy; calls may overlap.
class SystemDataAnalyzer final : public SystemDataAnalyzing {
public:
    struct Location {
        QString id;
        QString titleKey;
        std::filesystem::path root;   // standardized
        std::optional<CleanCategoryID> category;   // absent: measured only
        // Folders measured elsewhere (by another location, or the Trash): a child that is one is
        // skipped here, a child holding one is measured without it.
        std::vector<std::filesystem::path> skipped;
        // Only the hidden folders among the children count (the home folder's row).
        bool hiddenFoldersOnly = false;
        // The session's error logs in the home folder belong to it too (the logs' row), as to
        // the user logs' clean.
        bool holdsSessionLogs = false;
    };

    // What one child measures.
    struct ChildSize {
        qint64 bytes = 0;
        bool isPartial = false;
        bool isDirectory = false;
    };

    explicit SystemDataAnalyzer(SafetyGuard safety);

    const SafetyGuard& safety() const { return m_safety; }

    // The locations of `table`, in report order:
    //   caches (cache home, userCache), logs (the session's logs: <data home>/xorg and the
    //   error logs in the home folder, userLogs), gradle
    //   (~/.gradle/caches, gradleCache), support (config home), supportData (data home), state
    //   (state home), containers (~/.var/app), snap (~/snap), hidden (the hidden folders of the
    //   home folder, each a child: ~/.mozilla, ~/.steam, ~/.cargo, …).
    // The other desktop's IDE folders and device backups have no counterpart here; its two
    // container folders are both ~/.var/app, measured once. A folder the variables name for two
    // locations is measured under the first; one inside another location is skipped there, and a
    // child holding one (~/.local, ~/.gradle) is measured without it and never offered.
    static std::vector<Location> locations(const platform::DesktopLocations& table);

    // Runs analyzeLocations on the utility pool, from a thread at background priority.
    QFuture<std::optional<SystemDataReport>> analyze(CancellationTokenPtr cancel, Progress progress = {}) override;

    // One group per location in order. Location i of n reports i / n with its localized title
    // and its path before it is measured; the end reports 1.0 and "Done". Nothing once `cancel`
    // trips, wherever that is noticed (before each location, child and walked entry).
    std::optional<SystemDataReport> analyzeLocations(const CancellationToken& cancel, const Progress& progress = {}) const;

    // The allocated size of the regular files of `child` (itself when it is a file), never
    // following a link. Partial when it is a link, holds one, or any of it could not be read,
    // and when `cancel` trips (with the sum so far).
    static ChildSize folderSize(const std::filesystem::path& child, const CancellationToken& cancel);

private:
    SafetyGuard m_safety;
};
