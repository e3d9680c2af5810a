/*
 * Holds the installed apps and takes one of them from review through confirmation to removal. A
 * load fills the app list; review then searches for the app's related files in the background,
 * requestUninstall turns the selection into one ordered batch for the confirm step, and
 * performUninstall hands the base class a prepared job. When the removal ends, removalFinished
 * updates the list and reloads. Background results come back through tickets and cancellation
 * tokens, so a late answer to an old question is dropped. Whether an app may go is checked again
 * at each step, because it can be started in between.
 */
#include "screens/applications/ApplicationsViewModel.h"

#include "common/Localized.h"
#include "common/LocalizedSearch.h"
#include "common/WorkPools.h"
#include "models/CleanCategoryID.h"
#include "platform/FileMetadata.h"
#include "screens/applications/AppRunning.h"
#include "services/AppInventory.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// The strings are the names filterFromRawValue reads back. The return after the switch covers a
// value outside the enumeration.
QString ApplicationsViewModel::rawValue(Filter filter)
{
    switch (filter) {
    case Filter::all:
        return QStringLiteral("all");
    case Filter::unused:
        return QStringLiteral("unused");
    case Filter::largest:
        return QStringLiteral("largest");
    }
    return QStringLiteral("all");
}

// Compares against rawValue, so the two directions cannot drift apart. The match is exact:
// "unused" is found, "Unused" gives nullopt. A new filter has to be added to this list as well.
std::optional<ApplicationsViewModel::Filter> ApplicationsViewModel::filterFromRawValue(const QString& raw)
{
    for (const Filter filter : {Filter::all, Filter::unused, Filter::largest})
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

ApplicationsViewModel::ApplicationsViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_processReader(std::make_shared<platform::ProcUserProcesses>())
{
    // The base hands its one batch to the uninstall job prepared by performUninstall.
    setEngine([this](const RemovalBatch&) {
        // The batch argument is ignored because the job carries the finer split into body and
        // leftovers. performUninstall must have filled m_job just before; moving it out and
        // resetting it means a job is used once only.
        UninstallJob job = std::move(*m_job);
        m_job.reset();
        QFuture<UninstallOutcome> future =
            m_uninstaller ? m_uninstaller(std::move(job))
                          : uninstallOnQueue(std::move(job), UninstallFacilities{this->services().cleaner,
                                                                                 this->services().inventory,
                                                                                 m_processReader});
        // Noted before the base hands the outcome on to removalFinished; a gone model notes nothing.
        return future.then(this, [this](const UninstallOutcome& result) {
            // With this as the context, the continuation runs in the model's thread, where the
            // flag can be written without a lock.
            m_jobRefused = result.refused;
            return result.removal;
        });
    });
}

ApplicationsViewModel::~ApplicationsViewModel()
{
    // A search for related files may still be running in the background, and nobody will want its
    // result.
    if (m_leftoverCancel)
        m_leftoverCancel->cancel();
}

void ApplicationsViewModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void ApplicationsViewModel::setProcesses(std::shared_ptr<const platform::UserProcesses> processes)
{
    // A read already under way keeps the reader it started with, since refreshRunning holds its
    // own shared pointer. A null reader turns reading off.
    m_processReader = std::move(processes);
}

void ApplicationsViewModel::setUninstaller(Uninstaller uninstaller)
{
    m_uninstaller = std::move(uninstaller);
}

void ApplicationsViewModel::setSearchText(const QString& text)
{
    // Returning on equal text also stops the loop between the search field and the model, each of
    // which can set the other.
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

void ApplicationsViewModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
}

// ---- loading ----

void ApplicationsViewModel::load()
{
    // The public way in does nothing while a load or a removal is running. removalFinished goes
    // straight to startLoad instead, because it has to replace a load in progress.
    if (isCleaning() || isLoading())
        return;
    startLoad();
}

void ApplicationsViewModel::requestScan()
{
    // Loads only while no apps are known, so returning to a filled list costs nothing; a list that
    // came back empty is tried again.
    if (m_apps.empty())
        load();
}

void ApplicationsViewModel::startLoad()
{
    // The outcome banner stays: a reload after an uninstall keeps telling what it did.
    const std::optional<ScanRun> run = beginScan(true);
    if (!run)
        return;
    refreshRunning();
    if (!services().inventory) {
        // The scan has already begun, so it has to be finished even with no inventory to ask;
        // otherwise the model would stay in its loading state.
        finishScan(*run);
        return;
    }
    // The apps are stored and announced before the scan is finished. The other way round,
    // listeners would see a finished scan with an empty list and show the empty state for a
    // moment.
    receive(*run, services().inventory->installedApps(run->cancel), [this, run = *run](std::vector<InstalledApp> apps) {
        m_apps = std::move(apps);
        emit appsChanged();
        finishScan(run);
    });
}

// ---- the list ----

bool ApplicationsViewModel::isLongUnused(const InstalledApp& app, const QDateTime& now)
{
    // An app without a last-used date is not counted as unused, and neither is one dated in the
    // future, where secsTo is negative. The comparison is strict: exactly kUnusedSeconds is still
    // in use, one second more is not.
    return app.lastUsedDate && app.lastUsedDate->secsTo(now) > kUnusedSeconds;
}

bool ApplicationsViewModel::isUnused(const InstalledApp& app, const QDateTime& now)
{
    // System apps stay out of the unused count and filter however long ago they were opened.
    return !app.isSystem && isLongUnused(app, now);
}

std::vector<InstalledApp> ApplicationsViewModel::filtered(const std::vector<InstalledApp>& apps,
                                                          const QString& searchText, Filter filter,
                                                          const QDateTime& now)
{
    // Blanks around the text are dropped, so " maps " searches for "maps".
    const LocalizedSearch search(searchText.trimmed());
    std::vector<InstalledApp> shown;
    shown.reserve(apps.size());
    for (const InstalledApp& app : apps)
        if (search.foundIn(app.name))
            shown.push_back(app);
    switch (filter) {
    case Filter::all:
        break;
    case Filter::unused:
        // Erasing comes before sorting for a reason: isUnused holds only for apps with a last-used
        // date, so the comparison below can dereference it unchecked.
        std::erase_if(shown, [&](const InstalledApp& app) { return !isUnused(app, now); });
        std::stable_sort(shown.begin(), shown.end(), [](const InstalledApp& a, const InstalledApp& b) {
            // The app left untouched the longest comes first.
            return *a.lastUsedDate < *b.lastUsedDate;
        });
        break;
    case Filter::largest:
        // Sizes 30, 80 and 50 come out as 80, 50, 30. Apps of equal size keep the order in which
        // they were loaded.
        std::stable_sort(shown.begin(), shown.end(),
                         [](const InstalledApp& a, const InstalledApp& b) { return a.sizeBytes > b.sizeBytes; });
        break;
    }
    return shown;
}

std::vector<InstalledApp> ApplicationsViewModel::filteredApps() const
{
    return filtered(m_apps, m_searchText, m_filter, now());
}

int ApplicationsViewModel::unusedCount() const
{
    // The time is read once, so all apps are measured against the same moment.
    const QDateTime current = now();
    return int(std::count_if(m_apps.begin(), m_apps.end(),
                             [&](const InstalledApp& app) { return isUnused(app, current); }));
}

// ---- processes ----

bool ApplicationsViewModel::isRunning(const InstalledApp& app) const
{
    // Answers from the last snapshot, not from the system: before the first read has come back, no
    // process is known.
    return isApplicationRunning(app, m_processes);
}

// Reads the process list on a worker thread and keeps it if no newer read was started meanwhile.
// done is called on every path while the model lives, changed or not.
void ApplicationsViewModel::refreshRunning(std::function<void()> done)
{
    const ResultGuard::Ticket ticket = m_processGuard.next();
    // The worker captures this copy and not the model, so the reader stays alive even if
    // setProcesses swaps it or the model goes away during the read.
    std::shared_ptr<const platform::UserProcesses> reader = m_processReader;
    if (!reader) {
        if (done)
            done();
        return;
    }
    whenReady(QtConcurrent::run(WorkPools::readings(), [reader] { return reader->snapshot(); }), this,
              [this, ticket, done = std::move(done)](std::vector<platform::UserProcess> processes) {
                  // The screen reads every few seconds: only a change redraws the rows.
                  if (m_processGuard.isCurrent(ticket) && processes != m_processes) {
                      m_processes = std::move(processes);
                      emit runningChanged();
                  }
                  // Called for an outdated read as well: a caller that waits for done before its
                  // next round would otherwise stop for good.
                  if (done)
                      done();
              });
}

// ---- what may go ----

std::optional<QString> ApplicationsViewModel::removalRefusal(const InstalledApp& app) const
{
    if (const std::shared_ptr<AppInventory>& inventory = services().inventory)
        return inventory->removalRefusal(app);
    return std::nullopt;
}

bool ApplicationsViewModel::canUninstall(const InstalledApp& app) const
{
    // The running test rests on the last snapshot, so a yes can be out of date by the time the
    // user acts; the later steps ask again.
    return app.isUserRemovable && !isRunning(app) && !isCleaning();
}

// ---- the review ----

void ApplicationsViewModel::review(const InstalledApp& app)
{
    if (!canUninstall(app))
        return;
    // Only one review is open at a time, so the search for the previous app is called off before a
    // new token takes its place.
    if (m_leftoverCancel)
        m_leftoverCancel->cancel();
    m_leftoverCancel = std::make_shared<CancellationToken>();
    const ResultGuard::Ticket ticket = m_leftoverGuard.next();
    // The searching flag and the emptied leftovers are set before the app itself, so whoever
    // reacts to reviewingChanged finds the new review's state and not the previous app's files.
    setSearchingLeftovers(true);
    setLeftovers({});
    setReviewing(app);
    if (!services().inventory) {
        setSearchingLeftovers(false);
        return;
    }
    whenReady(services().inventory->relatedFiles(app, m_leftoverCancel), this,
              [this, ticket, id = app.id](std::vector<CleanableItem> items) {
                  // Cancelling does not guarantee that no result arrives. A list for an earlier
                  // review, or one that comes after the review was closed, is dropped here.
                  if (!m_leftoverGuard.isCurrent(ticket) || !m_reviewing || m_reviewing->id != id)
                      return;
                  // The files go in before the searching flag falls: requestUninstall is blocked
                  // by that flag, so it cannot run on a list that is still to come.
                  setLeftovers(std::move(items));
                  setSearchingLeftovers(false);
              });
}

void ApplicationsViewModel::closeReview()
{
    if (m_leftoverCancel)
        m_leftoverCancel->cancel();
    // The token only asks the search to stop; invalidating the ticket makes sure a result already
    // on its way is not taken.
    m_leftoverGuard.invalidate();
    setSearchingLeftovers(false);
    setReviewing(std::nullopt);
    idleMaybeReached();
}

void ApplicationsViewModel::setLeftoverSelected(const QUuid& id, bool selected)
{
    // Listeners are told only when the helper reports true.
    if (setSelectedById(m_leftovers, id, selected))
        emit leftoversChanged();
}

qint64 ApplicationsViewModel::selectedLeftoverBytes() const
{
    // A negative size counts as zero: selected items of 500, -1 and 200 add up to 700.
    qint64 total = 0;
    for (const CleanableItem& item : m_leftovers)
        if (item.isSelected)
            total += std::max<qint64>(item.sizeBytes, 0);
    return total;
}

// ---- the uninstall ----

CleanableItem ApplicationsViewModel::bodyItem(const InstalledApp& app)
{
    // The URL must stay the app's bundleURL: removalFinished compares the two to decide whether
    // the app leaves the list.
    CleanableItem item;
    item.url = app.bundleURL;
    item.displayName = app.name;
    item.sizeBytes = app.sizeBytes;
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::application;
    item.isDirectory = true;
    item.isSelected = true;
    return item;
}

// Gives nothing when the app has no desktop entry, or when that entry is the body itself;
// otherwise the same path would stand in the batch twice.
std::optional<CleanableItem> ApplicationsViewModel::launcherItem(const InstalledApp& app)
{
    if (!app.desktopEntryURL || *app.desktopEntryURL == app.bundleURL)
        return std::nullopt;
    CleanableItem item;
    item.url = *app.desktopEntryURL;
    item.displayName = QString::fromStdString(app.desktopEntryURL->filename().native());
    // If the metadata cannot be read, the item keeps its default size and is still part of the
    // uninstall.
    if (const std::optional<platform::FileMetadata> values = platform::readMetadata(*app.desktopEntryURL))
        item.sizeBytes = qint64(values->sizeOnDisk());
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::application;
    item.isDirectory = false;
    item.isSelected = true;
    return item;
}

void ApplicationsViewModel::requestUninstall()
{
    // Asked again because the app may have been started since its review opened.
    if (!m_reviewing || m_searchingLeftovers || !canUninstall(*m_reviewing))
        return;
    // A copy is needed: closeReview below resets m_reviewing, and a reference into it would no
    // longer be valid.
    const InstalledApp app = *m_reviewing;
    std::vector<CleanableItem> batch{bodyItem(app)};
    if (std::optional<CleanableItem> launcher = launcherItem(app))
        batch.push_back(std::move(*launcher));
    // 1 or 2, depending on the launcher entry. Since the body and launcher are added before the
    // leftovers, this one number is enough to split the batch again in performUninstall.
    const std::size_t bodyCount = batch.size();
    for (const CleanableItem& item : m_leftovers)
        if (item.isSelected)
            batch.push_back(item);

    m_pendingApp = app;
    m_pendingBodyCount = bodyCount;
    // The review closes before the confirm sheet opens, so only one sheet shows at a time.
    closeReview();
    // If no confirm sheet opens, the app and the count noted above must not linger for a later
    // performUninstall.
    if (!openConfirm(std::move(batch), RemovalMode::trash))
        clearPendingState();
}

void ApplicationsViewModel::performUninstall()
{
    if (pendingItems().empty() || isCleaning() || !m_pendingApp)
        return;
    const InstalledApp& app = *m_pendingApp;
    // The app may have been started while the confirm sheet was open, so the running state and the
    // refusal are both checked once more before anything is sent.
    if (isRunning(app)) {
        refuse(localized(QStringLiteral("apps.runningError")));
        return;
    }
    if (std::optional<QString> reason = removalRefusal(app)) {
        refuse(std::move(*reason));
        return;
    }
    m_jobRefused = false;
    const std::vector<CleanableItem>& items = pendingItems();
    // With a body, a launcher and three leftovers, the first two items form the body part and the
    // other three the rest. The min keeps the split inside the list if it is shorter than the
    // noted count.
    const std::size_t bodyCount = std::min(m_pendingBodyCount, items.size());
    m_job = UninstallJob{app, {items.begin(), items.begin() + std::ptrdiff_t(bodyCount)},
                         {items.begin() + std::ptrdiff_t(bodyCount), items.end()}};
    // One batch only, because the engine spends m_job on its first call. The job has to be in
    // place before this line.
    runRemoval({RemovalBatch{items, RemovalMode::trash, RemovalScope::application}});
}

// Reports a refusal as an ordinary outcome: no batch is sent, and a single failure names the first
// pending item, the app's body. The caller must have checked that pendingItems is not empty.
void ApplicationsViewModel::refuse(QString reason)
{
    runRemoval({}, {CleanFailure{QUuid::createUuid(), pendingItems().front().url, std::move(reason)}});
}

void ApplicationsViewModel::clearPendingState()
{
    m_pendingApp.reset();
    m_pendingBodyCount = 0;
}

void ApplicationsViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    // A refusal removed nothing: the list stays as it is. One by the job itself (the app was
    // started after the last snapshot) leaves the snapshot behind: read it again.
    if (sent.empty() || sent.front().items.empty())
        return;
    if (m_jobRefused) {
        refreshRunning();
        return;
    }
    // The body is the batch's first item. Once it went (or was already gone) the app leaves the
    // list now: a row left until the reload ends would offer the same uninstall again.
    const std::filesystem::path& body = sent.front().items.front().url;
    // Only a failure at the body's own path keeps the app listed. If a leftover could not be
    // removed but the body went, the app still leaves the list.
    const bool bodyStays = std::any_of(outcome.failures.begin(), outcome.failures.end(),
                                       [&](const CleanFailure& failure) { return failure.url == body; });
    if (!bodyStays && std::erase_if(m_apps, [&](const InstalledApp& app) { return app.bundleURL == body; }) > 0)
        emit appsChanged();
    refreshRunning();
    // A load that was already running may have listed the app before it went: start afresh.
    startLoad();
}

// ---- setters that notify ----

void ApplicationsViewModel::setReviewing(std::optional<InstalledApp> app)
{
    // Closing an already closed review is silent. Setting an app notifies every time, even for the
    // app already under review, as the two are not compared.
    if (!app && !m_reviewing)
        return;
    m_reviewing = std::move(app);
    emit reviewingChanged();
}

void ApplicationsViewModel::setLeftovers(std::vector<CleanableItem> items)
{
    // Only empty over empty is skipped; a non-empty list is announced without being compared with
    // the old one.
    if (items.empty() && m_leftovers.empty())
        return;
    m_leftovers = std::move(items);
    emit leftoversChanged();
}

void ApplicationsViewModel::setSearchingLeftovers(bool searching)
{
    if (searching == m_searchingLeftovers)
        return;
    m_searchingLeftovers = searching;
    emit isSearchingLeftoversChanged();
}
