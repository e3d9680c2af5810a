#pragma once

#include "screens/applications/AppIcons.h"
#include "screens/applications/ApplicationsViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/ScreenHeader.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class AppListModel;
class AppRowDelegate;
class CapsuleButton;
class CleanOutcomeBanner;
class CleanOutcomeSlot;
class CleaningPresenter;
class EmptyStateView;
class PacedLoop;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QVBoxLayout;
class RelatedFilesSheet;
class RevealService;
class SegmentedControl;
class ThemedLabel;

// The instructions for an app only a system tool may remove: the inventory's words, naming the
// command, as text the user can select and copy. A popup: any click elsewhere closes it.
class HowToRemovePopover : public QFrame {
    Q_OBJECT
public:
    HowToRemovePopover(const QString& title, const QString& text, QWidget* parent = nullptr);
    QString text() const;
    QLabel* textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_text = nullptr;
};

// The uninstaller screen: the subtitle and the number of apps, the outcome of the last
// uninstall, a search field with the All / Unused / Largest filter, and the apps as one list
// (or the first load's progress, or the empty state). An app that may go opens its related
// files in a sheet; one that only a system tool may remove says how. The confirm sheet never
// offers permanent deletion. Refresh sits in the window's header. The running state is read
// again whenever the window comes to the front, and every runningPollPause while the screen shows.
class ApplicationsView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // The model the screen owns; one over the shared container when none is given.
    explicit ApplicationsView(std::unique_ptr<ApplicationsViewModel> model = nullptr, QWidget* parent = nullptr);
    ApplicationsView(std::unique_ptr<ApplicationsViewModel> model, RevealService& reveal, QWidget* parent = nullptr);
    ~ApplicationsView() override;

    QWidget* headerActions() override;

    ApplicationsViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }

    enum class ListState { loading, list, empty };
    ListState listState() const;
    QString countText() const;
    QLineEdit* searchField() const { return m_search; }
    SegmentedControl* filterPicker() const { return m_filter; }
    QListView* appList() const { return m_list; }
    // The page's scroll area: the whole screen scrolls in it, the list with the rest.
    QScrollArea* scroller() const;
    AppListModel* listModel() const { return m_listModel; }
    AppRowDelegate* rowDelegate() const { return m_delegate; }
    EmptyStateView* emptyState() const { return m_empty; }
    CleanOutcomeBanner* outcomeBanner() const;
    RelatedFilesSheet* relatedFilesSheet() const;
    HowToRemovePopover* howToRemovePopover() const { return m_popover; }
    CapsuleButton* refreshButton() const;

    // A read of the running state and its pause stay within the 2 s a quit app may keep its
    // Running badge.
    static constexpr std::chrono::milliseconds runningPollPause{1500};
    // Reads the running state again after each pause while the screen shows.
    PacedLoop* runningPoll() const { return m_runningPoll; }

    // Opens the How to remove popover of the listed app `appId` below `anchor` (viewport
    // coordinates of the list), as its row's button does.
    void showHowToRemove(const QString& appId, const QRect& anchor);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncList();
    void syncHeader();
    void syncReview();
    void syncButtons();

    std::unique_ptr<ApplicationsViewModel> m_model;
    RevealService& m_reveal;
    AppIcons m_icons;
    CleaningPresenter* m_presenter = nullptr;

    ThemedLabel* m_count = nullptr;
    CleanOutcomeSlot* m_outcome = nullptr;
    QLineEdit* m_search = nullptr;
    SegmentedControl* m_filter = nullptr;
    QScrollArea* m_scroller = nullptr;
    ListState m_listState = ListState::loading;
    QWidget* m_loading = nullptr;
    QWidget* m_listCard = nullptr;
    QListView* m_list = nullptr;
    AppListModel* m_listModel = nullptr;
    AppRowDelegate* m_delegate = nullptr;
    EmptyStateView* m_empty = nullptr;
    QPointer<RelatedFilesSheet> m_sheet;
    QPointer<HowToRemovePopover> m_popover;
    // Taken over by the window's header, which may delete it before the screen goes.
    HeaderButton* m_refresh = nullptr;
    PacedLoop* m_runningPoll = nullptr;
};
