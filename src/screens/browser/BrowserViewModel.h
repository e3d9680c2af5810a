#pragma once

#include "models/BrowserDataItem.h"
#include "models/BrowserKind.h"
#include "screens/common/CleaningViewModel.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace platform {
class RunningApplications;
}

// The browser-data cleaner: each installed browser's data, kind by kind (login data only while
// the risky-items setting is on), ticked by the user, moved to the Trash under the browser-data
// scope after the confirm sheet. Browsers that run are read when the list refreshes, when a clean
// is asked and confirmed, and from the screen's banner; data of a running browser can be ticked
// but not sent: the request does nothing, and a browser started after the sheet opened refuses
// the whole confirmation.
//
// Refreshing is the base's scan (`isLoading` is `isScanning`); the list is replaced only when a
// refresh ends, so the cards stay while it runs.
class BrowserViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    explicit BrowserViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // Which applications run; the removal engine's own view by default.
    void setRunningApplications(std::shared_ptr<const platform::RunningApplications> running);

    const std::vector<BrowserKind>& browsers() const { return m_browsers; }
    const std::vector<BrowserDataItem>& items() const { return m_items; }
    // One browser's items, in list order.
    std::vector<BrowserDataItem> items(BrowserKind browser) const;
    bool isLoading() const { return isScanning(); }
    const QSet<BrowserKind>& runningBrowsers() const { return m_running; }

    // Reads which browsers run now.
    void refreshRunning();
    // Reloads the browsers and their items, or nothing while loading or cleaning.
    void refresh();
    // The screen's first show: a refresh while no browser is listed.
    void requestScan() override;

    // Ticks one item, found by its id ("chrome.cache"); an id the list no longer holds changes
    // nothing.
    void setItemSelected(const QString& id, bool selected);

    std::vector<BrowserDataItem> selectedItems() const;
    qint64 selectedBytes() const;
    // The browsers of the selected items that run.
    QSet<BrowserKind> runningSelectedBrowsers() const;
    const QSet<BrowserKind>& pendingBrowsers() const { return m_pendingBrowsers; }

    // The confirm sheet over the selected items; nothing with none selected, while loading or
    // cleaning, or while a browser of the selection runs.
    void requestClean();
    void cancelClean() { cancelConfirm(); }
    // The confirmed clean: refused as a whole, naming the first blocking browser, when a pending
    // browser runs now; else the items go to the Trash and the list refreshes.
    void performClean();

    // One removal item per path of each item, the item's size on its first path and 0 on the
    // rest, so the items of one data kind add up to its size.
    static std::vector<CleanableItem> removalItems(const std::vector<BrowserDataItem>& items);
    // By display name, plain string order, stable.
    static std::vector<BrowserKind> sortByDisplayName(std::vector<BrowserKind> browsers);
    // The display names of `browsers`, sorted, joined with the language's list separator.
    static QString joinedNames(const QSet<BrowserKind>& browsers);

signals:
    void itemsChanged();
    void runningBrowsersChanged();

protected:
    void clearPendingState() override;
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    std::vector<BrowserKind> m_browsers;
    std::vector<BrowserDataItem> m_items;
    QSet<BrowserKind> m_running;
    QSet<BrowserKind> m_pendingBrowsers;
    std::shared_ptr<const platform::RunningApplications> m_runningApps;
};
