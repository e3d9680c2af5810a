#pragma once

#include "models/SpaceNode.h"
#include "screens/common/HeaderButton.h"
#include "ui/FolderStyle.h"
#include "ui/ScreenHeader.h"

#include <QDateTime>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class CapsuleButton;
class EmptyStateView;
class FitLabel;
class GradientBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;
class RevealService;
class RoundIconButton;
class SpaceBubbleChart;
class SpaceListRow;
class SpaceMapViewModel;
class SpaceMapping;
class StatusEyebrow;
class ThemedLabel;
class UsageBar;

// The space map: how full the root's volume is, and what takes the space in one folder at a
// time, walked down from the root (the home folder) by breadcrumbs. The folder's largest
// entries show as packed bubbles and as a list with their shares; a folder opens on a click, a
// file or package is shown in the file manager. It only reads. Refresh, or Stop while
// measuring, sits in the window's header.
//
// Each time it is shown it asks its view model to start (the volume is read again, a folder is
// measured only if nothing is listed). Destroying it ends a running measurement; being hidden
// (a minimised window) does not.
class SpaceMapView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    static constexpr int kLimit = 12;
    static constexpr int kLeastMapHeight = 140;

    // What the status line under the folder's header says.
    struct StatusLine {
        enum class Kind { none, measuring, partial, measured };
        Kind kind = Kind::none;
        QString text;
        double fraction = 0;   // measured share, while measuring
    };
    static StatusLine statusLine(bool loading, int measured, int total, bool partial,
                                 const std::optional<QDateTime>& lastMeasured);

    SpaceMapView(std::shared_ptr<const SpaceMapping> service, const std::filesystem::path& root,
                 RevealService& reveal, QWidget* parent = nullptr);
    ~SpaceMapView() override;

    SpaceMapViewModel& model() const { return *m_model; }
    QWidget* headerActions() override;

    // The chart's selection: a folder opens, anything else (files, packages) is revealed.
    void openNode(const SpaceNode& node);

    // ---- what is shown, for tests ----
    SpaceBubbleChart* chart() const { return m_chart; }
    std::vector<SpaceListRow*> rows() const;
    // Empty while there is no remainder line.
    QString remainderText() const;
    StatusLine shownStatus() const { return m_status; }
    QStringList crumbTitles() const;
    QScrollArea* crumbStrip() const { return m_crumbScroll; }
    QString totalText() const;
    const FitLabel* totalLabel() const { return m_total; }
    QString volumeText() const;
    // The volume's own name beside the card's caption; empty when it has none to add.
    QString volumeName() const;
    double volumeFraction() const;
    // The map area's page: the chart, the large spinner or the empty state.
    enum class MapPage { chart, spinner, empty };
    MapPage mapPage() const;
    QWidget* folderCard() const { return m_folderCard; }
    QWidget* hint() const { return m_hint; }
    // The status line's widget that is shown (the measuring line or the eyebrow); null for none.
    QWidget* statusWidget() const;
    // Null once the window's header let it go.
    CapsuleButton* actionButton() const { return m_action->button(); }
    RoundIconButton* upButton() const { return m_up; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildVolumeCard();
    QWidget* buildFolderCard();
    QWidget* buildLargestPanel();
    void showPath();
    void showListing();
    void showLoading();
    void showProgress();
    void showVolume();
    void showStatus();
    void openFolder(const SpaceNode& node);

    RevealService& m_reveal;
    SpaceMapViewModel* m_model;
    UserFolderNames m_userFolders;
    StatusLine m_status;

    HeaderButton* m_action = nullptr;
    ThemedLabel* m_volumeName = nullptr;
    ThemedLabel* m_volumeUsage = nullptr;
    GradientBar* m_volumeBar = nullptr;
    QWidget* m_folderCard = nullptr;
    QWidget* m_hint = nullptr;
    RoundIconButton* m_up = nullptr;
    QScrollArea* m_crumbScroll = nullptr;
    QWidget* m_crumbStrip = nullptr;
    QHBoxLayout* m_crumbLayout = nullptr;
    FitLabel* m_total = nullptr;
    QWidget* m_measuringLine = nullptr;
    UsageBar* m_measuringBar = nullptr;
    FitLabel* m_measuringText = nullptr;
    StatusEyebrow* m_eyebrow = nullptr;
    QStackedWidget* m_map = nullptr;
    SpaceBubbleChart* m_chart = nullptr;
    EmptyStateView* m_empty = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    std::vector<SpaceListRow*> m_rows;
    ThemedLabel* m_remainder = nullptr;
};
