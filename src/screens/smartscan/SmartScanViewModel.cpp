/*
 * Scans four sources one after another, turns what they find into groups of selectable entries,
 * and removes the chosen ones after a confirmation. The scan is a chain of callbacks: each phase
 * appends its group to a shared Scan and starts the next, and only the last one merges the groups,
 * so that no path is offered twice, and publishes them. Edits then act on the published groups and
 * signal when something changed. Cleaning works from a snapshot taken when the confirmation opens,
 * which is split into batches by removal scope. When a removal finishes, a new scan starts.
 */
#include "screens/smartscan/SmartScanViewModel.h"

#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "models/BrowserDataKind.h"
#include "models/CleanCategoryID.h"
#include "platform/DesktopLocations.h"
#include "platform/HomeFolder.h"
#include "platform/RunningApplications.h"
#include "services/AppServices.h"
#include "services/BrowserCleaning.h"
#include "services/CleanerService.h"
#include "services/DeveloperCleaning.h"
#include "services/LargeFileScanning.h"
#include "services/Scanning.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

// ---- groups and entries ----

std::vector<SmartEntry> SmartGroup::selectedEntries() const
{
    std::vector<SmartEntry> chosen;
    for (const SmartEntry& entry : entries)
        if (entry.isChosen())
            chosen.push_back(entry);
    return chosen;
}

// Disabled entries are skipped, so they never keep a group from counting as fully selected. A
// group with no enabled entry, an empty one included, gives false rather than a vacuous true.
bool SmartGroup::allSelected() const
{
    bool anyEnabled = false;
    for (const SmartEntry& entry : entries) {
        if (!entry.isEnabled)
            continue;
        anyEnabled = true;
        if (!entry.isSelected)
            return false;
    }
    return anyEnabled;
}

// Counts every entry, chosen or not; selectedBytes is the figure that follows the selection.
qint64 SmartGroup::totalBytes() const
{
    qint64 total = 0;
    for (const SmartEntry& entry : entries)
        total += entry.sizeBytes;
    return total;
}

// The scope set here later decides which removal batch the group's entries join. An id other than
// the four known ones gives a group with only its id filled in.
SmartGroup SmartScanViewModel::makeGroup(const QString& id)
{
    SmartGroup group;
    group.id = id;
    if (id == kSystem) {
        group.titleKey = QStringLiteral("smart.group.system");
        group.icon = QStringLiteral("internaldrive.fill");
        group.tint = SmartTint::blue;
        group.scope = RemovalScope::cleaning;
    } else if (id == kDeveloper) {
        group.titleKey = QStringLiteral("smart.group.developer");
        group.icon = QStringLiteral("hammer.fill");
        group.tint = SmartTint::developer;
        group.scope = RemovalScope::cleaning;
    } else if (id == kLarge) {
        group.titleKey = QStringLiteral("smart.group.large");
        group.icon = QStringLiteral("doc.fill");
        group.tint = SmartTint::indigo;
        group.scope = RemovalScope::userFiles;
    } else if (id == kBrowser) {
        group.titleKey = QStringLiteral("smart.group.browser");
        group.icon = QStringLiteral("safari.fill");
        group.tint = SmartTint::teal;
        group.scope = RemovalScope::browserData;
    }
    return group;
}

// Flattens the per-category results into one list, with the category's localized title kept as
// each entry's detail. Only items rated safe start out selected.
std::vector<SmartEntry> SmartScanViewModel::entriesFromResults(const std::vector<CategoryScanResult>& results)
{
    std::vector<SmartEntry> entries;
    for (const CategoryScanResult& result : results) {
        const QString detail = localized(titleKey(result.id()));
        for (const CleanableItem& item : result.items) {
            SmartEntry entry;
            entry.name = item.displayName;
            entry.detail = detail;
            entry.sizeBytes = item.sizeBytes;
            entry.safety = item.safety;
            entry.urls = {item.url};
            entry.isSelected = item.safety == SafetyLevel::safe;
            entries.push_back(std::move(entry));
        }
    }
    // Largest first; the stable sort leaves entries of equal size in the order the scanner gave
    // them. The order also matters to mergeGroups, where the earlier of two overlapping entries in
    // a group is the one kept.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SmartEntry& a, const SmartEntry& b) { return a.sizeBytes > b.sizeBytes; });
    return entries;
}

