#pragma once

#include "models/CleanableItem.h"
#include "models/RemovalMode.h"
#include "ui/ConfirmSheetLogic.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"

#include <functional>
#include <vector>

class CleanableItemModel;
class QAbstractButton;
class InfoBanner;
class PrimaryGradientButton;
class QCheckBox;
class QLabel;
class QListView;

class SegmentedControl;
class SymbolView;
class ThemedLabel;

// The last step before a removal: what will go, how (Trash or permanent deletion), a warning
// for caution or risky items, and an acknowledgement before anything is deleted for good.
// It removes nothing and never closes itself: every way out (Escape, the window's close
// button, Cancel) only calls `onCancel`, and Confirm (or a clean Return or Space, see ActivationKeyGuard)
// only calls `onConfirm`; the caller ends the sheet with done() or by deleting it. The mode is the caller's: the sheet corrects it to
// the allowed one when it comes on screen and reports every change through `modeChanged`.
class ConfirmCleanSheet : public Sheet {
    Q_OBJECT
public:
    ConfirmCleanSheet(std::vector<CleanableItem> items, RemovalMode mode, bool allowPermanent, bool forcePermanent,
                      std::function<void()> onConfirm, std::function<void()> onCancel, QWidget* parent = nullptr);
    ~ConfirmCleanSheet() override;

    RemovalMode mode() const { return m_mode; }
    // The caller's own change of mode; the sheet follows it at once.
    void setMode(RemovalMode mode);
    bool acknowledged() const { return m_acknowledged; }
    bool canConfirm() const;
    const ConfirmSheetLogic::Summary& summary() const { return m_summary; }

    QString summaryText() const;
    QAbstractButton* confirmButton() const;
    SoftCapsuleButton* cancelButton() const { return m_cancel; }
    // Present only while the mode is permanent deletion.
    QCheckBox* acknowledgement() const { return m_acknowledge; }
    // Absent when the removal is always permanent.
    SegmentedControl* modePicker() const { return m_picker; }
    InfoBanner* safetyBanner() const { return m_banner; }
    QListView* itemList() const { return m_list; }
    QString headerSymbol() const;

signals:
    void modeChanged(RemovalMode mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changeMode(RemovalMode mode);
    void setAcknowledged(bool acknowledged);
    void refresh();
    void refit();

    std::vector<CleanableItem> m_items;
    ConfirmSheetLogic m_logic;
    ConfirmSheetLogic::Summary m_summary;
    RemovalMode m_mode;
    bool m_acknowledged = false;
    std::function<void()> m_onConfirm;

    SymbolView* m_icon = nullptr;
    SegmentedControl* m_picker = nullptr;
    ThemedLabel* m_explanation = nullptr;
    InfoBanner* m_banner = nullptr;
    CleanableItemModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QCheckBox* m_acknowledge = nullptr;
    SoftCapsuleButton* m_cancel = nullptr;
    PrimaryGradientButton* m_confirm = nullptr;
};
