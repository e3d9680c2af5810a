#pragma once

#include "platform/CancellationToken.h"
#include "models/NavItem.h"
#include "screens/dashboard/DashboardMetric.h"
#include "screens/dashboard/MetricDetailSheet.h"
#include "screens/dashboard/DashboardRules.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/ScreenHeader.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppServices;
class CapsuleButton;
class CleanOutcomeBanner;
class CleanOutcomeSlot;
class ConfirmCleanSheet;
class FitLabel;
class GlanceTile;
class MetricCard;
class ProcessRow;
class SightHold;
class QBoxLayout;
class QGridLayout;
class QVBoxLayout;
class SettingsStore;
class SpaceBubbleChart;
class StatusEyebrow;
class ThemedLabel;

// The dashboard, the window's home screen: the home card (the last scan, the health score, what
// a clean could free, Scan and Clean) beside the card of the home folder's biggest entries; four
// shortcut tiles; the live cards of storage, memory, processor, battery, network and temperature;
// the busiest processes; and the outcome of the last quick clean. Refresh sits in the window's
// header. Layouts follow the width: the two top cards stack and the tiles form a square when the
// window is narrow.
//
// While shown it refreshes, estimates first when the settings ask for it, loads the overview
// once, then samples every two seconds after the previous sample ended; hiding it ends that
// task (a sample under way publishes nothing more). Scans, the toolbar's refresh and a confirmed
// clean are not tied to it. The view model is the screen's child: leaving the screen drops
// everything but a confirmed clean, which the removal queue finishes.
class DashboardView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    static constexpr int kDiskCardWidth = 380;
    static constexpr int kHomeCardMinimumWidth = 400;
    static constexpr int kTileMinimumWidth = 190;
    static constexpr int kSpacing = 16;
    static constexpr int kPadding = 28;

    // Opens another destination of the window (a tile, a card's Open, the home card's scan).
    using Open = std::function<void(NavItem)>;

    // `model` defaults to one over `services`; `automaticallyRefresh` false keeps the periodic
    // task off (pictures of fixed states, tests).
    DashboardView(AppServices& services, Open open, bool automaticallyRefresh = true,
                  std::unique_ptr<DashboardViewModel> model = nullptr, QWidget* parent = nullptr);
    ~DashboardView() override;

    QWidget* headerActions() override;

    DashboardViewModel& model() const { return *m_model; }

    // The metric whose detail is open; a card's action sets it and opens its sheet.
    std::optional<DashboardMetric> detailMetric() const { return m_detailMetric; }
    MetricDetailSheet* detailSheet() const { return m_detail; }
    void showDetail(DashboardMetric metric);
    void closeDetail();
    void navigate(NavItem item);

    // Whether a width holds the two top cards side by side, and the tiles in one row.
    static bool topCardsInRow(int width);
    static bool tilesInRow(int width);

    // ---- what is shown, for tests ----
    DashboardRules::HomeState homeState() const;
    StatusEyebrow* statusEyebrow() const { return m_eyebrow; }
    QWidget* healthCapsule() const { return m_health; }
    QString healthText() const;
    ThemedLabel* headline() const { return m_headline; }
    QString figureText() const;
    CapsuleButton* scanNowButton() const { return m_scanNow; }
    CapsuleButton* cleanButton() const { return m_clean; }
    CapsuleButton* reviewButton() const { return m_review; }
    CapsuleButton* scanAgainButton() const { return m_scanAgain; }
    QString cleanButtonSize() const;
    // The line under the figure saying what of it already sits in the Trash.
    ThemedLabel* trashNote() const { return m_trashNote; }
    CapsuleButton* refreshButton() const;
    SpaceBubbleChart* chart() const { return m_chart; }
    QWidget* chartPlaceholder() const { return m_chartPlaceholder; }
    // The placeholder's spinner and its line: "Scanning…" while the home folder is listed, the
    // space map's empty-folder message once a listing has ended with nothing.
    QWidget* chartSpinner() const { return m_chartSpinner; }
    ThemedLabel* chartPlaceholderText() const { return m_chartWaitText; }
    QString diskSummaryText() const;
    bool showsTopCardsInRow() const { return m_topInRow; }
    bool showsTilesInRow() const { return m_tilesInRow; }
    const std::vector<GlanceTile*>& tiles() const { return m_tiles; }
    // Storage, memory, processor, battery, network, temperature; built first if the screen has
    // not been painted yet.
    const std::vector<MetricCard*>& metricCards();
    const std::vector<ProcessRow*>& processRows() const { return m_processRows; }
    ThemedLabel* measuringLabel() const { return m_measuring; }
    CleanOutcomeBanner* outcomeBanner() const;
    ConfirmCleanSheet* confirmSheet() const;

