#pragma once

#include "models/CleanCategoryID.h"
#include "screens/common/CategoryCleaningViewModel.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The developer-caches screen's model: the caches of the developer tools this desktop has,
// measured by one scan, each reviewed on its own and its chosen items removed under the
// cleaning scope; Docker's data measured for display after the caches, never offered. The
// results hold one entry per available category, in order; Docker is not in them, nor in the
// total.
//
// A scan publishes its results and the Docker size together, and only when it ran to its end
// and is still the current one; a stopped scan changes neither (`wasInterrupted` then tells the
// screen that what it shows was not measured). After a removal the removed items leave their
// categories, which stay listed when emptied; nothing is scanned again and the Docker size
// stays. Main thread only.
class DeveloperCleanerViewModel : public CategoryCleaningViewModel {
    Q_OBJECT
public:
    // The caches offered for cleaning, in scan and display order, as the catalogue lists them.
    static const std::vector<CleanCategoryID>& cleanableCategories();
    // The ones this desktop has (the others have no folder here and are never shown).
    static std::vector<CleanCategoryID> availableCategories();
    // Measured and shown, never cleaned.
    static constexpr CleanCategoryID dockerCategory = CleanCategoryID::dockerData;

    explicit DeveloperCleanerViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // Whether a scan has run to its end and published (results and Docker size are measured).
    bool hasMeasured() const { return m_hasMeasured; }
    // Docker's data from the last scan that ran to its end; 0 before it.
    qint64 dockerSize() const { return m_dockerSize; }
    // The newest modification date among a category's items; none without a result or dates.
    std::optional<QDateTime> lastModified(CleanCategoryID category) const;

    // Starts a scan of the available categories, then Docker, or nothing while cleaning; a
    // running scan is dropped and replaced. Clears the last outcome; the results stay until
    // the new scan publishes.
    void startScan();
    void requestScan() override { startScan(); }
    // Stops the running scan (CleaningViewModel::stopScan).
    void cancelScan() { stopScan(); }

signals:
    void dockerSizeChanged();

private:
    qint64 m_dockerSize = 0;
    bool m_hasMeasured = false;
};
