#pragma once

#include "models/StartupItem.h"
#include "services/StartupItems.h"
#include "services/StartupToggle.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the startup-items screen shows: the listed items, whether a listing runs, which items are
// being switched and the last error. Main thread only; listing and switching run off it.
class SpeedViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<StartupItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QSet<QString> busyIDs READ busyIDs NOTIFY busyIDsChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(int enabledCount READ enabledCount NOTIFY itemsChanged)
    Q_PROPERTY(int switchableCount READ switchableCount NOTIFY itemsChanged)
public:
    using Scan = std::function<std::vector<StartupItem>()>;
    using Perform = std::function<std::optional<StartupToggleError>(bool on, const StartupItem& item)>;

    // Lists and switches over `sources` (StartupItems::scan, performToggle).
    explicit SpeedViewModel(StartupItems::Sources sources = StartupItems::Sources::forThisMachine(),
                            QObject* parent = nullptr);
    // Tests replace the listing or the switch.
    SpeedViewModel(StartupItems::Sources sources, Scan scan, Perform perform, QObject* parent = nullptr);

    // The folder shown with each scope's section.
    std::filesystem::path directory(StartupItem::Scope scope) const { return m_sources.directory(scope); }
    const StartupItems::Sources& sources() const { return m_sources; }

    const std::vector<StartupItem>& items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    const QSet<QString>& busyIDs() const { return m_busyIDs; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    int enabledCount() const;
    int switchableCount() const;
    std::vector<StartupItem> itemsInScope(StartupItem::Scope scope) const;

    // Nothing when the item may be switched, else the first reason it may not.
    std::optional<StartupToggleError> validateToggle(const StartupItem& item) const;

    // Lists again off the main thread; the current items stay meanwhile. Asked while a listing
    // runs, it lists once more when that one ends, so a switch that ends mid-listing still shows.
    Q_INVOKABLE void refresh();
    // Switches an item on or off, then lists again. Items that may not be switched, or whose
    // switch is under way, are left alone without a message.
    Q_INVOKABLE void toggle(const StartupItem& item, bool on);
    // The user has read the error (closed its banner).
    Q_INVOKABLE void clearErrorMessage();

signals:
    void itemsChanged();
    void isLoadingChanged();
    void busyIDsChanged();
    void errorMessageChanged();

private:
    void refreshThen(std::function<void()> done);
    void startListing();
    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);

    StartupItems::Sources m_sources;
    Scan m_scan;
    Perform m_perform;
    std::vector<StartupItem> m_items;
    bool m_isLoading = false;
    QSet<QString> m_busyIDs;
    std::optional<QString> m_errorMessage;
    bool m_listAgain = false;
    std::vector<std::function<void()>> m_waitingForThisListing;
    std::vector<std::function<void()>> m_waitingForNextListing;
};
