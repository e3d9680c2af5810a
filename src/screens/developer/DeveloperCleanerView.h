#pragma once

#include "screens/developer/DeveloperCleanerViewModel.h"
#include "ui/DeveloperToolCard.h"
#include "screens/common/HeaderButton.h"
#include "ui/CapsuleButton.h"
#include "ui/ScreenHeader.h"

#include <QWidget>

#include <memory>
#include <vector>

class CleanOutcomeBanner;
class CleanOutcomeSlot;
class CleaningPresenter;
class EmptyStateView;
class QVBoxLayout;
class ScanTotalCard;

// The developer-caches screen: the reclaimable total with the running scan's progress, a note
// on what cleaning these caches means, the outcome of the last clean, one card per cache this
// desktop has and Docker's display-only card, in as many columns of at least 300 px as fit; a
// placeholder before the first scan. A card's review opens the review sheet, whose Clean opens
// the confirm sheet. Scan and Stop sit in the window's header. The first show scans; leaving
// the screen destroys it with its model, which drops a running scan and lets a confirmed
// removal run on.
class DeveloperCleanerView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // The model the screen owns; the shared container's when none is given.
    explicit DeveloperCleanerView(std::unique_ptr<DeveloperCleanerViewModel> model = nullptr, QWidget* parent = nullptr);
    ~DeveloperCleanerView() override;

    QWidget* headerActions() override;

    // A cache's card as the model's state draws it: scanning only while a scan runs and the
    // cache has no result yet (a rescan keeps the sizes it has), not measured while it has none
    // and no scan runs.
    static DeveloperToolCard::Fields cardFields(CleanCategoryID category, const CategoryScanResult* result,
                                                std::optional<QDateTime> lastModified, bool isScanning);
    // Docker's card: display-only, risky, no review; scanning whenever a scan runs, not
    // measured until a scan has run to its end.
    static DeveloperToolCard::Fields dockerFields(qint64 dockerSize, bool isScanning, bool hasMeasured);

    DeveloperCleanerViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }
    ScanTotalCard* header() const { return m_header; }
    // The caches' cards in order, then Docker's.
    const std::vector<DeveloperToolCard*>& cards() const { return m_cards; }
    EmptyStateView* emptyState() const { return m_empty; }
    CleanOutcomeBanner* outcomeBanner() const;
    CapsuleButton* headerScanButton() const { return m_headerScan->button(); }

private:
    void syncState();
    void syncCards();

    std::unique_ptr<DeveloperCleanerViewModel> m_model;
    CleaningPresenter* m_presenter = nullptr;
    std::vector<CleanCategoryID> m_categories;
    ScanTotalCard* m_header = nullptr;
    CleanOutcomeSlot* m_outcome = nullptr;
    std::vector<DeveloperToolCard*> m_cards;
    EmptyStateView* m_empty = nullptr;
    // Taken over by the window's header, which may delete it before the screen goes.
    HeaderButton* m_headerScan = nullptr;
};
