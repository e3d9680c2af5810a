/*
 * Finds duplicate files in a list of folders, keeps which copies the user has chosen and sends the
 * chosen ones to the Trash. A scan has two background steps, the finder's search and then a
 * removability check, and applyResult stores the outcome of both in m_groups and m_flags. These
 * two run in step: m_flags[g][f] describes m_groups[g].files[f], and m_indexById turns a group id
 * into g, so whoever changes the groups must rebuild the flags and call reindex. A review copies
 * the chosen files into m_pending, the confirmed removal reads them from there, and
 * removalFinished takes the files that went out of the groups. Progress reports travel on their
 * own path through ProgressRelay.
 */
#include "screens/duplicates/DuplicatesViewModel.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "platform/HomeFolder.h"
#include "services/AppServices.h"
#include "services/DuplicateFinder.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Bits of one file's entry in m_flags. This one is set by applyResult from the safety check and
// then stays for the life of the result; changes to the choice must preserve it.
constexpr std::uint8_t kRemovable = 1;
// Set along with kRemovable by the choosing methods, so a chosen file reads 3, a removable one not
// chosen 1, and a refused one 0.
constexpr std::uint8_t kChosen = 2;

// Reads the path's bytes as UTF-8. Bytes that are not valid UTF-8 do not survive the conversion,
// so the text is for showing and must not be turned back into a path.
QString displayPath(const fs::path& path)
{
    const std::string& bytes = path.native();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// The bridge from the finder's thread to the model, as the base's: the worker leaves its latest
// report and posts one delivery while none waits; the model unhooks itself under the lock when
// it goes, so a worker never posts to a destroyed model.
struct DuplicatesViewModel::ProgressRelay {
    std::mutex mutex;
    DuplicatesViewModel* receiver = nullptr;
    // The scan whose reports are welcome; a report carrying another ticket is dropped before it
    // can touch latest.
    ResultGuard::Ticket ticket = 0;
    std::optional<DuplicateScanProgress> latest;
    // True from the moment a delivery is queued until it runs and empties latest. Meanwhile new
    // reports overwrite latest, so a fast scan cannot flood the event queue.
    bool posted = false;
};

// Both probes use the error_code overloads, so a folder that cannot be read counts as absent or as
// no link instead of throwing.
DuplicatesViewModel::Disk DuplicatesViewModel::Disk::real()
{
    Disk disk;
    disk.exists = [](const fs::path& path) {
        std::error_code error;
        return fs::exists(path, error);
    };
    disk.linkTarget = [](const fs::path& path) -> std::optional<fs::path> {
        std::error_code error;
        // symlink_status looks at the link itself; status would follow it and never report a link.
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return std::nullopt;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        // A relative target counts from the folder holding the link: /a/b/pics pointing to ../c
        // gives /a/b/../c before it is standardized. One step is read, so a link to another link
        // yields that second link.
        return platform::standardized(target.is_absolute() ? target : path.parent_path() / target);
    };
    return disk;
}

// With no finder given, a real one is built on the cleaner of the base's services; this-> is
// needed because the parameter named services hides the method. Home and disk must be set before
// the body runs, since the default folders are worked out from them there.
DuplicatesViewModel::DuplicatesViewModel(AppServices* services, fs::path home, std::shared_ptr<DuplicateFinding> finder,
                                         Disk disk, Clock clock, QObject* parent)
    : CleaningViewModel(services, parent)
    , m_home(std::move(home))
    , m_finder(finder ? std::move(finder) : DuplicateFinding::real(this->services().cleaner))
    , m_disk(std::move(disk))
    , m_clock(std::move(clock))
    , m_relay(std::make_shared<ProgressRelay>())
{
    // The scan's progress callback holds its own reference to the relay, so the relay may outlive
    // the model; this pointer is what tells it whether the model is still there.
    m_relay->receiver = this;
    // The one batch a confirmed review sends is the pending files, checked again by the finder
    // against the groups as they are now.
    setEngine([this](const RemovalBatch&) { return m_finder->trash(m_pending, m_groups); });
    setRoots(defaultFolders());
}

// Takes the lock the worker holds while it posts, so a post under way ends before the receiver is
// cleared and the rest of the object goes.
DuplicatesViewModel::~DuplicatesViewModel()
{
    std::lock_guard lock(m_relay->mutex);
    m_relay->receiver = nullptr;
}

QDateTime DuplicatesViewModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// ---- folders ----

std::vector<fs::path> DuplicatesViewModel::defaultFolders() const
{
    std::vector<fs::path> folders;
    for (const fs::path& folder : DuplicateFinder::defaultRoots(m_home))
        if (m_disk.exists && m_disk.exists(folder))
            folders.push_back(folder);
    return folders;
}

// Reads the links afresh and keeps them in a second list parallel to the roots. The signal goes
// out if either list differs, so passing the present roots again is a way to refresh the links
// alone.
void DuplicatesViewModel::setRoots(std::vector<fs::path> roots)
{
    std::vector<std::optional<fs::path>> links;
    links.reserve(roots.size());
    for (const fs::path& root : roots)
        links.push_back(m_disk.linkTarget ? m_disk.linkTarget(root) : std::nullopt);
    if (roots == m_roots && links == m_rootLinks)
        return;
    m_roots = std::move(roots);
    m_rootLinks = std::move(links);
    emit rootsChanged();
}

// Compares in standardized form against the growing list, so a folder given twice in one call is
// added once too. New folders go to the end and the present order stays.
void DuplicatesViewModel::addFolders(const std::vector<fs::path>& paths)
{
    std::vector<fs::path> roots = m_roots;
    for (const fs::path& path : paths) {
        fs::path folder = platform::standardized(path);
        if (std::find(roots.begin(), roots.end(), folder) == roots.end())
            roots.push_back(std::move(folder));
    }
    setRoots(std::move(roots));
}

void DuplicatesViewModel::removeFolder(const fs::path& url)
{
    std::vector<fs::path> roots = m_roots;
    std::erase(roots, url);
    setRoots(std::move(roots));
}

void DuplicatesViewModel::resetFolders()
{
    setRoots(defaultFolders());
}

// Answers from what setRoots last read, without touching the disk. A folder that is not on the
// list gives the same empty answer as one that is no link.
std::optional<fs::path> DuplicatesViewModel::linkTarget(const fs::path& root) const
{
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i] == root)
            return m_rootLinks[i];
    return std::nullopt;
}

