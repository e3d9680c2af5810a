#pragma once

#include "common/ResultGuard.h"
#include "models/CleanCategoryID.h"
#include "platform/CancellationToken.h"
#include "platform/DesktopLocations.h"
#include "screens/common/CategoryCleaningViewModel.h"

#include <array>
#include <filesystem>
#include <vector>

// The storage cleaner: the user's caches, the session logs, the Trash and large downloads, one
// result per category. A rescan keeps the previous results on show until its own arrive; the
// user reviews one category at a time, and its ticked items go to the confirm sheet. Emptying
// the Trash always deletes for good (there is nowhere else for them to go); other categories do
// so only when the settings ask for it. After a removal the removed items leave the results and
// nothing is scanned again, except the Trash once a removal has moved items into it: its card
// is measured anew. Each removal tells the page what it took off the disk (itemsRemoved), so
// the system-data section stops offering it.
class StorageCleanerViewModel : public CategoryCleaningViewModel {
    Q_OBJECT
    Q_PROPERTY(bool isEmptyingTrash READ isEmptyingTrash NOTIFY isEmptyingTrashChanged)
public:
    // What is scanned, in the order the screen shows it.
    static constexpr std::array<CleanCategoryID, 4> kCategories{
        CleanCategoryID::userCache, CleanCategoryID::userLogs, CleanCategoryID::trash,
        CleanCategoryID::downloadsLargeFiles};

    explicit StorageCleanerViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // The desktop's locations the cards name, read when the model is made and at each scan's
    // start (reading them follows links on the disk; a tick must not).
    const platform::DesktopLocations& locations() const { return m_locations; }

    // The pending items come from the Trash.
    bool isEmptyingTrash() const { return confirming() == CleanCategoryID::trash; }

    // Scans the four categories, replacing a running scan; nothing while cleaning. Clears the
    // last outcome.
    void scan();
    void requestScan() override { scan(); }
    // The running scan stops; the previous results stay.
    void cancelScan() { stopScan(); }

signals:
    void isEmptyingTrashChanged();
    // A removal has ended: the paths of the items it took off the disk (those that left the
    // results), before cleanFinished.
    void itemsRemoved(const std::vector<std::filesystem::path>& urls);

protected:
    RemovalMode proposedMode(CleanCategoryID category) const override;
    void afterRemoval(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    // Lists the Trash again and puts what it holds now in place of its result. An entry still
    // there stays the same entry: its id and its tick carry over, so a review's ticks, and a
    // confirmation open over them, outlive the new measure.
    void remeasureTrash();
    // Gives each fresh item of a path that `shown` lists that item's id and tick.
    static void keepIdentities(const std::vector<CleanableItem>& shown, std::vector<CleanableItem>& fresh);

    platform::DesktopLocations m_locations;
    ResultGuard m_trashGuard;
    CancellationTokenPtr m_trashCancel;
    bool m_wasEmptyingTrash = false;
};