// The detail is the name of the containing folder, so a file at /home/u/Downloads/a.iso shows
// "Downloads". Large files are the user's own, so whatever safety the item carries they are marked
// caution and start unselected.
SmartEntry SmartScanViewModel::largeFileEntry(const CleanableItem& item)
{
    SmartEntry entry;
    entry.name = item.displayName;
    entry.detail = QString::fromStdString(platform::standardized(item.url).parent_path().filename().string());
    entry.sizeBytes = item.sizeBytes;
    entry.safety = SafetyLevel::caution;
    entry.urls = {item.url};
    entry.isSelected = false;
    entry.scannedAs = item.scannedAs;
    return entry;
}

// One entry stands for one kind of data in one browser and may cover several paths. The running
// check comes last on purpose: it overrides the preselection a safe kind would get and disables
// the entry, while the detail tells the user to quit the browser.
SmartEntry SmartScanViewModel::browserEntry(const BrowserDataItem& item, const QSet<QString>& running)
{
    const bool isRunning = running.intersects(bundleIdentifiers(item.browser));
    SmartEntry entry;
    entry.name = displayName(item.browser) + QStringLiteral(" \u00B7 ") + localized(labelKey(item.kind));
    if (isRunning)
        entry.detail = localizedFormat(QStringLiteral("browser.quitToClean"), {displayName(item.browser)});
    entry.sizeBytes = item.sizeBytes;
    entry.urls = item.paths;
    entry.browser = item.browser;
    entry.safety = safetyLevel(item.kind);
    entry.isSelected = entry.safety == SafetyLevel::safe;
    if (isRunning) {
        entry.isSelected = false;
        entry.isEnabled = false;
    }
    return entry;
}

// Megabytes are decimal here and the threshold has a floor of 10: a setting of 50 gives 50,000,000
// bytes, while 0 or 3 both give 10,000,000.
qint64 SmartScanViewModel::largeFileMinimum(qint64 thresholdMB)
{
    return std::max<qint64>(thresholdMB, 10) * 1'000'000;
}

// ---- the merge ----

namespace {

// The claimed paths as standardized texts, with every ancestor of each, in one table: a path
// overlaps the claims when it is in the table (it is a claim, or a claim lies inside it) or one
// of its ancestors is a claim. That is a few hash lookups per path rather than a walk over
// every claim.
class Claims {
public:
    // Only a sizing hint, with room for some ancestors beside each claim; the table still grows if
    // more are needed.
    void reserve(std::size_t paths) { m_paths.reserve(paths * 2); }

    // After a claim of /a/b/c the table holds that path as true and /a/b, /a and / as false. Then
    // /a/b overlaps because it is in the table, /a/b/c/d because its ancestor /a/b/c is true, and
    // /a/b/x does not, as its ancestors are all false. Cutting only at slashes keeps /a/b/cd apart
    // from /a/b/c.
    bool overlaps(std::string_view path) const
    {
        if (m_paths.find(path) != m_paths.end())
            return true;
        for (std::size_t cut = path.rfind('/'); cut != std::string_view::npos && cut > 0; cut = path.rfind('/', cut - 1))
            if (const auto found = m_paths.find(path.substr(0, cut)); found != m_paths.end() && found->second)
                return true;
        // The loop stops before the leading slash, where the cut would leave an empty text, so a
        // claim on the root itself has to be looked up separately.
        const auto root = m_paths.find(std::string_view("/"));
        return root != m_paths.end() && root->second;
    }

    // Keeps the rule that whenever a path is in the table, all its ancestors are too. overlaps
    // relies on it to find a claim that lies below the tested path.
    void claim(std::string_view path)
    {
        // The path may already be present as a mere ancestor, for example when one entry lists
        // both /a/b and /a. It is then promoted to a claim, since emplace would leave the old
        // false in place.
        if (const auto found = m_paths.find(path); found != m_paths.end())
            found->second = true;
        else
            m_paths.emplace(std::string(path), true);
        for (std::size_t cut = path.rfind('/'); cut != std::string_view::npos && cut > 0; cut = path.rfind('/', cut - 1)) {
            const std::string_view ancestor = path.substr(0, cut);
            if (m_paths.find(ancestor) != m_paths.end())
                break;   // its own ancestors came with it
            m_paths.emplace(std::string(ancestor), false);
        }
        // The loop above never reaches the root, so it is added here, as an ancestor only; a claim
        // on / made earlier keeps its true.
        if (m_paths.find(std::string_view("/")) == m_paths.end())
            m_paths.emplace("/", false);
    }

private:
    // The is_transparent tag, together with std::equal_to<>, lets find take a string_view
    // directly, so a lookup builds no temporary string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Path → whether it is a claim itself (else only the ancestor of one).
    std::unordered_map<std::string, bool, Hash, std::equal_to<>> m_paths;
};

// The standardized text of a path. Most paths from the scanners are standard already and are
// used as they are, without a copy; `spare` holds the text of one that had to be standardized.
std::string_view claimKey(const fs::path& path, std::string& spare)
{
    // The returned view points either into the path's own text or into `spare`, so both must
    // outlive it and stay unchanged while it is used. Anything relative, ending in a slash, or
    // holding an empty, "." or ".." component, such as /a/./b, takes the slower route through
    // standardized.
    const std::string& text = path.native();
    const bool plain = !text.empty() && text.front() == '/' && (text.size() == 1 || text.back() != '/')
        && text.find("//") == std::string::npos && text.find("/./") == std::string::npos
        && text.find("/../") == std::string::npos && !text.ends_with("/.") && !text.ends_with("/..");
    if (plain)
        return text;
    spare = platform::standardized(path).native();
    return spare;
}

} // namespace