// The last part of the path, without a final .app: /x/Tool.app shows as Tool. A path with no last
// part, such as / or one ending in a slash, is shown whole.
QString DuplicatesViewModel::chipName(const fs::path& root)
{
    fs::path name = root.filename();
    if (name.empty())
        return displayPath(root);
    if (name.extension() == ".app" && !name.stem().empty())
        name = name.stem();
    return displayPath(name);
}

QString DuplicatesViewModel::chipNote(const fs::path& root) const
{
    const std::optional<fs::path> target = linkTarget(root);
    if (!target)
        return {};
    return localizedFormat(QStringLiteral("dup.chip.linkNotScanned"), {displayPath(*target)});
}

// ---- scanning ----

void DuplicatesViewModel::startScan()
{
    if (isCleaning() || m_roots.empty())
        return;
    // A folder may have become a link (or stopped being one) since it was listed.
    setRoots(m_roots);
    // Nothing has been cleared up to here, so if the base declines to begin, the earlier results
    // and choice stay as they were.
    const std::optional<ScanRun> run = beginScan(false);
    if (!run)
        return;

    m_resultCancelled = false;
    setScanProgress(DuplicateScanProgress{});
    const bool hadGroups = !m_groups.empty();
    // Groups, flags and index are emptied together, before any signal, so a listener never finds a
    // position in one that is missing from another.
    m_groups.clear();
    m_flags.clear();
    reindex();
    if (hadGroups)
        emit resultsChanged();
    emit selectionChanged();
    // Keepers are stored by group id and belong to the groups just dropped; left in place, they
    // could decide the keeper of a new group with the same id.
    if (!m_keepers.isEmpty()) {
        m_keepers.clear();
        emit keepersChanged();
    }
    if (m_visibleGroupCount != kPageSize) {
        m_visibleGroupCount = kPageSize;
        emit visibleGroupCountChanged();
    }

    {
        // The ticket changes under the lock before the new scan starts, so from here a late report
        // of an earlier scan fails the ticket test, and one it had already left is thrown away.
        std::lock_guard lock(m_relay->mutex);
        m_relay->ticket = run->ticket;
        m_relay->latest.reset();
    }
    // Called by the finder while it works, so it captures the relay and ticket but not the model.
    // Ten reports arriving while one delivery waits cause a single update, with the tenth report.
    auto progress = [relay = m_relay, ticket = run->ticket](const DuplicateScanProgress& report) {
        std::lock_guard lock(relay->mutex);
        if (ticket != relay->ticket)
            return;   // an older scan's report
        relay->latest = report;
        if (relay->posted || !relay->receiver)
            return;
        relay->posted = true;
        // Posted while the lock is held, so the receiver cannot be destroyed between the test
        // above and the call. The queued connection runs the delivery on the model's own thread.
        QMetaObject::invokeMethod(
            relay->receiver,
            [relay, ticket] {
                std::optional<DuplicateScanProgress> latest;
                DuplicatesViewModel* model = nullptr;
                {
                    // The lock covers just the hand-over. The model is updated after it is
                    // released, because the signal may run listeners at length and the worker
                    // would be held up meanwhile.
                    std::lock_guard lock(relay->mutex);
                    relay->posted = false;
                    latest = std::exchange(relay->latest, std::nullopt);
                    model = relay->receiver;
                }
                // The ticket is tested again here because the scan may have been stopped or
                // replaced while the delivery sat in the queue.
                if (model && latest && model->isCurrent(ScanRun{ticket, nullptr}))
                    model->setScanProgress(std::move(*latest));
            },
            Qt::QueuedConnection);
    };

    // A copy, so the background check below reads its own guard and does not reach into the model
    // or its services.
    const SafetyGuard policy = services().safety;
    receive(*run,
            m_finder->scan(m_roots, m_home, kMinimumFileSize, kMaximumCandidates, run->cancel, std::move(progress)),
            [this, run = *run, policy](DuplicateScanResult result) {
                // Shared because both the background check and the handler after it need the
                // result. The check has ended by the time the handler moves the groups out, so
                // they are never read and moved at once.
                auto found = std::make_shared<DuplicateScanResult>(std::move(result));
                // Removability is decided once per scan, off the main thread; the rows, the
                // choices and Select duplicates then only look it up.
                receive(run, QtConcurrent::run(WorkPools::scans(),
                                               [found, policy] { return removableFlags(found->groups, policy); }),
                        [this, run, found](std::vector<std::vector<bool>> removable) {
                            applyResult(std::move(*found), std::move(removable));
                            finishScan(run);
                        });
            });
}

