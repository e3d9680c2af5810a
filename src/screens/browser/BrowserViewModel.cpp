/*
 * Loads each browser's data items through two chained service reads, keeps the ticks on the items
 * themselves, and turns the ticked ones into a single removal batch. A refresh replaces the
 * browsers and items together, and the selection queries are worked out from the items on every
 * call. Which browsers run is only a snapshot, so both steps of a clean renew it before they
 * decide. The browsers behind an open confirm sheet are kept apart from the ticks, and the last
 * check tests those.
 */
#include "screens/browser/BrowserViewModel.h"

#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "models/BrowserDataKind.h"
#include "models/CleanCategoryID.h"
#include "platform/RunningApplications.h"
#include "services/AppServices.h"
#include "services/BrowserCleaning.h"
#include "services/CleanerService.h"

#include <QStringList>

#include <algorithm>

BrowserViewModel::BrowserViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
{
    // The parameter hides the method of the same name, hence `this->`. Without a cleaner
    // m_runningApps stays null, which refreshRunning allows for.
    if (this->services().cleaner)
        m_runningApps = this->services().cleaner->facilities().runningApplications;
}

void BrowserViewModel::setRunningApplications(std::shared_ptr<const platform::RunningApplications> running)
{
    m_runningApps = std::move(running);
}

std::vector<BrowserDataItem> BrowserViewModel::items(BrowserKind browser) const
{
    std::vector<BrowserDataItem> own;
    for (const BrowserDataItem& item : m_items)
        if (item.browser == browser)
            own.push_back(item);
    return own;
}

void BrowserViewModel::refreshRunning()
{
    const QSet<QString> identifiers = m_runningApps ? m_runningApps->bundleIdentifiers() : QSet<QString>();
    QSet<BrowserKind> running;
    // One shared identifier is enough, so a browser known under several bundle identifiers counts
    // as running when one of them is found.
    for (const BrowserKind browser : allBrowserKinds())
        if (identifiers.intersects(bundleIdentifiers(browser)))
            running.insert(browser);
    m_running = std::move(running);
    // Sent even when the set is the same as before, so slots must bear repeats.
    emit runningBrowsersChanged();
}

void BrowserViewModel::requestScan()
{
    // Tests the list, not whether a scan has run: after a refresh that found no browser, asking
    // again reads again.
    if (m_browsers.empty())
        refresh();
}

void BrowserViewModel::refresh()
{
    if (isCleaning() || isLoading())
        return;
    const std::optional<ScanRun> run = beginScan(true);
    if (!run)
        return;
    refreshRunning();
    // A run that has begun must also be finished on this path, which has nothing to load.
    if (!services().browser) {
        finishScan(*run);
        return;
    }
    // The item read needs the browser list, so it starts inside the first callback. The run is
    // copied out of the optional because the callback can outlive this call.
    receive(*run, services().browser->installedBrowsers(), [this, run = *run](std::vector<BrowserKind> browsers) {
        receive(run, services().browser->dataItems(browsers, run.cancel),
                [this, run, browsers](std::vector<BrowserDataItem> items) {
                    // The setting is read when the items arrive, not when the refresh starts.
                    // Items dropped here never enter m_items, so they cannot be ticked, counted or
                    // sent.
                    if (!services().settings->showRiskyItems())
                        std::erase_if(items, [](const BrowserDataItem& item) {
                            return item.kind == BrowserDataKind::loginData;
                        });
                    // Both lists change before the signal, so a slot never sees browsers of one
                    // refresh with items of another. Earlier ticks are not carried over.
                    m_browsers = browsers;
                    m_items = std::move(items);
                    emit itemsChanged();
                    finishScan(run);
                });
    });
}

void BrowserViewModel::setItemSelected(const QString& id, bool selected)
{
    for (BrowserDataItem& item : m_items)
        if (item.id() == id) {
            // An unchanged tick sends no signal, so a view that writes the model's value back does
            // not start another round of updates.
            if (item.isSelected == selected)
                return;
            item.isSelected = selected;
            emit itemsChanged();
            return;
        }
}

std::vector<BrowserDataItem> BrowserViewModel::selectedItems() const
{
    std::vector<BrowserDataItem> selected;
    for (const BrowserDataItem& item : m_items)
        if (item.isSelected)
            selected.push_back(item);
    return selected;
}

