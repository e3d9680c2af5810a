#pragma once

#include "models/CleanableItem.h"
#include "screens/common/CleaningViewModel.h"

#include <vector>

// The large-files screen's model: the largest files of the user's folders (Downloads, Desktop,
// Documents, Videos, Music, Pictures) at or above the large-file threshold, ticked one by one
// and removed under the user-files scope.
//
// A scan replaces the list only when it ran to its end and is still the current one; a stopped
// scan keeps the list it had (`wasInterrupted` tells the screen). Nothing is ticked after a
// scan. After a removal the removed files leave the list; a file that failed stays, ticked, to
// be tried again. Nothing is scanned again on its own. Main thread only.
class LargeFilesViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    // The smallest size listed for a threshold in megabytes: the larger of it and 10, in bytes
    // of 10^6.
    static qint64 minimumBytes(qint64 thresholdMB);

    explicit LargeFilesViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // The files of the last scan that ran to its end, largest first, less those removed since.
    const std::vector<CleanableItem>& files() const { return m_files; }
    // The ticked files in list order, their sizes, and every file's size.
    std::vector<CleanableItem> selectedFiles() const;
    qint64 selectedBytes() const;
    qint64 totalBytes() const;

    // Starts a scan of the default folders with the threshold read now, or nothing while
    // cleaning; a running scan is dropped and replaced. Clears the last outcome.
    void startScan();
    void requestScan() override { startScan(); }
    void cancelScan() { stopScan(); }

    // Ticks or unticks one file, by id.
    void setItemSelected(const QUuid& id, bool selected) override;

    // Opens the confirm sheet over the ticked files, proposing permanent deletion only when the
    // settings allow it (advanced mode on). Nothing with none ticked, while scanning or while
    // cleaning.
    void requestClean();
    // The confirmed removal of the pending files under the user-files scope.
    void performClean();

signals:
    void filesChanged();

protected:
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    std::vector<CleanableItem> m_files;
};