// Stamps the time as a finished scan does, so status has to test for cancelled before done.
// startScan already emptied the groups; the signal makes listeners read the state again.
void DuplicatesViewModel::cancelScan()
{
    stopScan();
    m_finishedAt = now();
    emit resultsChanged();
}

// Returns one line per group and one entry per file, in the order given, true where the guard does
// not refuse the file. applyResult relies on that order to match them up.
std::vector<std::vector<bool>> DuplicatesViewModel::removableFlags(const std::vector<DuplicateGroup>& groups,
                                                                   const SafetyGuard& policy)
{
    // One reading of the desktop's folders serves the whole result, and the groups are judged
    // in parts on the scan pool, each part filling its own lines. Waiting on parts of its own
    // pool is safe: a part not yet started is run by the waiting thread.
    const SafetyGuard frozen = policy.frozen();
    // Every line gets its full size before a part starts, so the parts write in place and nothing
    // is moved under them. The split must stay on whole groups: vector<bool> packs several entries
    // into one word, and two threads writing to one line would clash.
    std::vector<std::vector<bool>> flags;
    flags.reserve(groups.size());
    for (const DuplicateGroup& group : groups)
        flags.emplace_back(group.files.size(), false);
    const auto judge = [&](std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g)
            for (std::size_t i = 0; i < groups[g].files.size(); ++i)
                flags[g][i] = !frozen.refusal(groups[g].files[i].url, RemovalScope::userFiles);
    };
    constexpr std::size_t groupsPerPart = 1024;
    std::vector<QFuture<void>> parts;
    // The first 1024 groups are left to the calling thread. With 2500 groups, the pool gets 1024
    // to 2047 and 2048 to 2499; with 1024 or fewer, no part is started.
    for (std::size_t begin = groupsPerPart; begin < groups.size(); begin += groupsPerPart)
        parts.push_back(QtConcurrent::run(WorkPools::scans(), judge, begin, std::min(begin + groupsPerPart, groups.size())));
    judge(0, std::min(groupsPerPart, groups.size()));
    // The parts refer to flags, frozen and groups by reference, so none may still be running when
    // this method returns.
    for (QFuture<void>& part : parts)
        part.waitForFinished();
    return flags;
}

