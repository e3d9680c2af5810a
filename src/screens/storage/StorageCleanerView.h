#pragma once

#include "screens/storage/StorageCleanerViewModel.h"
#include "screens/storage/SystemDataViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/CapsuleButton.h"
#include "ui/ScreenHeader.h"
#include "ui/StorageCategoryCard.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class DesktopLocations;
}

class CleanOutcomeBanner;
class CleanOutcomeSlot;
class CleaningPresenter;
class EmptyStateView;
class InfoBanner;
class PermissionManager;
class QVBoxLayout;
class ScanTotalCard;
class SystemDataSection;

// The storage cleaner: a header card with the reclaimable total (and the scan's progress while it
// runs), the system-data section, a warning while the Downloads folder cannot be read, the
// outcome of the last clean, and one card per category in as many columns of at least 360 px as
// fit. Scan and Stop sit in the window's header. The first show scans; every end of a scan
// probes the Downloads folder again; a clean in the system-data section asks for a rescan that
// waits until no sheet is open and no removal runs, and what a card's clean removed leaves the
// section's report at once. Leaving the screen destroys it with its models, which drops their
// scans and lets a confirmed removal run on.
class StorageCleanerView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    static constexpr int kMinimumColumnWidth = 360;
    static constexpr int kSpacing = 16;

    // The models the screen owns; the shared container's when none are given. `permissions` is
    // the window's probe, which the screen updates after every scan.
    StorageCleanerView(std::unique_ptr<StorageCleanerViewModel> model, PermissionManager& permissions,
                       std::unique_ptr<SystemDataViewModel> sectionModel = nullptr, QWidget* parent = nullptr);
    ~StorageCleanerView() override;

    QWidget* headerActions() override;

    StorageCleanerViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }
    SystemDataSection& section() const { return *m_section; }

    // What a category's card shows. Scanning only while a scan runs and the category has no
    // result yet (a rescan keeps the previous figures); not measured when it has none otherwise.
    static StorageCategoryCard::Fields cardFields(CleanCategoryID category, const CategoryScanResult* result,
                                                  bool isScanning, const platform::DesktopLocations& locations,
                                                  std::function<void()> onReview = {});
    // Where a category's folder is, as the card names it ("~/.cache").
    static QString locationText(CleanCategoryID category, const platform::DesktopLocations& locations);
    // The header's figure: the total of every result, or "—" while nothing is measured.
    static QString totalText(const std::vector<CategoryScanResult>& results);

    // As shown now.
    QString shownTotal() const;
    ScanTotalCard* header() const { return m_header; }
    QString hintText() const;
    bool showsProgress() const;
    const std::vector<StorageCategoryCard*>& cards() const { return m_cards; }
    InfoBanner* permissionBanner() const { return m_permissionBanner; }
    CleanOutcomeBanner* outcomeBanner() const;
    EmptyStateView* emptyState() const { return m_empty; }
    CapsuleButton* headerScanButton() const { return m_headerScan->button(); }

private:
    void syncState();
    void syncProgress();
    void syncResults();
    void syncPermission();

    std::unique_ptr<StorageCleanerViewModel> m_model;
    PermissionManager& m_permissions;
    CleaningPresenter* m_presenter = nullptr;
    bool m_wasScanning = false;

    ScanTotalCard* m_header = nullptr;
    SystemDataSection* m_section = nullptr;
    QVBoxLayout* m_permissionSlot = nullptr;
    InfoBanner* m_permissionBanner = nullptr;
    CleanOutcomeSlot* m_outcome = nullptr;
    std::vector<StorageCategoryCard*> m_cards;
    EmptyStateView* m_empty = nullptr;
    // Taken over by the window's header, which may delete it before the screen goes.
    HeaderButton* m_headerScan = nullptr;
};
