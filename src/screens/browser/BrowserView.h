#pragma once

#include "screens/browser/BrowserViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/ScreenHeader.h"

#include <QWidget>

#include <memory>
#include <vector>

class CapsuleButton;
class Card;
class CheckBox;
class CleanOutcomeBanner;
class CleanOutcomeSlot;
class CleaningPresenter;
class CountingFigure;
class EmptyStateView;
class InfoBanner;
class PrimaryGradientButton;
class QVBoxLayout;
class ThemedLabel;

// One data kind of one browser: its checkbox, then a tap area of the kind's name, its risk badge
// and its size; a click anywhere on it flips the tick. Never disabled, also for a running browser.
class BrowserDataRow : public QWidget {
    Q_OBJECT
public:
    BrowserDataRow(const BrowserDataItem& item, QWidget* parent = nullptr);
    const QString& itemId() const { return m_id; }
    CheckBox* checkBox() const { return m_check; }
    void setChecked(bool checked);

signals:
    void toggled(const QString& id, bool selected);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_id;
    CheckBox* m_check = nullptr;
};

// The browser-data screen: the subtitle, a standing warning, a banner naming the browsers that
// run (with a refresh of that state), the outcome of the last clean, and one card per browser
// with a row per kind of data (or the first refresh's progress, or the empty state). While
// something is ticked a glass bar at the foot shows the selected size and the clean button,
// which waits while a browser of the selection runs. Refresh sits in the window's header.
class BrowserView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    explicit BrowserView(std::unique_ptr<BrowserViewModel> model = nullptr, QWidget* parent = nullptr);
    ~BrowserView() override;

    QWidget* headerActions() override;

    BrowserViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }

    enum class ContentState { loading, cards, empty };
    ContentState contentState() const { return m_state; }
    // The cards shown, by browser, and their rows.
    const std::vector<std::pair<BrowserKind, Card*>>& cards() const { return m_cards; }
    const std::vector<BrowserDataRow*>& rows() const { return m_rows; }
    InfoBanner* runningBanner() const { return m_runningBanner; }
    CleanOutcomeBanner* outcomeBanner() const;
    EmptyStateView* emptyState() const { return m_empty; }
    QWidget* selectionBar() const { return m_bar; }
    QString selectedSizeText() const;
    CountingFigure* selectedSizeFigure() const { return m_selectedSize; }
    PrimaryGradientButton* cleanButton() const { return m_clean; }
    CapsuleButton* refreshButton() const;

private:
    void syncItems();
    void syncRunning();
    void syncSelection();
    void rebuildCards();

    std::unique_ptr<BrowserViewModel> m_model;
    CleaningPresenter* m_presenter = nullptr;
    ContentState m_state = ContentState::loading;

    QVBoxLayout* m_runningSlot = nullptr;
    InfoBanner* m_runningBanner = nullptr;
    CleanOutcomeSlot* m_outcome = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_cardArea = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    EmptyStateView* m_empty = nullptr;
    std::vector<std::pair<BrowserKind, Card*>> m_cards;
    std::vector<BrowserDataRow*> m_rows;
    std::vector<QString> m_shownIds;
    QWidget* m_bar = nullptr;
    CountingFigure* m_selectedSize = nullptr;
    PrimaryGradientButton* m_clean = nullptr;
    // Taken over by the window's header, which may delete it before the screen goes.
    HeaderButton* m_refresh = nullptr;
};
