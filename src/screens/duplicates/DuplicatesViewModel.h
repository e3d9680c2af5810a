#pragma once

#include "common/SafetyGuard.h"
#include "models/DuplicateFile.h"
#include "models/DuplicateGroup.h"
#include "models/DuplicateScanProgress.h"
#include "models/DuplicateScanResult.h"
#include "screens/common/CleaningViewModel.h"
#include "screens/duplicates/DuplicateFinding.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The duplicates screen: the folders to search, a scan through the duplicate finder, the groups
// of identical files it finds, which copies the safety policy lets go, one kept copy per group
// that can never be chosen, the user's choice, and the confirmed copies moved to the Trash (never
// deleted for good) through the finder, which checks every one again before it goes.
//
// Names of the base: `isScanning`, `hasScanned`, `showConfirm` is the review sheet being open,
// `isCleaning` a move to the Trash running, `lastOutcome` that move's outcome.
//
// Nothing scans by itself. Progress and results of a scan apply only while it is the current one:
// a new scan, Stop and the model's end each leave the older ones behind. A confirmed move runs on
// without the model; only its pruning of the groups is dropped.
class DuplicatesViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    // The finder's limits for this screen.
    static constexpr qint64 kMinimumFileSize = 1'000'000;
    static constexpr qint64 kMaximumCandidates = 200'000;
    // Groups listed after a scan starts, and added by each Show more.
    static constexpr int kPageSize = 60;

    // What the model reads of the disk: whether something is at a path (links followed), and
    // where a symbolic link at the path itself leads.
    struct Disk {
        std::function<bool(const std::filesystem::path&)> exists;
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> linkTarget;
        static Disk real();
    };
    using Clock = std::function<QDateTime()>;

    // `home` as the system reports it (not standardized); the finder is the container's real one
    // unless given.
    DuplicatesViewModel(AppServices* services, std::filesystem::path home,
                        std::shared_ptr<DuplicateFinding> finder = nullptr, Disk disk = Disk::real(),
                        Clock clock = {}, QObject* parent = nullptr);
    ~DuplicatesViewModel() override;

    const std::filesystem::path& home() const { return m_home; }

    // ---- folders ----

    const std::vector<std::filesystem::path>& roots() const { return m_roots; }
    // The default folders that exist, in the finder's order.
    std::vector<std::filesystem::path> defaultFolders() const;
    // Each path standardized and appended unless already listed; never removes one.
    void addFolders(const std::vector<std::filesystem::path>& paths);
    // Every entry equal to `url`.
    void removeFolder(const std::filesystem::path& url);
    // Back to defaultFolders().
    void resetFolders();
    // Where a listed folder that is itself a symbolic link leads: the finder never walks it.
    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& root) const;
    // What a chip calls a folder: its last component, without an ".app" extension.
    static QString chipName(const std::filesystem::path& root);
    // The chip's line under the name for a linked folder ("not scanned: a link to …"), else empty.
    QString chipNote(const std::filesystem::path& root) const;

    // ---- scanning ----

    // Starts a scan over the listed folders, or nothing with none or while trashing; a running
    // scan is dropped and replaced. Clears the groups, choices, keepers and last outcome.
    void startScan();
    // Stops the running scan: nothing of it arrives any more, and it is marked cancelled.
    void cancelScan();

    const DuplicateScanProgress& scanProgress() const { return m_progress; }
    bool truncated() const { return m_truncated; }
    const std::optional<QDateTime>& finishedAt() const { return m_finishedAt; }
    // Stopped by the user, or the finder came back cut short by cancellation.
    bool wasCancelled() const { return wasInterrupted() || m_resultCancelled; }

    // ---- groups ----

    const std::vector<DuplicateGroup>& groups() const { return m_groups; }
    const DuplicateGroup* group(const QString& id) const;
    int visibleGroupCount() const { return m_visibleGroupCount; }
    void showMore();

    // The copy kept: the one the user chose, else the group's first.
    std::filesystem::path keeper(const DuplicateGroup& group) const;
    // The keeper's file first (when it is one of the group's), then the rest in the group's order.
    std::vector<DuplicateFile> orderedFiles(const DuplicateGroup& group) const;
    // Whether the policy lets this file of this group go; nothing when the file is not known.
    std::optional<bool> removable(const QString& groupId, const std::filesystem::path& url) const;

    qint64 wastedBytes() const;
    qint64 duplicateCount() const;

    // ---- choosing ----

    bool isSelected(const QString& groupId, const std::filesystem::path& url) const;
    // Every chosen path (for checks and tests; the screen asks per file).
    std::set<std::filesystem::path> selection() const;
    int selectedCount() const;
    // Chosen files in group order, then file order.
    std::vector<DuplicateFile> selectedFiles() const;
    qint64 selectedBytes() const;

    // Flips the file's choice, unless it is the group's keeper or not removable (or unknown).
    void toggleSelection(const std::filesystem::path& url, const QString& groupId);
    // Keeps `url` in the group from now on and unchooses it; the former keeper stays unchosen.
    void setKeeper(const std::filesystem::path& url, const QString& groupId);
    // Chooses every removable copy that is not its group's keeper, in every group, listed or not.
    void selectDuplicates();
    void clearSelection();

    // ---- reviewing and trashing ----

    // Opens the review over the chosen files; nothing with none, while scanning or trashing.
    void requestReview();
    // The files the review lists and the move sends.
    const std::vector<DuplicateFile>& pending() const { return m_pending; }
    // Cancel of the review sheet.
    void cancelReview() { cancelConfirm(); }
    // The review's confirm: the pending files go to the finder's move to the Trash.
    void moveToTrash();

    // ---- what the screen shows (pure, for tables) ----

    enum class Status { none, scanning, cancelled, done };
    Status status() const;
    // The status eyebrow's text, empty for none.
    QString statusText() const;

    enum class ResultsView { idle, nothing, results, empty, cancelledEmpty };
    ResultsView resultsView() const;

    struct PhaseDisplay {
        bool indeterminate = true;
        double value = 0;   // 0…1, when determinate
        QString caption;
        friend bool operator==(const PhaseDisplay&, const PhaseDisplay&) = default;
    };
    static PhaseDisplay phaseDisplay(const DuplicateScanProgress& progress);

    // ---- the steps of a scan, for tests and benchmarks ----

    // For every file of every group, in order: whether the policy allows removing it.
    static std::vector<std::vector<bool>> removableFlags(const std::vector<DuplicateGroup>& groups,
                                                         const SafetyGuard& policy);

