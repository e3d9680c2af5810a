#pragma once

#include "screens/duplicates/DuplicatesReviewSheet.h"
#include "screens/duplicates/DuplicatesViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/CapsuleButton.h"
#include "ui/PartedControl.h"
#include "ui/ScreenHeader.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CleanOutcomeBanner;
class CleanOutcomeSlot;
class DuplicateGroupCard;
class EmptyStateView;
class FitLabel;
class InfoBanner;
class PrimaryGradientButton;
class QVBoxLayout;
class RevealService;
class SectionTitle;
class SoftCapsuleButton;
class StatusEyebrow;
class TextButton;
class ThemedLabel;

// One folder to search, on a faint capsule: its symbol, its name (whole path in the tooltip), a
// line saying a linked folder is not walked, and a button that takes it off the list (the
// chip's one part for the keyboard and assistive technology).
class FolderChip : public PartedControl {
    Q_OBJECT
public:
    FolderChip(std::filesystem::path root, QString name, QString note, QWidget* parent = nullptr);

    const std::filesystem::path& root() const { return m_root; }
    const QString& name() const { return m_name; }
    const QString& note() const { return m_note; }
    void setRemoveEnabled(bool enabled);
    bool removeEnabled() const { return m_removeEnabled; }
    // Where the remove button lies.
    QRectF removeRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::vector<Part> parts() const override;
    void activatePart(int index) override;

signals:
    void removeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::filesystem::path m_root;
    QString m_name;
    QString m_note;
    bool m_removeEnabled = true;
};

// The duplicates screen: the hero with the space duplicates take (or the invitation before the
// first scan, or the scan's phase while it runs), the folders to search as chips, the outcome of
// the last move to the Trash, the groups a page at a time, and a bar with the choice and Review.
// Add folder and Scan/Stop sit in the window's header. Nothing scans by itself; leaving the
// screen destroys it with its model, which drops a running scan and lets a confirmed move run on.
class DuplicatesView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // Asks the user for folders; an empty answer changes nothing.
    using FolderPicker = std::function<std::vector<std::filesystem::path>(QWidget* parent,
                                                                          const std::filesystem::path& home)>;

    // The model the screen owns (the shared container's, for the home folder the system
    // reports, when none is given) and where files are revealed (the desktop's by default).
    explicit DuplicatesView(std::unique_ptr<DuplicatesViewModel> model = nullptr, RevealService* reveal = nullptr,
                            QWidget* parent = nullptr);
    ~DuplicatesView() override;

    QWidget* headerActions() override;

    DuplicatesViewModel& model() const { return *m_model; }
    void setFolderPicker(FolderPicker picker) { m_picker = std::move(picker); }
    // The file dialog in folder mode, starting at `home`, several folders at once.
    static std::vector<std::filesystem::path> pickFolders(QWidget* parent, const std::filesystem::path& home);
    // Add folder's action: the picker's folders go to the model.
    void addFolders();

    // ---- what is shown now ----
    StatusEyebrow* statusEyebrow() const { return m_eyebrow; }
    QString heroFigureText() const;
    bool showsIdleHeadline() const;
    bool showsProgress() const;
    bool progressIndeterminate() const;
    double progressValue() const;
    QString progressCaption() const;
    QString summaryText() const;
    PrimaryGradientButton* startButton() const { return m_start; }
    CapsuleButton* headerScanButton() const { return m_headerScan->button(); }
    SoftCapsuleButton* addFolderButton() const { return m_addFolder; }
    TextButton* resetButton() const { return m_reset; }
    const std::vector<FolderChip*>& chips() const { return m_chips; }
    CleanOutcomeBanner* outcomeBanner() const;
    // The results section's choice, as shown.
    DuplicatesViewModel::ResultsView shownResults() const { return m_shownResults; }
    EmptyStateView* emptyState() const;
    // The folders card's note of the smallest file size compared.
    QString minimumSizeNote() const;
    const std::vector<DuplicateGroupCard*>& cards() const { return m_cards; }
    InfoBanner* truncatedBanner() const { return m_truncated; }
    SoftCapsuleButton* showMoreButton() const { return m_showMore; }
    SoftCapsuleButton* selectDuplicatesButton() const { return m_selectDuplicates; }
    TextButton* clearSelectionButton() const { return m_clearSelection; }
    QWidget* selectionBar() const { return m_bar; }
    QString selectionText() const;
    PrimaryGradientButton* reviewButton() const { return m_review; }
    DuplicatesReviewSheet* reviewSheet() const { return m_sheet; }

private:
    QWidget* buildHero();
    QWidget* buildFolders();
    QWidget* buildResults();
    QWidget* buildBar();
    void syncState();
    void syncProgress();
    void syncRoots();
    void syncResults();
    void syncSelection();
    void syncKeepers();
    void syncSheet();
    void appendCards();

    std::unique_ptr<DuplicatesViewModel> m_model;
    RevealService& m_reveal;
    FolderPicker m_picker;

    StatusEyebrow* m_eyebrow = nullptr;
    ThemedLabel* m_heroLabel = nullptr;
    FitLabel* m_heroFigure = nullptr;
    FitLabel* m_idleHeadline = nullptr;
    QWidget* m_progressBlock = nullptr;
    QWidget* m_phaseBar = nullptr;
    ThemedLabel* m_phaseCaption = nullptr;
    ThemedLabel* m_summary = nullptr;
    PrimaryGradientButton* m_start = nullptr;

    TextButton* m_reset = nullptr;
    SoftCapsuleButton* m_addFolder = nullptr;
    QWidget* m_chipGrid = nullptr;
    std::vector<FolderChip*> m_chips;

    CleanOutcomeSlot* m_outcome = nullptr;

    DuplicatesViewModel::ResultsView m_shownResults = DuplicatesViewModel::ResultsView::idle;
    EmptyStateView* m_idle = nullptr;
    EmptyStateView* m_empty = nullptr;
    ThemedLabel* m_minimumNote = nullptr;
    QWidget* m_resultsColumn = nullptr;
    SectionTitle* m_resultsTitle = nullptr;
    TextButton* m_clearSelection = nullptr;
    SoftCapsuleButton* m_selectDuplicates = nullptr;
    InfoBanner* m_truncated = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    std::vector<DuplicateGroupCard*> m_cards;
    std::vector<std::pair<QString, std::size_t>> m_shownGroups;   // id and file count of each card
    SoftCapsuleButton* m_showMore = nullptr;

    QWidget* m_bar = nullptr;
    ThemedLabel* m_selectionText = nullptr;
    PrimaryGradientButton* m_review = nullptr;

    // Taken over by the window's header, which may delete them before the screen goes.
    QPointer<QWidget> m_headerActions;
    HeaderButton* m_headerScan = nullptr;

    QPointer<DuplicatesReviewSheet> m_sheet;
};
