#include "screens/spacemap/SpaceMapViewModel.h"

#include "common/Localized.h"
#include "common/WorkPools.h"
#include "platform/HomeFolder.h"
#include "services/SpaceMapService.h"
#include "services/SpaceMapping.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace fs = std::filesystem;

// Where the service's threads leave their newest report for the main thread. Only the newest
// is kept, and only one job is posted until it has run, so a burst of reports costs one apply
// per pass of the event loop and no report can overtake a newer one.
struct SpaceMapViewModel::ProgressMailbox {
    std::mutex lock;
    std::optional<SpaceMapProgress> newest;
    bool posted = false;
    // Read on the main thread only: the worker never touches the view model.
    QPointer<SpaceMapViewModel> owner;
    ResultGuard::Ticket ticket = 0;

    // On the service's threads.
    void deliver(const SpaceMapProgress& report, const std::shared_ptr<ProgressMailbox>& self)
    {
        {
            std::lock_guard guard(lock);
            newest = report;
            if (posted)
                return;
            posted = true;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] { self->collect(); }, Qt::QueuedConnection);
    }

    // On the main thread.
    void collect()
    {
        std::optional<SpaceMapProgress> report;
        {
            std::lock_guard guard(lock);
            report = std::move(newest);
            newest.reset();
            posted = false;
        }
        if (SpaceMapViewModel* model = owner.data(); model && report)
            model->applyProgress(ticket, report->measuredChildren, report->totalChildren, std::move(report->partial));
    }
};

SpaceMapViewModel::SpaceMapViewModel(std::shared_ptr<const SpaceMapping> service, const fs::path& root, int limit,
                                     QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_root(platform::standardized(root))
    , m_limit(limit)
    , m_path{m_root}
{
}

SpaceMapViewModel::~SpaceMapViewModel()
{
    // Its walk ends early; whenReady drops the result with this object.
    if (m_cancel)
        m_cancel->cancel();
}

fs::path SpaceMapViewModel::currentURL() const
{
    return m_path.empty() ? m_root : m_path.back();
}

void SpaceMapViewModel::start()
{
    readVolume();
    if (m_listing.nodes.empty() && !m_isLoading)
        load();
}

void SpaceMapViewModel::load()
{
    if (m_cancel)
        m_cancel->cancel();
    const fs::path folder = currentURL();
    const ResultGuard::Ticket ticket = m_generation.next();

    if (const auto cached = m_cache.find(folder); cached != m_cache.end()) {
        m_listing = cached->second.first;
        m_lastMeasured = cached->second.second;
        emit listingChanged();
        emit lastMeasuredChanged();
        setLoading(false);
        return;
    }

    m_listing = SpaceListing::empty();
    m_measured = 0;
    m_total = 0;
    emit listingChanged();
    emit progressChanged();
    setLoading(true);

    auto cancel = std::make_shared<CancellationToken>();
    m_cancel = cancel;
    auto mailbox = std::make_shared<ProgressMailbox>();
    mailbox->owner = this;
    mailbox->ticket = ticket;
    QFuture<SpaceListing> measuring =
        QtConcurrent::run(WorkPools::scans(), [service = m_service, folder, limit = m_limit, cancel, mailbox] {
            return service->listing(folder, limit, kEntryBudget, *cancel,
                                    [mailbox](const SpaceMapProgress& report) { mailbox->deliver(report, mailbox); });
        });
    whenReady(measuring, this, [this, ticket, cancel, folder](const SpaceListing& result) {
        // Superseded (a navigation, stop) or cancelled: whoever did that owns the screen now.
        if (!m_generation.isCurrent(ticket) || cancel->isCancelled())
            return;
        applyResult(result, folder);
    });
}

void SpaceMapViewModel::applyProgress(ResultGuard::Ticket ticket, int measured, int total, SpaceListing partial)
{
    // A report of an older request, one after the result, or one no further than what is shown.
    if (!m_generation.isCurrent(ticket) || !m_isLoading || measured <= m_measured)
        return;
    m_measured = measured;
    m_total = total;
    m_listing = std::move(partial);
    emit progressChanged();
    emit listingChanged();
}

void SpaceMapViewModel::applyResult(SpaceListing result, const fs::path& folder)
{
    m_listing = std::move(result);
    emit listingChanged();
    setLoading(false);
    const QDateTime now = QDateTime::currentDateTime();
    m_lastMeasured = now;
    emit lastMeasuredChanged();
    // A partial listing is shown but measured again on the next visit.
    if (!m_listing.isPartial)
        m_cache[folder] = {m_listing, now};
}

void SpaceMapViewModel::open(const fs::path& folder)
{
    m_path.push_back(platform::standardized(folder));
    emit pathChanged();
    load();
}

void SpaceMapViewModel::goUp()
{
    if (m_path.size() < 2)
        return;
    m_path.pop_back();
    emit pathChanged();
    load();
}

void SpaceMapViewModel::goTo(int index)
{
    if (index < 0 || std::size_t(index) >= m_path.size() || std::size_t(index) + 1 == m_path.size())
        return;
    m_path.resize(std::size_t(index) + 1);
    emit pathChanged();
    load();
}

void SpaceMapViewModel::refresh()
{
    m_cache.erase(currentURL());
    readVolume();
    load();
}

void SpaceMapViewModel::stop()
{
    m_generation.invalidate();
    if (m_cancel)
        m_cancel->cancel();
    setLoading(false);
    m_listing.isPartial = true;
    emit listingChanged();
}

QString SpaceMapViewModel::crumbTitle(const fs::path& url) const
{
    if (platform::standardized(url) == m_root)
        return localized(QStringLiteral("spacemap.home"));
    return SpaceMapService::displayName(platform::standardized(url));
}

void SpaceMapViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit loadingChanged();
}

void SpaceMapViewModel::readVolume()
{
    // The volume of the folder being mapped: a separate /home is common, and the system
    // disk has its own card in the sidebar.
    m_volume = m_service->volumeSummary(m_root);
    emit volumeChanged();
}