// Replaces the whole result and starts with nothing chosen. A file with no matching entry in
// removable stays at 0 and so cannot be chosen. The flags are sized from the groups before those
// are moved away, and the signals wait until every field is set.
void DuplicatesViewModel::applyResult(DuplicateScanResult result, std::vector<std::vector<bool>> removable)
{
    m_flags.assign(result.groups.size(), {});
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        m_flags[g].assign(result.groups[g].files.size(), 0);
        for (std::size_t f = 0; f < m_flags[g].size(); ++f)
            if (g < removable.size() && f < removable[g].size() && removable[g][f])
                m_flags[g][f] = kRemovable;
    }
    m_groups = std::move(result.groups);
    reindex();
    m_truncated = result.truncated;
    m_resultCancelled = result.cancelled;
    m_finishedAt = now();
    emit resultsChanged();
    emit selectionChanged();
}

void DuplicatesViewModel::setScanProgress(DuplicateScanProgress progress)
{
    // Equal reports are swallowed, so listeners redraw only when a figure or the phase has
    // changed.
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit scanProgressChanged();
}

// ---- groups ----

void DuplicatesViewModel::reindex()
{
    // The index holds positions, not pointers, and goes stale as soon as a group is added, dropped
    // or moved.
    m_indexById.clear();
    m_indexById.reserve(qsizetype(m_groups.size()));
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        m_indexById.insert(m_groups[i].id, i);
}

std::optional<std::size_t> DuplicatesViewModel::groupIndex(const QString& groupId) const
{
    const auto found = m_indexById.constFind(groupId);
    if (found == m_indexById.cend())
        return std::nullopt;
    return *found;
}

const DuplicateGroup* DuplicatesViewModel::group(const QString& id) const
{
    const std::optional<std::size_t> index = groupIndex(id);
    return index ? &m_groups[*index] : nullptr;
}

// The positions returned fit both m_groups and m_flags until the groups next change. The group is
// looked up by id, then its files are walked.
std::optional<DuplicatesViewModel::FileRef> DuplicatesViewModel::find(const QString& groupId, const fs::path& url) const
{
    const std::optional<std::size_t> g = groupIndex(groupId);
    if (!g)
        return std::nullopt;
    const std::vector<DuplicateFile>& files = m_groups[*g].files;
    // Compares the path text exactly, which is cheaper than comparing part by part but tells apart
    // two spellings of one path.
    for (std::size_t f = 0; f < files.size(); ++f)
        if (files[f].url.native() == url.native())
            return FileRef{*g, f};
    return std::nullopt;
}