// True when the paths are equal or either one contains the other, so the order of the arguments
// does not matter. It uses the same table as mergeGroups so that both apply one definition of
// overlap.
bool SmartScanViewModel::overlaps(const fs::path& a, const fs::path& b)
{
    std::string spareA, spareB;
    Claims claims;
    claims.claim(claimKey(b, spareB));
    return claims.overlaps(claimKey(a, spareA));
}

// Drops each entry that overlaps one already kept. The id list below sets the priority: browser
// data wins over developer data, then large files, then the system group. The groups themselves
// keep their positions in the vector, and a group whose id is not listed passes through unchanged
// and claims nothing.
std::vector<SmartGroup> SmartScanViewModel::mergeGroups(std::vector<SmartGroup> groups)
{
    Claims claims;
    std::size_t paths = 0;
    for (const SmartGroup& group : groups)
        for (const SmartEntry& entry : group.entries)
            paths += entry.urls.size();
    claims.reserve(paths);
    for (const QString& id : {kBrowser, kDeveloper, kLarge, kSystem}) {
        const auto found = std::find_if(groups.begin(), groups.end(), [&](const SmartGroup& g) { return g.id == id; });
        if (found == groups.end())
            continue;
        std::vector<SmartEntry> kept;
        kept.reserve(found->entries.size());
        for (SmartEntry& entry : found->entries) {
            // Every url is tested before any is claimed: an entry never overlaps itself.
            std::vector<std::string> spare(entry.urls.size());
            // The views may point into the strings of `spare`, which is therefore created at full
            // length: growing it would move the strings and leave earlier views dangling.
            std::vector<std::string_view> keys;
            keys.reserve(entry.urls.size());
            bool overlapping = false;
            for (std::size_t i = 0; i < entry.urls.size() && !overlapping; ++i) {
                keys.push_back(claimKey(entry.urls[i], spare[i]));
                overlapping = claims.overlaps(keys.back());
            }
            // One overlapping path drops the whole entry, and none of its paths are claimed, so it
            // cannot block entries that come later.
            if (overlapping)
                continue;
            // claim copies the text into the table, so nothing there refers to the entry once it
            // has been moved into `kept`.
            for (const std::string_view key : keys)
                claims.claim(key);
            kept.push_back(std::move(entry));
        }
        found->entries = std::move(kept);
    }
    return groups;
}

// ---- the view model ----

// One scan's groups, built phase by phase and published once at the end.
struct SmartScanViewModel::Scan {
    // Held by a shared_ptr that each phase's callback captures, so it lives as long as a callback
    // still needs it.
    ScanRun run;
    std::vector<SmartGroup> groups;
};

// The parameter hides the services() method of the same name, hence the explicit this->.
SmartScanViewModel::SmartScanViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
    , m_running(this->services().cleaner->facilities().runningApplications)
{
}

void SmartScanViewModel::setRunningApplications(std::shared_ptr<const platform::RunningApplications> running)
{
    m_running = std::move(running);
}

// Asked afresh on each call, so callers see the present state rather than the one at scan time.
// Without a source the set is empty and every browser counts as not running.
QSet<QString> SmartScanViewModel::runningIdentifiers() const
{
    return m_running ? m_running->bundleIdentifiers() : QSet<QString>();
}

// The pointer leads into m_groups, so it must not be kept across setGroups, which replaces the
// whole vector. An unknown id gives null.
const SmartGroup* SmartScanViewModel::group(const QString& id) const
{
    const auto found = std::find_if(m_groups.begin(), m_groups.end(), [&](const SmartGroup& g) { return g.id == id; });
    return found == m_groups.end() ? nullptr : &*found;
}

