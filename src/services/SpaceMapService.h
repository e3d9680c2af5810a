#pragma once

#include "services/SpaceMapping.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EntryBudget;

namespace platform {
class DesktopLocations;
class DiskVolumes;
struct DirectoryEntry;
struct FileMetadata;
} // namespace platform

// Measures how much space each entry of one folder takes, for the space map. The folder itself
// may be a symbolic link to a folder, and is followed; symbolic links among its entries, mount
// points and entries that cannot be read are left out; folders and packages are walked
// whole, hidden entries and package contents included, never following a link and never
// entering another mounted file system. At most four children are walked at once and all their
// walks share one entry budget, which the plain files among the children are charged to as
// well, a slice at a time: measuring a huge folder, deep or flat, ends in bounded time with
// partial numbers.
//
// Holds only immutable configuration: any number of listings may run at once, each with its
// own budget.
class SpaceMapService final : public SpaceMapping {
public:
    // The budget of `listingInBackground`, and of the space map screen.
    static constexpr qint64 standardBudget = 4'000'000;
    // Walks charge the budget, and look at the cancellation token, once per this many entries.
    static constexpr qint64 budgetSlice = 1024;
    // Children walked at the same time.
    static constexpr int concurrentWalks = 4;
    // Progress goes out after the first child, after the last, and in between at most once per
    // this interval: a folder of a hundred thousand files would otherwise spend its time on
    // reports no one can read.
    static constexpr std::chrono::milliseconds progressInterval{50};

    // The time progress reports are spaced by.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `reclaimableFolders` are the folders whose whole size emptying gives back (the Trash, its
    // files folder and the cache folder); `volumes` answers `volumeSummary`; `clock` spaces the
    // progress reports, the steady clock when empty (tests pass their own), and is read by every
    // listing running at the time.
    SpaceMapService(std::vector<std::filesystem::path> reclaimableFolders,
                    std::shared_ptr<const platform::DiskVolumes> volumes, Clock clock = {});
    ~SpaceMapService() override;

    // The Trash folder a person sees (<data home>/Trash), its files folder, and the cache
    // folder of `locations`.
    static std::vector<std::filesystem::path> reclaimableFolders(const platform::DesktopLocations& locations);

    SpaceListing listing(const std::filesystem::path& folder, int limit, qint64 budget, const CancellationToken& cancel,
                         const Progress& progress = {}) const override;
    QFuture<SpaceListing> listingInBackground(std::filesystem::path folder, int limit,
                                              CancellationTokenPtr cancel) const override;
    // The name falls back to the default volume name; the free space is the space for important
    // usage, else the plain available space, never below 0. Nothing without a positive total.
    std::optional<VolumeSummary> volumeSummary(const std::filesystem::path& path) const override;

    // The steps of a listing, public for tests.

    // One direct child, classified before it is measured.
    struct ChildEntry {
        std::filesystem::path url;
        bool isDrillable = false;  // a folder that is not a package
        bool needsWalk = false;    // a folder, package or not
        qint64 flatBytes = 0;      // a file's own size; 0 for a folder
    };
    // Nothing for a child to leave out: unreadable, a symbolic link, or a folder where another
    // mount begins (`startsAnotherMount`: another device, or a bind mount of the same one).
    static std::optional<ChildEntry> classify(const platform::DirectoryEntry& child, bool startsAnotherMount);

    struct TreeSize {
        qint64 bytes = 0;
        bool complete = true;
    };
    // The regular files below `folder`. Every entry the walk meets counts against `budget`,
    // charged one slice at a time; when a charge leaves it below zero, or `cancel` has tripped
    // at such a point, the walk ends there with the sum so far, incomplete. A walk of fewer
    // entries than one slice never draws on the budget.
    static TreeSize directorySize(const std::filesystem::path& folder, EntryBudget& budget,
                                  const CancellationToken& cancel);

    // The last path component, without its extension when that is exactly "app".
    static QString displayName(const std::filesystem::path& url);

    // All of `bytes` when `parent`/`name` is one of the reclaimable folders and `bytes` is
    // positive; otherwise nothing.
    std::optional<qint64> reclaimableBytes(const std::filesystem::path& parent, const std::filesystem::path& name,
                                           qint64 bytes) const;

    // Largest first; equal sizes by name (canonically normalized, case-sensitive); full ties
    // keep their order.
    static void sortNodes(std::vector<SpaceNode>& nodes);
    // Sorts, keeps the first `limit` and sums the rest.
    static SpaceListing makeListing(std::vector<SpaceNode> nodes, int limit, bool partial);

    // makeListing of the nodes added so far, kept up to date as they come: the leading `limit`
    // nodes in order with their sort keys, and sums over the rest. Adding costs at most one
    // insertion among `limit` nodes and a listing copies only those, so a report after each
    // child stays cheap however many children the folder has.
    class RunningListing {
    public:
        explicit RunningListing(int limit);
        void add(SpaceNode node);
        std::size_t count() const { return m_count; }
        // Equal to makeListing of the added nodes, in the order added.
        SpaceListing listing(bool partial) const;
        SpaceListing take(bool partial);

    private:
        struct Ranked {
            SpaceNode node;
            std::u32string key;
        };
        static bool before(const Ranked& a, const Ranked& b);
        void addToRemainder(qint64 bytes);

        std::size_t m_limit;
        std::vector<Ranked> m_leading;
        std::size_t m_count = 0;
        qint64 m_totalBytes = 0;
        int m_remainderCount = 0;
        qint64 m_remainderBytes = 0;
    };

private:
    std::vector<std::filesystem::path> m_reclaimableFolders;
    std::shared_ptr<const platform::DiskVolumes> m_volumes;
    Clock m_clock;
};