void DuplicatesViewModel::showMore()
{
    m_visibleGroupCount += kPageSize;
    emit visibleGroupCountChanged();
}

// The user's pick if there is one, otherwise the group's first file. An empty group gives an empty
// path.
fs::path DuplicatesViewModel::keeper(const DuplicateGroup& group) const
{
    const auto chosen = m_keepers.constFind(group.id);
    if (chosen != m_keepers.cend())
        return *chosen;
    return group.files.empty() ? fs::path() : group.files.front().url.path();
}

// Two passes put the keeper first and leave the others in their order: A, B, C with C kept becomes
// C, A, B. If the keeper is not among the files, the order is unchanged.
std::vector<DuplicateFile> DuplicatesViewModel::orderedFiles(const DuplicateGroup& group) const
{
    const fs::path kept = keeper(group);
    std::vector<DuplicateFile> files;
    files.reserve(group.files.size());
    for (const DuplicateFile& file : group.files)
        if (file.url == kept)
            files.push_back(file);
    for (const DuplicateFile& file : group.files)
        if (file.url != kept)
            files.push_back(file);
    return files;
}

// No value means the group or file is not in the present result, which differs from false, a file
// the guard refused.
std::optional<bool> DuplicatesViewModel::removable(const QString& groupId, const fs::path& url) const
{
    const std::optional<FileRef> ref = find(groupId, url);
    if (!ref)
        return std::nullopt;
    return (m_flags[ref->group][ref->file] & kRemovable) != 0;
}

qint64 DuplicatesViewModel::wastedBytes() const
{
    qint64 total = 0;
    for (const DuplicateGroup& group : m_groups)
        total += group.wastedBytes();
    return total;
}

// One copy per group is the one to keep and is not counted, so groups of 3 and 2 files give 2 + 1
// = 3.
qint64 DuplicatesViewModel::duplicateCount() const
{
    qint64 count = 0;
    for (const DuplicateGroup& group : m_groups)
        count += qint64(group.files.size()) - 1;
    return count;
}

// ---- choosing ----

bool DuplicatesViewModel::isSelected(const QString& groupId, const fs::path& url) const
{
    const std::optional<FileRef> ref = find(groupId, url);
    return ref && (m_flags[ref->group][ref->file] & kChosen) != 0;
}

// Walks by position rather than through find, which would search the group again for every file.
std::set<fs::path> DuplicatesViewModel::selection() const
{
    std::set<fs::path> chosen;
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (std::size_t f = 0; f < m_flags[g].size(); ++f)
            if (m_flags[g][f] & kChosen)
                chosen.insert(m_groups[g].files[f].url);
    return chosen;
}

int DuplicatesViewModel::selectedCount() const
{
    int count = 0;
    for (const std::vector<std::uint8_t>& line : m_flags)
        for (std::uint8_t flag : line)
            count += (flag & kChosen) ? 1 : 0;
    return count;
}

std::vector<DuplicateFile> DuplicatesViewModel::selectedFiles() const
{
    std::vector<DuplicateFile> files;
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (std::size_t f = 0; f < m_flags[g].size(); ++f)
            if (m_flags[g][f] & kChosen)
                files.push_back(m_groups[g].files[f]);
    return files;
}

qint64 DuplicatesViewModel::selectedBytes() const
{
    qint64 total = 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (std::size_t f = 0; f < m_flags[g].size(); ++f)
            if (m_flags[g][f] & kChosen)
                total += m_groups[g].files[f].size;
    return total;
}

// Does nothing for an unknown file, for the group's keeper or for a file the guard refused, so a
// click cannot choose the copy that is meant to stay.
void DuplicatesViewModel::toggleSelection(const fs::path& url, const QString& groupId)
{
    const std::optional<FileRef> ref = find(groupId, url);
    if (!ref || url == keeper(m_groups[ref->group]))
        return;
    std::uint8_t& flag = m_flags[ref->group][ref->file];
    if (!(flag & kRemovable))
        return;
    // Flips the choice bit alone: 1 becomes 3, and 3 becomes 1.
    flag ^= kChosen;
    emit selectionChanged();
}

