#pragma once

#include "models/BrowserDataItem.h"
#include "models/BrowserKind.h"
#include "models/CategoryScanResult.h"
#include "models/SafetyLevel.h"
#include "platform/FileMetadata.h"
#include "screens/common/CleaningViewModel.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class RunningApplications;
}

// One selectable line of a smart-scan group: a cache folder, a developer cache, a large file,
// or one kind of one browser's data (then several paths). Compared member by member, id too.
struct SmartEntry {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> detail;
    qint64 sizeBytes = 0;
    SafetyLevel safety = SafetyLevel::safe;
    std::vector<std::filesystem::path> urls;
    bool isSelected = false;
    // False only for data of a browser that is running: it can be neither chosen nor removed.
    bool isEnabled = true;
    std::optional<BrowserKind> browser;
    // The file a large-file entry stands for, as the scan saw it; the removal refuses it once
    // something else lies under its name.
    std::optional<platform::FileIdentity> scannedAs;

    // Chosen for cleaning: selected and enabled.
    bool isChosen() const { return isSelected && isEnabled; }

    friend bool operator==(const SmartEntry&, const SmartEntry&) = default;
};

// The colour of a group, named here and resolved by the screen for the scheme it draws in.
enum class SmartTint { blue, developer, indigo, teal, gray };

// One group of results: where its entries come from and the scope they are removed under.
struct SmartGroup {
    QString id;          // "system", "developer", "large", "browser"
    QString titleKey;
    QString icon;
    SmartTint tint = SmartTint::gray;
    RemovalScope scope = RemovalScope::cleaning;
    std::vector<SmartEntry> entries;
    bool isExpanded = true;

    // The chosen entries, in order.
    std::vector<SmartEntry> selectedEntries() const;
    // At least one enabled entry, and every enabled entry selected.
    bool allSelected() const;
    // Every entry's size, chosen or not.
    qint64 totalBytes() const;
};

// The smart scan: one pass over caches and logs, developer caches, large files in Downloads
// and on the Desktop, and browser data; the findings de-duplicated by path across the four and
// shown as up to four groups the user ticks; the chosen entries moved to the Trash, one batch
// per removal scope, then a new scan that keeps the outcome for the banner.
class SmartScanViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    // The group ids in display order.
    static inline const QString kSystem = QStringLiteral("system");
    static inline const QString kDeveloper = QStringLiteral("developer");
    static inline const QString kLarge = QStringLiteral("large");
    static inline const QString kBrowser = QStringLiteral("browser");

    explicit SmartScanViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // Which applications run, read when a scan reaches its browser phase and when a clean
    // starts. The removal engine's own view by default.
    void setRunningApplications(std::shared_ptr<const platform::RunningApplications> running);

    // The result of the last finished scan; empty while scanning and after a stopped scan.
    const std::vector<SmartGroup>& groups() const { return m_groups; }
    const SmartGroup* group(const QString& id) const;

    // Every entry of every group, chosen or not: the recoverable total.
    qint64 totalBytes() const;
    // The chosen entries over all groups, and their sizes.
    int selectedCount() const;
    qint64 selectedBytes() const;

    // Starts a scan over the four sources, or nothing while cleaning; a running scan is dropped
    // and replaced. Clears the groups, and the last outcome unless `preserveOutcome`.
    void startScan(bool preserveOutcome);
    void requestScan() override { startScan(false); }

    // Edits of one group, found by id; an unknown group or entry changes nothing.
    void setEntrySelected(const QString& groupId, const QUuid& entryId, bool selected);
    // Ticks every enabled entry when not all of them are, else unticks them; disabled entries
    // keep their state.
    void toggleGroupSelection(const QString& groupId);
    void toggleExpanded(const QString& groupId);
    // Any group's entry, by id.
    void setItemSelected(const QUuid& entryId, bool selected) override;

    // Opens the confirm sheet over the chosen entries (always proposing the Trash), or nothing
    // with none chosen, while scanning or while cleaning.
    void requestClean();
    // The confirmed clean: chosen entries of a browser running now are refused, one failure
    // each; the rest go to the Trash in one batch per scope; then a scan that keeps the outcome.
    void performClean();

    // ---- the steps of a scan, for tests and benchmarks ----

    // The four groups as built, entries empty.
    static SmartGroup makeGroup(const QString& id);
    // One entry per item, in result and item order; safe items selected; then largest first.
    static std::vector<SmartEntry> entriesFromResults(const std::vector<CategoryScanResult>& results);
    // A large file: caution whatever the finder says, unselected, its parent folder's name as detail.
    static SmartEntry largeFileEntry(const CleanableItem& item);
    // One browser's kind of data, disabled and unticked while that browser runs.
    static SmartEntry browserEntry(const BrowserDataItem& item, const QSet<QString>& running);
    // The larger of the threshold and 10 megabytes, in bytes of 10^6.
    static qint64 largeFileMinimum(qint64 thresholdMB);
    // Drops entries whose paths an earlier claim overlaps, claiming browser, developer, large,
    // then system; the groups keep their order.
    static std::vector<SmartGroup> mergeGroups(std::vector<SmartGroup> groups);
    // Whether two paths are equal or one lies inside the other, by whole components of their
    // standardized forms.
    static bool overlaps(const std::filesystem::path& a, const std::filesystem::path& b);

    // The items the confirm sheet lists for the chosen entries, group by group.
    static std::vector<CleanableItem> confirmItems(const std::vector<SmartGroup>& groups);

signals:
    void groupsChanged();

protected:
    void clearPendingState() override;
    // The confirmed entries that went: a browser's entry stands for the folders of every
    // profile and counts once, as the confirmation counts it, when none of its paths stayed.
    qint64 removedRows(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) const override;
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    struct Scan;
    void setPhase(const char* key, double fraction);
    void setGroups(std::vector<SmartGroup> groups);
    SmartGroup* findGroup(const QString& id);
    void runSystemPhase(std::shared_ptr<Scan> scan);
    void runDeveloperPhase(std::shared_ptr<Scan> scan);
    void runLargeFilePhase(std::shared_ptr<Scan> scan);
    void runBrowserPhase(std::shared_ptr<Scan> scan);
    void publish(std::shared_ptr<Scan> scan);
    QSet<QString> runningIdentifiers() const;

    std::vector<SmartGroup> m_groups;
    std::vector<SmartGroup> m_pendingGroups;   // the groups as they were when the clean was asked
    std::shared_ptr<const platform::RunningApplications> m_running;
};