signals:
    void rootsChanged();
    void scanProgressChanged();
    // The groups, their removability, truncation, the end time or cancellation changed.
    void resultsChanged();
    void selectionChanged();
    void keepersChanged();
    void visibleGroupCountChanged();
    void pendingChanged();

protected:
    void clearPendingState() override;
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    struct ProgressRelay;
    struct FileRef {
        std::size_t group;
        std::size_t file;
    };

    std::optional<FileRef> find(const QString& groupId, const std::filesystem::path& url) const;
    std::optional<std::size_t> groupIndex(const QString& groupId) const;
    void setRoots(std::vector<std::filesystem::path> roots);
    void setScanProgress(DuplicateScanProgress progress);
    void applyResult(DuplicateScanResult result, std::vector<std::vector<bool>> removable);
    void reindex();
    QDateTime now() const;

    std::filesystem::path m_home;
    std::shared_ptr<DuplicateFinding> m_finder;
    Disk m_disk;
    Clock m_clock;

    std::vector<std::filesystem::path> m_roots;
    std::vector<std::optional<std::filesystem::path>> m_rootLinks;   // by root

    DuplicateScanProgress m_progress;
    std::vector<DuplicateGroup> m_groups;
    // By group, then file: bit 0 removable, bit 1 chosen.
    std::vector<std::vector<std::uint8_t>> m_flags;
    QHash<QString, std::size_t> m_indexById;
    bool m_truncated = false;
    std::optional<QDateTime> m_finishedAt;
    bool m_resultCancelled = false;
    QHash<QString, std::filesystem::path> m_keepers;
    int m_visibleGroupCount = kPageSize;
    std::vector<DuplicateFile> m_pending;

    std::shared_ptr<ProgressRelay> m_relay;
};