qint64 BrowserViewModel::selectedBytes() const
{
    qint64 total = 0;
    for (const BrowserDataItem& item : m_items)
        if (item.isSelected)
            total += std::max<qint64>(item.sizeBytes, 0);
    return total;
}

QSet<BrowserKind> BrowserViewModel::runningSelectedBrowsers() const
{
    QSet<BrowserKind> running;
    // Reads the snapshot in m_running, so the answer is only as fresh as the last refreshRunning.
    for (const BrowserDataItem& item : m_items)
        if (item.isSelected && m_running.contains(item.browser))
            running.insert(item.browser);
    return running;
}

std::vector<CleanableItem> BrowserViewModel::removalItems(const std::vector<BrowserDataItem>& items)
{
    std::vector<CleanableItem> removal;
    for (const BrowserDataItem& item : items)
        for (std::size_t i = 0; i < item.paths.size(); ++i) {
            CleanableItem entry;
            entry.url = item.paths[i];
            entry.displayName = QString::fromStdString(item.paths[i].filename().native());
            entry.detail = displayName(item.browser);
            // An item of 900 bytes with three paths gives entries of 900, 0 and 0; repeating the
            // size would add up to 2700. An item without paths gives no entry.
            entry.sizeBytes = i == 0 ? item.sizeBytes : 0;
            entry.safety = safetyLevel(item.kind);
            entry.categoryID = CleanCategoryID::browserCache;
            entry.isDirectory = true;
            entry.isSelected = true;
            removal.push_back(std::move(entry));
        }
    return removal;
}

std::vector<BrowserKind> BrowserViewModel::sortByDisplayName(std::vector<BrowserKind> browsers)
{
    std::stable_sort(browsers.begin(), browsers.end(),
                     [](BrowserKind a, BrowserKind b) { return displayName(a) < displayName(b); });
    return browsers;
}

QString BrowserViewModel::joinedNames(const QSet<BrowserKind>& browsers)
{
    QStringList names;
    // QSet has no fixed order, so without the sort the same browsers could be listed differently
    // each time.
    for (const BrowserKind browser : sortByDisplayName({browsers.begin(), browsers.end()}))
        names.append(displayName(browser));
    return names.join(localized(QStringLiteral("browser.listSeparator")));
}

void BrowserViewModel::requestClean()
{
    const std::vector<BrowserDataItem> selected = selectedItems();
    if (selected.empty() || isCleaning() || isLoading())
        return;
    // Must come before the check below, which looks only at the snapshot.
    refreshRunning();
    if (!runningSelectedBrowsers().isEmpty())
        return;
    QSet<BrowserKind> browsers;
    for (const BrowserDataItem& item : selected)
        browsers.insert(item.browser);
    // The set is stored only once the base has accepted the sheet, so a refused request does not
    // overwrite it.
    if (openConfirm(removalItems(selected), RemovalMode::trash))
        m_pendingBrowsers = std::move(browsers);
}

void BrowserViewModel::performClean()
{
    if (isCleaning() || pendingItems().empty())
        return;
    refreshRunning();
    std::vector<BrowserKind> blocking;
    // Goes by the browsers noted when the sheet opened, not by the present ticks.
    for (const BrowserKind browser : m_pendingBrowsers)
        if (m_running.contains(browser))
            blocking.push_back(browser);
    if (!blocking.empty()) {
        const BrowserKind first = sortByDisplayName(std::move(blocking)).front();
        // No batch is sent, only a ready-made failure, so the refusal takes the same road as a
        // real outcome. It carries the first pending item's url, which exists because an empty
        // list returned above.
        runRemoval({}, {CleanFailure{QUuid::createUuid(), pendingItems().front().url,
                                     localizedFormat(QStringLiteral("browser.runningError"), {displayName(first)})}});
        return;
    }
    runRemoval({RemovalBatch{pendingItems(), mode(), RemovalScope::browserData}});
}

void BrowserViewModel::clearPendingState()
{
    m_pendingBrowsers.clear();
}

// `sent` is empty after the refusal in performClean. The outcome is not looked at, so a removal
// that partly failed reloads the list too.
void BrowserViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome&)
{
    // A refused confirmation removed nothing: the user quits the browser and selects again.
    if (!sent.empty())
        refresh();
}
