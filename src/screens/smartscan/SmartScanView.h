#pragma once

#include "screens/smartscan/SmartScanViewModel.h"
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
class QLabel;
class QVBoxLayout;
class CountingFigure;
class ScanOrb;
class SmartGroupCard;
class ThemedLabel;

// One group's chip in the header: its symbol, title and total on a capsule of its tint.
class SmartGroupChip : public QWidget {
    Q_OBJECT
public:
    explicit SmartGroupChip(const SmartGroup& group, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SmartGroup m_group;
    QString m_title;
    QString m_size;
};

// The smart-scan screen: a header card that shows the scan as it runs (the orb with its
// progress), the introduction before the first scan, the recoverable total with the chosen
// entries and the clean and rescan buttons after it, or that the scan was stopped; the outcome
// of the last clean; and the findings as one card per group. Scan and Stop also sit in the
// window's header. The first show scans; leaving the screen destroys it with its model, which
// drops a running scan and lets a confirmed clean run on.
class SmartScanView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // The model the screen owns; the shared container's when none is given.
    explicit SmartScanView(std::unique_ptr<SmartScanViewModel> model = nullptr, QWidget* parent = nullptr);
    ~SmartScanView() override;

    QWidget* headerActions() override;

    SmartScanViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }

    // The header's state, as shown now.
    enum class HeaderState { scanning, introduction, results, interrupted };
    HeaderState headerState() const { return m_state; }
    ScanOrb* orb() const;
    CapsuleButton* startButton() const { return m_start; }
    CapsuleButton* stopButton() const { return m_stop; }
    CapsuleButton* cleanButton() const { return m_clean; }
    CapsuleButton* rescanButton() const { return m_rescan; }
    CapsuleButton* interruptedRescanButton() const { return m_interruptedRescan; }
    CapsuleButton* headerScanButton() const { return m_headerScan->button(); }
    QString totalText() const;
    CountingFigure* totalFigure() const { return m_total; }
    QString summaryText() const;
    QString phaseText() const;
    const std::vector<SmartGroupChip*>& chips() const { return m_chips; }
    const std::vector<SmartGroupCard*>& cards() const { return m_cards; }
    EmptyStateView* emptyState() const { return m_empty; }
    CleanOutcomeBanner* outcomeBanner() const;

private:
    QWidget* buildScanningPane();
    QWidget* buildIntroductionPane();
    QWidget* buildResultsPane();
    QWidget* buildInterruptedPane();
    void syncState();
    void syncProgress();
    void syncGroups();
    void rebuildResults();

    std::unique_ptr<SmartScanViewModel> m_model;
    CleaningPresenter* m_presenter = nullptr;
    HeaderState m_state = HeaderState::introduction;

    QWidget* m_scanningPane = nullptr;
    QWidget* m_introPane = nullptr;
    QWidget* m_resultsPane = nullptr;
    QWidget* m_interruptedPane = nullptr;
    ScanOrb* m_progressOrb = nullptr;
    ScanOrb* m_introOrb = nullptr;
    ThemedLabel* m_phase = nullptr;
    CapsuleButton* m_stop = nullptr;
    CapsuleButton* m_start = nullptr;
    CountingFigure* m_total = nullptr;
    ThemedLabel* m_summary = nullptr;
    QWidget* m_chipRow = nullptr;
    std::vector<SmartGroupChip*> m_chips;
    CapsuleButton* m_clean = nullptr;
    CapsuleButton* m_rescan = nullptr;
    CapsuleButton* m_interruptedRescan = nullptr;
    // Taken over by the window's header, which may delete it before the screen goes.
    HeaderButton* m_headerScan = nullptr;

    CleanOutcomeSlot* m_outcome = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    EmptyStateView* m_empty = nullptr;
    std::vector<SmartGroupCard*> m_cards;
    std::vector<QUuid> m_shownEntries;   // the entries the cards were built for
    bool m_resultsBuilt = false;
};