// A file that becomes the keeper leaves the choice, which upholds the rule that a keeper is never
// chosen. The previous keeper is not chosen in its place; it merely becomes available to toggle.
void DuplicatesViewModel::setKeeper(const fs::path& url, const QString& groupId)
{
    m_keepers.insert(groupId, url);
    emit keepersChanged();
    if (const std::optional<FileRef> ref = find(groupId, url)) {
        std::uint8_t& flag = m_flags[ref->group][ref->file];
        if (flag & kChosen) {
            flag &= std::uint8_t(~kChosen);
            emit selectionChanged();
        }
    }
}

// Replaces the choice instead of adding to it: every removable file but the keeper is chosen,
// whatever was chosen before.
void DuplicatesViewModel::selectDuplicates()
{
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const DuplicateGroup& group = m_groups[g];
        const auto chosen = m_keepers.constFind(group.id);
        // The same rule as keeper(), but pointing at the stored text, so no path is copied for
        // each group of a large result.
        const std::string* kept = chosen != m_keepers.cend() ? &chosen->native()
                                  : group.files.empty()      ? nullptr
                                                             : &group.files.front().url.native();
        for (std::size_t f = 0; f < group.files.size(); ++f) {
            std::uint8_t& flag = m_flags[g][f];
            const bool choose = (flag & kRemovable) && !(kept && group.files[f].url.native() == *kept);
            // Rebuilt from the removable bit, so an old choice on the keeper is dropped: a keeper
            // at 3 goes to 1, another removable copy goes to 3, and a refused file stays 0.
            flag = std::uint8_t((flag & kRemovable) | (choose ? kChosen : 0));
        }
    }
    emit selectionChanged();
}

void DuplicatesViewModel::clearSelection()
{
    for (std::vector<std::uint8_t>& line : m_flags)
        for (std::uint8_t& flag : line)
            flag &= std::uint8_t(~kChosen);
    emit selectionChanged();
}

// ---- reviewing and trashing ----

void DuplicatesViewModel::requestReview()
{
    // A running scan has emptied the groups and a running removal still depends on the pending
    // files, so neither may be overlapped by a new review.
    if (isScanning() || isCleaning())
        return;
    std::vector<DuplicateFile> files = selectedFiles();
    if (files.empty())
        return;
    std::vector<CleanableItem> items;
    items.reserve(files.size());
    for (const DuplicateFile& file : files)
        items.push_back(removalItem(file));
    // Set before the sheet is asked for, so whoever opens it reads the files.
    m_pending = std::move(files);
    // If the confirmation does not open, the pending files are dropped again, so moveToTrash finds
    // nothing to send.
    if (!openConfirm(std::move(items), RemovalMode::trash)) {
        m_pending.clear();
        return;
    }
    emit pendingChanged();
}

// Hands over one batch for the base to run. The engine set in the constructor ignores that batch
// and reads m_pending, while removalFinished learns from the batch what was sent, so both must
// name the same files.
void DuplicatesViewModel::moveToTrash()
{
    if (m_pending.empty() || isCleaning())
        return;
    runRemoval({RemovalBatch{pendingItems(), RemovalMode::trash, RemovalScope::userFiles}});
}

void DuplicatesViewModel::clearPendingState()
{
    if (m_pending.empty())
        return;
    m_pending.clear();
    emit pendingChanged();
}

