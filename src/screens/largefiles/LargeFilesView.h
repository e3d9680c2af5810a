#pragma once

#include "screens/largefiles/LargeFilesViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/CapsuleButton.h"
#include "ui/ScreenHeader.h"

#include <QWidget>

#include <memory>
#include <vector>

class CleanOutcomeBanner;
class CleanOutcomeSlot;
class CleanableItemModel;
class CleaningPresenter;
class EmptyStateView;
class LargeFileList;
class QVBoxLayout;
class RevealService;
class ScanTotalCard;
class SectionTitle;
class ThemedLabel;

// The large-files screen: the total of the files found with the running scan's progress or
// their count, a reminder that nothing is ticked for the user, the outcome of the last clean,
// and the files themselves, ticked one by one, with a bar at the foot to clean the ticked ones
// (Return). Before the first scan, after a stopped scan and when nothing was found a
// placeholder says which. Scan and Stop sit in the window's header. The first show scans;
// leaving the screen destroys it with its model, which drops a running scan and lets a
// confirmed removal run on.
class LargeFilesView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // What the results area shows; the first that applies.
    enum class ResultsArea { neverScanned, files, nothing, stopped, noneFound };
    static ResultsArea resultsArea(bool hasScanned, bool hasFiles, bool isScanning, bool wasInterrupted);

    // The model the screen owns, the shared container's when none is given; rows reveal their
    // file through `reveal` (the desktop's when none is given).
    explicit LargeFilesView(std::unique_ptr<LargeFilesViewModel> model = nullptr, RevealService* reveal = nullptr,
                            QWidget* parent = nullptr);
    ~LargeFilesView() override;

    QWidget* headerActions() override;

    LargeFilesViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }
    ResultsArea shownArea() const { return m_area; }
    ScanTotalCard* header() const { return m_header; }
    LargeFileList* list() const { return m_list; }
    CleanableItemModel* rows() const { return m_rows; }
    EmptyStateView* emptyState() const { return m_empty; }
    CleanOutcomeBanner* outcomeBanner() const;
    QWidget* bottomBar() const { return m_bar; }
    QString selectionText() const;
    CapsuleButton* cleanButton() const { return m_clean; }
    CapsuleButton* headerScanButton() const { return m_headerScan->button(); }

private:
    void syncState();
    void syncFiles();
    void syncSelection();
    void sendTicks();

    std::unique_ptr<LargeFilesViewModel> m_model;
    CleaningPresenter* m_presenter = nullptr;
    ResultsArea m_area = ResultsArea::neverScanned;
    bool m_areaBuilt = false;

    ScanTotalCard* m_header = nullptr;
    CleanOutcomeSlot* m_outcome = nullptr;
    QVBoxLayout* m_resultsSlot = nullptr;
    EmptyStateView* m_empty = nullptr;
    QWidget* m_resultsColumn = nullptr;
    SectionTitle* m_sectionTitle = nullptr;
    LargeFileList* m_list = nullptr;
    // The rows edit a copy of the model's files; each tick goes back to the model by id.
    std::vector<CleanableItem> m_shown;
    CleanableItemModel* m_rows = nullptr;
    QWidget* m_bar = nullptr;
    ThemedLabel* m_selection = nullptr;
    CapsuleButton* m_clean = nullptr;
    HeaderButton* m_headerScan = nullptr;
};