// Reuses the const lookup; casting the const away is valid because m_groups is reached here
// through a non-const object.
SmartGroup* SmartScanViewModel::findGroup(const QString& id)
{
    return const_cast<SmartGroup*>(std::as_const(*this).group(id));
}

qint64 SmartScanViewModel::totalBytes() const
{
    qint64 total = 0;
    for (const SmartGroup& group : m_groups)
        total += group.totalBytes();
    return total;
}

// Counts entries, not paths: a chosen browser entry with three paths adds one.
int SmartScanViewModel::selectedCount() const
{
    int count = 0;
    for (const SmartGroup& group : m_groups)
        count += int(std::count_if(group.entries.begin(), group.entries.end(),
                                   [](const SmartEntry& entry) { return entry.isChosen(); }));
    return count;
}

qint64 SmartScanViewModel::selectedBytes() const
{
    qint64 total = 0;
    for (const SmartGroup& group : m_groups)
        for (const SmartEntry& entry : group.entries)
            if (entry.isChosen())
                total += entry.sizeBytes;
    return total;
}

void SmartScanViewModel::setGroups(std::vector<SmartGroup> groups)
{
    m_groups = std::move(groups);
    emit groupsChanged();
}

void SmartScanViewModel::setPhase(const char* key, double fraction)
{
    setProgress(ScanProgress{fraction, localized(QString::fromUtf8(key)), std::nullopt});
}

// ---- scanning ----

void SmartScanViewModel::startScan(bool preserveOutcome)
{
    // When beginScan yields no run, nothing is touched and the groups on show stay as they are.
    const std::optional<ScanRun> run = beginScan(preserveOutcome);
    if (!run)
        return;
    // Old findings go before the first phase starts, and the signal is sent only if there were
    // any.
    if (!m_groups.empty())
        setGroups({});
    auto scan = std::make_shared<Scan>();
    scan->run = *run;
    runSystemPhase(std::move(scan));
}

// First link of the chain. The fraction each phase sets is the share of the four phases already
// done: 0, 0.25, 0.5 and 0.75, with publish setting 1.0.
void SmartScanViewModel::runSystemPhase(std::shared_ptr<Scan> scan)
{
    setPhase("smart.phase.system", 0);
    receive(scan->run,
            services().scanner->scan({CleanCategoryID::userCache, CleanCategoryID::userLogs}, scan->run.cancel),
            [this, scan](std::vector<CategoryScanResult> results) {
                SmartGroup group = makeGroup(kSystem);
                group.entries = entriesFromResults(results);
                scan->groups.push_back(std::move(group));
                runDeveloperPhase(scan);
            });
}

void SmartScanViewModel::runDeveloperPhase(std::shared_ptr<Scan> scan)
{
    setPhase("smart.phase.developer", 0.25);
    // Categories without a folder on this desktop come back without a result at all.
    receive(scan->run,
            services().developer->scan({CleanCategoryID::xcodeDerivedData, CleanCategoryID::xcodeArchives,
                                        CleanCategoryID::simulatorCache, CleanCategoryID::gradleCache},
                                       scan->run.cancel),
            [this, scan](std::vector<CategoryScanResult> results) {
                SmartGroup group = makeGroup(kDeveloper);
                group.entries = entriesFromResults(results);
                scan->groups.push_back(std::move(group));
                runLargeFilePhase(scan);
            });
}

// Looks only in the downloads and desktop folders. The threshold is read when this phase starts,
// so a changed setting takes effect with the next scan.
void SmartScanViewModel::runLargeFilePhase(std::shared_ptr<Scan> scan)
{
    setPhase("smart.phase.large", 0.5);
    const platform::DesktopLocations locations = services().safety.locations();
    std::vector<fs::path> roots{locations.downloads(), locations.desktop()};
    const qint64 minimum = largeFileMinimum(services().settings->downloadsThresholdMB());
    receive(scan->run, services().largeFiles->scan(std::move(roots), minimum, scan->run.cancel),
            [this, scan](std::vector<CleanableItem> items) {
                SmartGroup group = makeGroup(kLarge);
                group.entries.reserve(items.size());
                for (const CleanableItem& item : items)
                    group.entries.push_back(largeFileEntry(item));
                scan->groups.push_back(std::move(group));
                runBrowserPhase(scan);
            });
}