// Counts a sent file as gone unless it is among the failures, then rebuilds the groups without
// those files. Of three copies with two sent, one failure leaves two and the group stays; no
// failure leaves one and the group is dropped. A file that failed keeps its flags and so stays
// chosen for another try.
void DuplicatesViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    std::unordered_set<std::string> failed;
    for (const CleanFailure& failure : outcome.failures)
        failed.insert(failure.url.native());
    std::unordered_set<std::string> trashed;
    for (const RemovalBatch& batch : sent)
        for (const CleanableItem& item : batch.items)
            if (!failed.count(item.url.native()))
                trashed.insert(item.url.native());
    // With every file failed the groups are as before, so nothing is rebuilt or signalled.
    if (trashed.empty())
        return;

    std::vector<DuplicateGroup> groups;
    std::vector<std::vector<std::uint8_t>> flags;
    groups.reserve(m_groups.size());
    flags.reserve(m_groups.size());
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        DuplicateGroup group;
        group.id = m_groups[g].id;
        group.size = m_groups[g].size;
        std::vector<std::uint8_t> line;
        for (std::size_t f = 0; f < m_groups[g].files.size(); ++f) {
            if (trashed.count(m_groups[g].files[f].url.native()))
                continue;
            // File and flag are carried over side by side, which keeps the positions in step. The
            // old entries may be moved from because the old list is replaced below.
            group.files.push_back(std::move(m_groups[g].files[f]));
            line.push_back(m_flags[g][f]);
        }
        // The last copy of a group that went is no duplicate any more, and leaves the choice.
        if (group.files.size() < 2)
            continue;
        groups.push_back(std::move(group));
        flags.push_back(std::move(line));
    }
    m_groups = std::move(groups);
    m_flags = std::move(flags);
    // Dropped groups shift the positions of those after them, so the index must be rebuilt before
    // listeners look up an id.
    reindex();
    emit resultsChanged();
    emit selectionChanged();
}

// ---- what the screen shows ----

DuplicatesViewModel::Status DuplicatesViewModel::status() const
{
    // The order decides: a scan under way hides the outcome of the last one, and a cancelled scan
    // also has a finishing time, so it would read as done if that were tested first.
    if (isScanning())
        return Status::scanning;
    if (wasCancelled())
        return Status::cancelled;
    if (m_finishedAt)
        return Status::done;
    return Status::none;
}

QString DuplicatesViewModel::statusText() const
{
    switch (status()) {
    case Status::none:
        return {};
    case Status::scanning:
        return localized(QStringLiteral("common.scanning"));
    case Status::cancelled:
        return localized(QStringLiteral("dup.status.cancelled"));
    case Status::done:
        return localizedFormat(QStringLiteral("dup.status.done"), {formatTime(*m_finishedAt)});
    }
    return {};
}

DuplicatesViewModel::ResultsView DuplicatesViewModel::resultsView() const
{
    if (!hasScanned())
        return ResultsView::idle;
    // Must come before the empty case: startScan has cleared the groups, and a repeated scan would
    // otherwise look like one that found no duplicates.
    if (isScanning())
        return ResultsView::nothing;
    if (!m_groups.empty())
        return ResultsView::results;
    if (!wasCancelled())
        return ResultsView::empty;
    return ResultsView::cancelledEmpty;
}

// While files are being collected the total is unknown, so the bar has no value. The quick phase
// counts files and the full phase counts bytes; done shares the full phase's caption, so the text
// does not jump at the end.
DuplicatesViewModel::PhaseDisplay DuplicatesViewModel::phaseDisplay(const DuplicateScanProgress& progress)
{
    using Phase = DuplicateScanProgress::Phase;
    PhaseDisplay display;
    switch (progress.phase) {
    case Phase::collecting:
        display.indeterminate = true;
        display.caption = localizedFormat(QStringLiteral("dup.phase.collecting"), {progress.filesFound});
        return display;
    case Phase::quickHash:
        display.caption =
            localizedFormat(QStringLiteral("dup.phase.quick"), {progress.filesHashed, progress.filesToHash});
        break;
    case Phase::fullHash:
    case Phase::done:
        display.caption = localizedFormat(QStringLiteral("dup.phase.full"),
                                          {formatBytes(progress.bytesHashed), formatBytes(progress.bytesToHash)});
        break;
    }
    display.indeterminate = false;
    // Kept within 0 to 1, the range a bar can draw, even if the hashed amount runs past the
    // expected total.
    display.value = std::clamp(progress.fraction(), 0.0, 1.0);
    return display;
}
