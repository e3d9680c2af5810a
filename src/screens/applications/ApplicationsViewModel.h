#pragma once

#include "platform/CancellationToken.h"
#include "common/ResultGuard.h"
#include "models/InstalledApp.h"
#include "platform/UserProcesses.h"
#include "screens/applications/Uninstall.h"
#include "screens/common/CleaningViewModel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The uninstaller: the applications of the desktop's entries, narrowed by a search and a filter;
// the related files of the one app under review, ticked by the user; and the uninstall itself,
// the app's body (with the user's launcher for it) to the Trash and then the ticked related
// files, refused while the app runs or when the inventory says a system tool must remove it.
//
// Loading is the base's scan (`isLoading` is `isScanning`); the confirm sheet may open while a
// reload runs, and an uninstall that ends during a load starts the load again, so the list never
// shows an app that is gone. An uninstall is one work item of the removal queue and finishes
// without the screen; the listing, the related-files search and the running snapshots of a gone
// screen are dropped.
class ApplicationsViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    enum class Filter { all, unused, largest };
    Q_ENUM(Filter)
    static QString rawValue(Filter filter);
    static std::optional<Filter> filterFromRawValue(const QString& raw);

    // An app unused for longer than this (182 days) counts as unused.
    static constexpr qint64 kUnusedSeconds = 15'724'800;

    using Clock = std::function<QDateTime()>;
    using Uninstaller = std::function<QFuture<UninstallOutcome>(UninstallJob)>;

    explicit ApplicationsViewModel(AppServices* services = nullptr, QObject* parent = nullptr);
    // Trips the tokens of the listing and the related-files search.
    ~ApplicationsViewModel() override;

    // Seams: the current time, the user's processes (read off the main thread, by the snapshots
    // and by each uninstall), and the uninstall itself (uninstallOnQueue by default).
    void setClock(Clock clock);
    void setProcesses(std::shared_ptr<const platform::UserProcesses> processes);
    void setUninstaller(Uninstaller uninstaller);

    const std::vector<InstalledApp>& apps() const { return m_apps; }
    bool isLoading() const { return isScanning(); }
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);

    // Reloads the list, or nothing while loading or cleaning. Takes a running snapshot too.
    void load();
    // The screen's first show: a load while the list is empty.
    void requestScan() override;

    // The apps to list, from `apps`, the search and the filter, computed on every call. The search
    // finds names that contain the trimmed text by the current language's rules (case, accents
    // and ligatures aside).
    std::vector<InstalledApp> filteredApps() const;
    // The apps of the whole list (search ignored) that pass the unused rule.
    int unusedCount() const;
    QDateTime now() const { return m_clock(); }
    // Not a system app, a last-use date, and more than kUnusedSeconds since it.
    static bool isUnused(const InstalledApp& app, const QDateTime& now);
    // Last used more than kUnusedSeconds ago, system app or not (the row's warning colour).
    static bool isLongUnused(const InstalledApp& app, const QDateTime& now);
    static std::vector<InstalledApp> filtered(const std::vector<InstalledApp>& apps, const QString& searchText,
                                              Filter filter, const QDateTime& now);

    // ---- the user's processes ----

    // Whether the app runs, by the latest snapshot.
    bool isRunning(const InstalledApp& app) const;
    // Takes a new snapshot off the main thread (the window was activated, the screen's poll);
    // runningChanged follows when it differs from the last. `done` runs on the main thread once
    // the read has ended, kept or overtaken.
    void refreshRunning(std::function<void()> done = {});
    const std::vector<platform::UserProcess>& processSnapshot() const { return m_processes; }

    // ---- what may go ----

    // Why the app cannot be removed here (the tool to use instead), from the inventory.
    std::optional<QString> removalRefusal(const InstalledApp& app) const;
    // The row's Uninstall: the inventory lets the body go, the app is not running and no
    // uninstall runs.
    bool canUninstall(const InstalledApp& app) const;

    // ---- the review ----

    const std::optional<InstalledApp>& reviewing() const { return m_reviewing; }
    const std::vector<CleanableItem>& leftovers() const { return m_leftovers; }
    // The related-files search of the reviewed app runs; until it ends nothing can be sent.
    bool isSearchingLeftovers() const { return m_searchingLeftovers; }
    // Opens the review of `app` and searches its related files; nothing for an app that may not
    // go, a running one, or while cleaning.
    void review(const InstalledApp& app);
    // Closes the review; a search under way is dropped.
    void closeReview();
    // Ticks one related file, found by id; an unknown id changes nothing.
    void setLeftoverSelected(const QUuid& id, bool selected);
    void setItemSelected(const QUuid& id, bool selected) override { setLeftoverSelected(id, selected); }
    qint64 selectedLeftoverBytes() const;

    // ---- the uninstall ----

    // The reviewed app's batch in the confirm sheet: its body, its launcher, then the ticked
    // related files. Nothing while searching, for an app that may not go or runs, or while
    // cleaning.
    void requestUninstall();
    void cancelUninstall() { cancelConfirm(); }
    // The confirmed uninstall. A running app, or one the inventory refuses now, is refused with
    // one failure and no removal or reload; otherwise the job goes to the removal queue, and a
    // running snapshot and a reload follow, the reload only if the job was not refused whole.
    void performUninstall();
    const std::optional<InstalledApp>& pendingApp() const { return m_pendingApp; }

    // The batch's entries for the app's body and for its launcher (none without one).
    static CleanableItem bodyItem(const InstalledApp& app);
    static std::optional<CleanableItem> launcherItem(const InstalledApp& app);

signals:
    void appsChanged();
    void searchTextChanged();
    void filterChanged();
    void reviewingChanged();
    void leftoversChanged();
    void isSearchingLeftoversChanged();
    void runningChanged();

protected:
    bool confirmsWhileScanning() const override { return true; }
    bool hasOwnSheetOpen() const override { return m_reviewing.has_value(); }
    void clearPendingState() override;
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    void startLoad();
    void setReviewing(std::optional<InstalledApp> app);
    void setLeftovers(std::vector<CleanableItem> items);
    void setSearchingLeftovers(bool searching);
    void refuse(QString reason);

    std::vector<InstalledApp> m_apps;
    QString m_searchText;
    Filter m_filter = Filter::all;
    std::optional<InstalledApp> m_reviewing;
    std::vector<CleanableItem> m_leftovers;
    bool m_searchingLeftovers = false;
    std::optional<InstalledApp> m_pendingApp;
    std::size_t m_pendingBodyCount = 0;   // the first entries of the pending items that are the body
    std::optional<UninstallJob> m_job;    // handed to the uninstaller by runRemoval
    bool m_jobRefused = false;            // the job's own checks refused it; nothing was touched

    Clock m_clock;
    std::shared_ptr<const platform::UserProcesses> m_processReader;
    Uninstaller m_uninstaller;
    std::vector<platform::UserProcess> m_processes;
    ResultGuard m_processGuard;
    ResultGuard m_leftoverGuard;
    CancellationTokenPtr m_leftoverCancel;
};