void SmartScanViewModel::runBrowserPhase(std::shared_ptr<Scan> scan)
{
    // Two requests in a row, as the data items can only be asked for once the installed browsers
    // are known. Both belong to the same run and to the same progress step.
    setPhase("smart.phase.browser", 0.75);
    receive(scan->run, services().browser->installedBrowsers(), [this, scan](std::vector<BrowserKind> browsers) {
        receive(scan->run, services().browser->dataItems(std::move(browsers), scan->run.cancel),
                [this, scan](std::vector<BrowserDataItem> items) {
                    // Read once the items have arrived, not when the scan began, so a browser
                    // opened during the earlier phases is still shown as running. Login data is
                    // left out entirely unless risky items are enabled.
                    const bool showRisky = services().settings->showRiskyItems();
                    const QSet<QString> running = runningIdentifiers();
                    SmartGroup group = makeGroup(kBrowser);
                    for (const BrowserDataItem& item : items)
                        if (showRisky || item.kind != BrowserDataKind::loginData)
                            group.entries.push_back(browserEntry(item, running));
                    scan->groups.push_back(std::move(group));
                    publish(scan);
                });
    });
}

// Merging comes before the removal of empty groups because it can itself empty one, for example
// when every system entry lies inside a developer path. The groups are set before finishScan, so
// they are in place by the time the run is ended.
void SmartScanViewModel::publish(std::shared_ptr<Scan> scan)
{
    std::vector<SmartGroup> merged = mergeGroups(std::move(scan->groups));
    std::erase_if(merged, [](const SmartGroup& group) { return group.entries.empty(); });
    setGroups(std::move(merged));
    // Starts from a copy of the current progress, so the last phase's text stays and only the
    // fraction moves to 1.0.
    ScanProgress done = progress();
    done.fractionCompleted = 1.0;
    setProgress(std::move(done));
    finishScan(scan->run);
}

// ---- editing ----

void SmartScanViewModel::setEntrySelected(const QString& groupId, const QUuid& entryId, bool selected)
{
    // An unknown group or entry, or a value that is already set, changes nothing and sends no
    // signal.
    SmartGroup* group = findGroup(groupId);
    if (!group)
        return;
    for (SmartEntry& entry : group->entries)
        if (entry.id == entryId) {
            // A running browser's data cannot be chosen.
            if (!entry.isEnabled || entry.isSelected == selected)
                return;
            entry.isSelected = selected;
            emit groupsChanged();
            return;
        }
}

// For callers that know only the entry's id: finds its group and leaves the rules to
// setEntrySelected. It returns right after that call, so the loops do not go on over m_groups once
// receivers of the signal have run.
void SmartScanViewModel::setItemSelected(const QUuid& entryId, bool selected)
{
    for (const SmartGroup& group : m_groups)
        for (const SmartEntry& entry : group.entries)
            if (entry.id == entryId) {
                setEntrySelected(group.id, entryId, selected);
                return;
            }
}

// Selects everything unless all enabled entries are selected already, in which case it clears
// them. With three enabled entries, two of them selected, the first call selects the third and the
// next call clears all three; disabled entries stay untouched. If no entry is enabled, nothing
// changes and no signal is sent.
void SmartScanViewModel::toggleGroupSelection(const QString& groupId)
{
    SmartGroup* group = findGroup(groupId);
    if (!group)
        return;
    const bool select = !group->allSelected();
    bool changed = false;
    for (SmartEntry& entry : group->entries)
        if (entry.isEnabled && entry.isSelected != select) {
            entry.isSelected = select;
            changed = true;
        }
    if (changed)
        emit groupsChanged();
}

// The flag lives in the group, so it starts from its default again after each scan, which builds
// new groups.
void SmartScanViewModel::toggleExpanded(const QString& groupId)
{
    if (SmartGroup* group = findGroup(groupId)) {
        group->isExpanded = !group->isExpanded;
        emit groupsChanged();
    }
}

// ---- cleaning ----

std::vector<CleanableItem> SmartScanViewModel::confirmItems(const std::vector<SmartGroup>& groups)
{
    // Builds the list to confirm, one item per chosen entry, with its first path standing for the
    // rest. performClean does not build its batches from these items but from m_pendingGroups,
    // where all the paths are, so the "/" used for an entry without paths does not reach a batch.
    std::vector<CleanableItem> items;
    for (const SmartGroup& group : groups)
        for (const SmartEntry& entry : group.entries) {
            if (!entry.isChosen())
                continue;
            CleanableItem item;
            item.url = entry.urls.empty() ? fs::path("/") : entry.urls.front();
            item.displayName = entry.name;
            item.detail = entry.detail;
            item.sizeBytes = entry.sizeBytes;
            item.safety = entry.safety;
            item.categoryID = CleanCategoryID::userCache;
            item.isDirectory = true;
            item.isSelected = false;
            items.push_back(std::move(item));
        }
    return items;
}

