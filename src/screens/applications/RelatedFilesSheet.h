#pragma once

#include "models/CleanableItem.h"
#include "models/InstalledApp.h"
#include "ui/Sheet.h"

#include <array>
#include <vector>

class ApplicationsViewModel;
class AppIcons;
class CleanableItemModel;
class PrimaryGradientButton;
class QListView;
class RevealService;
class SoftCapsuleButton;
class ThemedLabel;

// The review of one app before it is uninstalled: the app with its size, a warning that the
// related files were matched by name, and those files, each ticked by the user (none come
// ticked). While the search runs it says so and Move to Trash waits, taking the focus when the
// search ends unless the person moved it; with none found it says that. Move to Trash (or a
// clean Return, see ActivationKeyGuard) asks the model for the uninstall, Close and Escape close
// the review. The sheet is window-modal and never closes itself: the screen ends it when the
// model's review ends. Ticks go to the model by item id.
class RelatedFilesSheet : public Sheet {
    Q_OBJECT
public:
    RelatedFilesSheet(ApplicationsViewModel& model, const InstalledApp& app, AppIcons& icons, RevealService& reveal,
                      QWidget* parent = nullptr);

    const InstalledApp& app() const { return m_app; }
    enum class Content { searching, none, files };
    Content content() const;
    QListView* fileList() const { return m_list; }
    // The faint rounded box the list scrolls in.
    QWidget* fileListBox() const { return m_listBox; }
    QString totalText() const;
    PrimaryGradientButton* trashButton() const { return m_trash; }
    SoftCapsuleButton* closeButton() const { return m_close; }

private:
    void sync();
    void sendTicks();

    ApplicationsViewModel& m_model;
    InstalledApp m_app;
    std::vector<CleanableItem> m_items;   // the model's leftovers as last shown
    CleanableItemModel* m_itemModel = nullptr;
    std::array<QWidget*, 3> m_pages{};   // searching, none, files
    QWidget* m_listBox = nullptr;
    QListView* m_list = nullptr;
    ThemedLabel* m_total = nullptr;
    SoftCapsuleButton* m_close = nullptr;
    PrimaryGradientButton* m_trash = nullptr;
    bool m_searching = false;   // the search ran when the sheet last looked
};