signals:
    void detailMetricChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHomeCard();
    QWidget* buildDiskCard();
    QWidget* buildTiles();
    void buildSystemSection();
    QWidget* buildMetricGrid();
    QWidget* buildProcesses();
    void startTask();
    void armNextSample(const CancellationTokenPtr& task);
    void sampleNow();
    void arrange(int width);

    void syncHome();
    void syncReclaimable();
    void syncHealth();
    void syncDisk();
    void syncChart();
    void syncTiles();
    void syncCards();
    void syncProcesses();
    void syncConfirm();

    DashboardViewModel* m_model = nullptr;
    AppServices& m_services;
    SettingsStore& m_settings;
    Open m_open;
    bool m_automaticallyRefresh = true;
    // Until the screen's first frame is out, its readings and loads would only delay it.
    bool m_painted = false;
    bool m_awaitingPaint = false;
    std::optional<DashboardMetric> m_detailMetric;

    // The task of one showing: its token trips when the screen is hidden.
    CancellationTokenPtr m_task;
    QTimer m_loopTimer;

    QWidget* m_body = nullptr;
    QWidget* m_viewport = nullptr;
    QBoxLayout* m_topLayout = nullptr;
    QWidget* m_homeCard = nullptr;
    QWidget* m_diskCard = nullptr;
    bool m_topInRow = true;
    bool m_tilesInRow = true;
    int m_arrangedWidth = -1;

    StatusEyebrow* m_eyebrow = nullptr;
    QWidget* m_health = nullptr;
    ThemedLabel* m_headline = nullptr;
    QWidget* m_scanning = nullptr;
    FitLabel* m_prompt = nullptr;
    QWidget* m_figure = nullptr;
    ThemedLabel* m_trashNote = nullptr;
    QWidget* m_scanNowRow = nullptr;
    QWidget* m_postScanRow = nullptr;
    CapsuleButton* m_scanNow = nullptr;
    CapsuleButton* m_clean = nullptr;
    CapsuleButton* m_review = nullptr;
    CapsuleButton* m_scanAgain = nullptr;
    HeaderButton* m_refresh = nullptr;

    SpaceBubbleChart* m_chart = nullptr;
    QWidget* m_chartPlaceholder = nullptr;
    QWidget* m_chartSpinner = nullptr;
    ThemedLabel* m_chartWaitText = nullptr;
    ThemedLabel* m_diskSummary = nullptr;

    QGridLayout* m_tileGrid = nullptr;
    std::vector<GlanceTile*> m_tiles;
    std::vector<DashboardRules::TileFigure> m_tileFigures;
    qint64 m_tileUnused = -1;

    QWidget* m_system = nullptr;   // the live cards' section, filled after the first paint
    std::vector<MetricCard*> m_cards;

    QVBoxLayout* m_processColumn = nullptr;
    std::vector<ProcessRow*> m_processRows;
    ThemedLabel* m_measuring = nullptr;

    CleanOutcomeSlot* m_outcome = nullptr;
    QPointer<SightHold> m_outcomeHold;   // keeps the latest outcome in sight until the person moves
    QPointer<ConfirmCleanSheet> m_sheet;
    QPointer<MetricDetailSheet> m_detail;
};