void SmartScanViewModel::requestClean()
{
    if (selectedCount() < 1 || isCleaning() || isScanning())
        return;
    // The items to confirm and the groups to clean come from one copy, so a selection changed
    // while the confirmation is open does not alter what gets removed. The copy is kept only if
    // the confirmation really opened.
    std::vector<SmartGroup> snapshot = m_groups;
    if (openConfirm(confirmItems(snapshot), RemovalMode::trash))
        m_pendingGroups = std::move(snapshot);
}

void SmartScanViewModel::performClean()
{
    if (isCleaning() || pendingItems().empty())
        return;
    // Checked again here because a browser may have been started since the scan, when its entry
    // was still enabled.
    const QSet<QString> running = runningIdentifiers();
    std::vector<CleanFailure> refusals;
    // One batch per scope, in the order the scopes first appear.
    std::vector<RemovalBatch> batches;
    for (const SmartGroup& group : m_pendingGroups)
        for (const SmartEntry& entry : group.entries) {
            if (!entry.isChosen())
                continue;
            // A running browser costs only its own entries: each is recorded as a failure, and the
            // remaining entries go ahead.
            if (entry.browser && running.intersects(bundleIdentifiers(*entry.browser))) {
                refusals.push_back(CleanFailure{
                    QUuid::createUuid(), entry.urls.empty() ? fs::path("/") : entry.urls.front(),
                    localizedFormat(QStringLiteral("browser.runningError"), {displayName(*entry.browser)})});
                continue;
            }
            // Groups that share a scope share a batch. With all four groups chosen there are
            // three: system and developer items together under cleaning, then userFiles, then
            // browserData.
            auto batch = std::find_if(batches.begin(), batches.end(),
                                      [&](const RemovalBatch& b) { return b.scope == group.scope; });
            if (batch == batches.end())
                batch = batches.insert(batches.end(), RemovalBatch{{}, RemovalMode::trash, group.scope});
            // Unlike the confirmation list, this makes one item per path, so an entry with three
            // paths and 300 bytes becomes items of 300, 0 and 0 bytes and the batch total stays
            // right.
            for (std::size_t i = 0; i < entry.urls.size(); ++i) {
                CleanableItem item;
                item.url = entry.urls[i];
                item.displayName = entry.name;
                // A browser entry's size is counted once, on its first path.
                item.sizeBytes = i == 0 ? entry.sizeBytes : 0;
                item.safety = entry.safety;
                item.categoryID = CleanCategoryID::userCache;
                item.isDirectory = true;
                item.isSelected = false;
                item.scannedAs = entry.scannedAs;
                batch->items.push_back(std::move(item));
            }
        }
    runRemoval(std::move(batches), std::move(refusals));
}

// Counts entries, matching the rows the user confirmed, rather than files. An entry counts only if
// none of its paths failed: with three paths and one failure it adds nothing. It reads
// m_pendingGroups, so the snapshot must still be there when this runs.
qint64 SmartScanViewModel::removedRows(const std::vector<RemovalBatch>&, const CleanOutcome& outcome) const
{
    // Paths are compared by their exact text, which works because the batches were filled with
    // these same urls.
    const std::unordered_set<std::string> stayed = failedPaths(outcome);
    // Refusals of a running browser name their entry's first path, so they count as stayed too.
    qint64 rows = 0;
    for (const SmartGroup& group : m_pendingGroups)
        for (const SmartEntry& entry : group.entries)
            if (entry.isChosen() && !entry.urls.empty()
                && std::none_of(entry.urls.begin(), entry.urls.end(),
                                [&](const fs::path& url) { return stayed.contains(url.native()); }))
                ++rows;
    return rows;
}

// Must come after removedRows, which needs the snapshot to count what was removed.
void SmartScanViewModel::clearPendingState()
{
    m_pendingGroups.clear();
}

// The removal has made the listed findings out of date, so they are scanned again; passing true
// asks for the outcome of this clean to be preserved through the new scan.
void SmartScanViewModel::removalFinished(const std::vector<RemovalBatch>&, const CleanOutcome&)
{
    startScan(true);
}
