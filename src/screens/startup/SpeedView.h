#pragma once

#include "screens/startup/SpeedViewModel.h"
#include "screens/common/HeaderButton.h"
#include "screens/startup/StartupRules.h"
#include "ui/ScreenHeader.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>

class CapsuleButton;
class FitLabel;
class QScrollArea;
class QVBoxLayout;
class RevealService;
class RowSlot;

// The startup-items screen: a header with how many items are enabled and how many may be
// switched, a note that switching is reversible, the last switch's error, and the items in
// sections (the user's autostart entries, the user's units, the system's autostart entries,
// system services), each naming the folder its items live in, with a switch per row. Each switch shows the state last listed; flipping it asks the view model,
// whose write finishes even when the screen is gone. The first listing starts when the screen
// is first shown.
class SpeedView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // Lists and switches over `sources`.
    explicit SpeedView(StartupItems::Sources sources, QWidget* parent = nullptr);
    // Tests and the gallery replace the listing or the switch.
    SpeedView(StartupItems::Sources sources, SpeedViewModel::Scan scan, SpeedViewModel::Perform perform,
              QWidget* parent = nullptr);
    ~SpeedView() override;

    SpeedViewModel& viewModel() { return *m_model; }
    // Who opens the folder in the file manager (the desktop's unless replaced); it says so
    // over the window when nothing on this desktop can.
    void setRevealService(RevealService& reveal) { m_reveal = &reveal; }
    // Opens the user's autostart folder, creating that one folder first when it is missing.
    void openAutostartFolder();

    QWidget* headerActions() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void renderHeader();
    void renderError();
    void renderList();
    QWidget* sectionBox(StartupRules::Section section, const std::vector<StartupItem>& items, bool adminNote);
    struct ShownSection {
        StartupRules::Section section;
        std::vector<StartupItem> items;
        bool adminNote = false;   // some of its items need an administrator to switch
    };
    // The sections the list shows, in their order: those that hold items.
    std::vector<ShownSection> shownSections() const;
    // The height of a row like `item`'s with or without its divider, measured once per make.
    int slotHeight(const StartupItem& item, bool divider);
    // Builds the rows in and around the page's view.
    void buildVisibleRows();
    // What decides the list's widgets: the form, the sections with their rows, the notes.
    QStringList listShape() const;

    SpeedViewModel* m_model = nullptr;
    RevealService* m_reveal = nullptr;
    std::filesystem::path m_home;
    bool m_appeared = false;

    FitLabel* m_enabledMetric = nullptr;
    FitLabel* m_switchableMetric = nullptr;
    QVBoxLayout* m_errorHolder = nullptr;
    QWidget* m_error = nullptr;
    QVBoxLayout* m_listHolder = nullptr;
    QWidget* m_list = nullptr;
    QStringList m_shownShape;
    QHash<QString, RowSlot*> m_rows;
    std::vector<RowSlot*> m_slots;   // in the page's order
    QHash<int, int> m_slotHeights;
    QScrollArea* m_scroller = nullptr;
    HeaderButton* m_refresh = nullptr;
};
