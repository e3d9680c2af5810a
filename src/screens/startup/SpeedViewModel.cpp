/*
 * Lists the startup items and switches them on worker threads, keeping the results for the screen
 * to draw. A switch passes validation, marks its item busy, runs the write, then asks for a fresh
 * listing; the item stays busy until that listing has arrived. Listings never overlap: requests
 * made during one share a single follow-up. Completion handlers change the state and then emit the
 * matching signal, so listeners read the new values.
 */
#include "screens/startup/SpeedViewModel.h"

#include "common/Localized.h"
#include "common/ResultGuard.h"
#include "common/WorkPools.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// Both lambdas hold their own copy of the sources, so a running job needs nothing from this
// object. The argument is copied rather than moved because the lambdas beside it read it too, and
// argument order is unspecified.
SpeedViewModel::SpeedViewModel(StartupItems::Sources sources, QObject* parent)
    : SpeedViewModel(sources,
                     [sources] { return StartupItems::scan(sources); },
                     [sources](bool on, const StartupItem& item) { return performStartupToggle(on, item, sources); },
                     parent)
{
}

SpeedViewModel::SpeedViewModel(StartupItems::Sources sources, Scan scan, Perform perform, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_scan(std::move(scan))
    , m_perform(std::move(perform))
{
}

int SpeedViewModel::enabledCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const StartupItem& item) { return item.isEnabled; }));
}

int SpeedViewModel::switchableCount() const
{
    // An empty result means no objection, so the items without an error are counted.
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [this](const StartupItem& item) { return !validateToggle(item); }));
}

std::vector<StartupItem> SpeedViewModel::itemsInScope(StartupItem::Scope scope) const
{
    std::vector<StartupItem> result;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(result),
                 [scope](const StartupItem& item) { return item.scope == scope; });
    return result;
}

std::optional<StartupToggleError> SpeedViewModel::validateToggle(const StartupItem& item) const
{
    return validateStartupToggle(item, m_sources);
}

void SpeedViewModel::refresh()
{
    refreshThen({});
}

void SpeedViewModel::refreshThen(std::function<void()> done)
{
    // Say a write ends while listing 1 runs: its callback waits for listing 2, and three such
    // requests still add only one listing.
    if (m_isLoading) {
        // The running listing may have read the folders before the change being waited for.
        m_listAgain = true;
        if (done)
            m_waitingForNextListing.push_back(std::move(done));
        return;
    }
    if (done)
        m_waitingForThisListing.push_back(std::move(done));
    setLoading(true);
    startListing();
}

void SpeedViewModel::startListing()
{
    whenReady(QtConcurrent::run(WorkPools::scans(), [scan = m_scan] { return scan(); }), this,
              [this](const std::vector<StartupItem>& items) {
                  m_items = items;
                  emit itemsChanged();
                  // Taken out before the queues shift, so callbacks meant for the next listing are
                  // not run with this one.
                  std::vector<std::function<void()>> finished = std::exchange(m_waitingForThisListing, {});
                  if (m_listAgain) {
                      m_listAgain = false;
                      m_waitingForThisListing = std::exchange(m_waitingForNextListing, {});
                      // Loading stays on between the two listings, so the flag does not flicker.
                      startListing();
                  } else {
                      setLoading(false);
                  }
                  for (const auto& done : finished)
                      done();
              });
}

void SpeedViewModel::toggle(const StartupItem& item, bool on)
{
    if (validateToggle(item))
        return;
    const QString id = item.id();
    if (m_busyIDs.contains(id))
        return;
    m_busyIDs.insert(id);
    emit busyIDsChanged();
    setErrorMessage(std::nullopt);

    whenReady(QtConcurrent::run(WorkPools::scans(),
                                [perform = m_perform, item, on] { return perform(on, item); }), this,
              [this, id, name = item.displayName](const std::optional<StartupToggleError>& error) {
                  // A failed write is followed by a listing as well, which shows the state
                  // actually on disk and releases the busy mark.
                  if (error)
                      setErrorMessage(localizedFormat(QStringLiteral("speed.error.toggle"), {name, error->message()}));
                  refreshThen([this, id] {
                      m_busyIDs.remove(id);
                      emit busyIDsChanged();
                  });
              });
}

void SpeedViewModel::clearErrorMessage()
{
    if (m_errorMessage)
        setErrorMessage(std::nullopt);
}

void SpeedViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SpeedViewModel::setErrorMessage(std::optional<QString> message)
{
    // Signals even when the text is unchanged, so a repeated failure is announced again.
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}
