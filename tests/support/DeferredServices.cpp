/*
 * Implements the fakes that stand in for the scanning services and the removal engine, and the
 * container that holds them. Each service call is stored with its arguments and a reply, and the
 * caller gets that reply's future; it is resolved at once if the test has set an automatic answer,
 * otherwise later by the test. The engine does the same for removal batches and also works out a
 * plausible outcome. DeferredServices builds the standard parts over a temporary home and swaps
 * the fakes in before creating AppServices.
 */
#include "support/DeferredServices.h"

#include "services/CleanerService.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace support {

void settle()
{
    // A delivery may queue another (a result starting the next phase, a deferred deletion), so
    // a few rounds; none of them waits for time to pass.
    for (int round = 0; round < 8; ++round) {
        // Deferred deletions are asked for by type because processEvents does not carry them out
        // when no event loop is running. One queued by the processEvents call below is handled in
        // the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

namespace {

// Shared path for the fakes whose automatic answer takes the recorded call. The call is stored
// before the answer runs, so the callback sees its arguments and finds it already in the list.
template <typename Call, typename Answer>
auto record(std::deque<Call>& calls, Call call, const Answer& answer)
{
    // Copied before the call is moved away. Copies share one promise, so resolving this one also
    // resolves the recorded one.
    const auto reply = call.reply;
    calls.push_back(std::move(call));
    // An empty std::function tests false, which leaves the future pending until the test resolves
    // the reply.
    if (answer)
        reply.resolve(answer(calls.back()));
    return reply.future();
}

} // namespace

QFuture<std::vector<CategoryScanResult>> DeferredScanner::scan(std::vector<CleanCategoryID> categories,
                                                               CancellationTokenPtr cancel, Progress progress)
{
    // The trailing braces create a fresh Reply, so no two calls share an answer.
    return record(calls, Call{std::move(categories), std::move(cancel), std::move(progress), {}}, autoAnswer);
}

QFuture<std::vector<CategoryScanResult>> DeferredDeveloper::scan(std::vector<CleanCategoryID> categories,
                                                                 CancellationTokenPtr cancel, Progress progress)
{
    return record(calls, Call{std::move(categories), std::move(cancel), std::move(progress), {}}, autoAnswer);
}

QFuture<qint64> DeferredDeveloper::displayOnlySize(CleanCategoryID category, CancellationTokenPtr cancel)
{
    const SizeCall call{category, std::move(cancel), {}};
    // Stores a copy, but the reply inside still shares its promise with the local call, so either
    // can give the answer.
    sizeCalls.push_back(call);
    if (!deferSizes)
        call.reply.resolve(displayOnlyBytes);
    return call.reply.future();
}

QFuture<std::vector<CleanableItem>> DeferredLargeFiles::scan(std::optional<std::vector<std::filesystem::path>> roots,
                                                             qint64 minimumBytes, CancellationTokenPtr cancel,
                                                             Progress progress)
{
    return record(calls, Call{std::move(roots), minimumBytes, std::move(cancel), std::move(progress), {}}, autoAnswer);
}

QFuture<std::vector<BrowserKind>> DeferredBrowser::installedBrowsers()
{
    // Written out instead of using record, because autoInstalled takes no argument.
    const InstalledCall call;
    installedCalls.push_back(call);
    if (autoInstalled)
        call.reply.resolve(autoInstalled());
    return call.reply.future();
}

QFuture<std::vector<BrowserDataItem>> DeferredBrowser::dataItems(std::vector<BrowserKind> browsers,
                                                                 CancellationTokenPtr cancel)
{
    return record(dataCalls, DataCall{std::move(browsers), std::move(cancel), {}}, autoData);
}

QFuture<std::optional<SystemDataReport>> DeferredSystemData::analyze(CancellationTokenPtr cancel, Progress progress)
{
    return record(calls, Call{std::move(cancel), std::move(progress), {}}, autoAnswer);
}

QFuture<std::vector<InstalledApp>> DeferredInventory::installedApps(CancellationTokenPtr cancel)
{
    const AppsCall call{std::move(cancel), {}};
    appsCalls.push_back(call);
    if (autoApps)
        call.reply.resolve(autoApps());
    return call.reply.future();
}

QFuture<std::vector<CleanableItem>> DeferredInventory::relatedFiles(InstalledApp app, CancellationTokenPtr cancel)
{
    return record(relatedCalls, RelatedCall{std::move(app), std::move(cancel), {}}, autoRelated);
}

std::optional<QString> DeferredInventory::removalRefusal(const InstalledApp& app) const
{
    // Locked because a worker may ask while the test changes the refusals; the text is returned as
    // a copy, so it stays valid after the lock is released.
    std::lock_guard lock(m_mutex);
    const auto found = m_refusals.find(app.id);
    if (found == m_refusals.end())
        return std::nullopt;
    return found->second;
}

// An empty optional withdraws the refusal; doing so for an app that has none changes nothing.
void DeferredInventory::setRefusal(const QString& appId, std::optional<QString> refusal)
{
    std::lock_guard lock(m_mutex);
    if (refusal)
        m_refusals[appId] = *refusal;
    else
        m_refusals.erase(appId);
}

std::function<QFuture<CleanOutcome>(const RemovalBatch&)> RecordingEngine::engine()
{
    return [this](const RemovalBatch& batch) {
        // Takes the finished count before this batch can finish itself. With autoFinish on, the
        // first batch records 0 and the second 1, which lets a test prove that batches did not
        // overlap.
        batches.push_back(Batch{batch, {}, m_finished});
        const Reply<CleanOutcome> reply = batches.back().reply;
        if (autoFinish)
            finish(batches.size() - 1);
        return reply.future();
    };
}

// With items of 10, 20 and 30 bytes and the second one's url in failUrls, this gives a
// removedCount of 2, processedBytes of 40 and one failure.
CleanOutcome RecordingEngine::outcomeFor(const RemovalBatch& batch) const
{
    CleanOutcome outcome;
    outcome.mode = batch.mode;
    for (const CleanableItem& item : batch.items) {
        if (std::find(failUrls.begin(), failUrls.end(), item.url) != failUrls.end()) {
            outcome.failures.push_back(CleanFailure{QUuid::createUuid(), item.url, QStringLiteral("failed")});
            continue;
        }
        ++outcome.removedCount;
        outcome.processedBytes += item.sizeBytes;
    }
    return outcome;
}

// Computes the outcome now, so urls added to failUrls after submission still count. An index out
// of range throws std::out_of_range.
void RecordingEngine::finish(std::size_t index)
{
    finish(index, outcomeFor(batches.at(index).batch));
}

void RecordingEngine::finish(std::size_t index, CleanOutcome outcome)
{
    const Reply<CleanOutcome>& reply = batches.at(index).reply;
    // Keeps m_finished at one step per batch, even when finishAll passes over batches that are
    // already done.
    if (reply.isResolved())
        return;
    reply.resolve(std::move(outcome));
    ++m_finished;
}

void RecordingEngine::finishAll()
{
    // Goes by index and checks the size on each pass, so a batch submitted while an earlier one
    // finishes is finished too; an iterator would be invalidated by that insertion.
    for (std::size_t i = 0; i < batches.size(); ++i)
        finish(i);
}

QSet<QString> RunningApps::bundleIdentifiers() const
{
    std::lock_guard lock(m_mutex);
    return m_identifiers;
}

// Replaces the whole set; pass the applications still running along with a new one.
void RunningApps::set(QSet<QString> identifiers)
{
    std::lock_guard lock(m_mutex);
    m_identifiers = std::move(identifiers);
}

// The fakes are member initialisers, so they exist before this body runs. The standard parts come
// first and are then overwritten one by one.
DeferredServices::DeferredServices() : homeDir(std::make_unique<TempDir>())
{
    AppServices::Parts parts = AppServices::standardParts(homeDir->path(), defaults);
    CleanerService::Facilities facilities;
    // The cleaner shares this object with the test, so a later running->set changes what the
    // cleaner sees.
    facilities.runningApplications = running;
    // Uses parts.safety, so it must come before parts is moved into AppServices.
    parts.cleaner = std::make_shared<const CleanerService>(parts.safety, &CleanerService::defaultMoveToTrash,
                                                           std::move(facilities));
    parts.scanner = scanner;
    parts.developer = developer;
    parts.largeFiles = largeFiles;
    parts.browser = browser;
    parts.systemData = systemData;
    parts.inventory = inventory;
    services = std::make_unique<AppServices>(std::move(parts));
}

DeferredServices::~DeferredServices() = default;

const std::filesystem::path& DeferredServices::home() const
{
    return homeDir->path();
}

} // namespace support
