#pragma once

#include "models/CategoryScanResult.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CategoryReviewSheet;
class CleaningViewModel;
class ConfirmCleanSheet;
class QWidget;

// The part of a cleaning screen that is the same everywhere: it scans on the screen's first
// show while the model has not scanned, and presents the kit's sheets from the model's state.
//
// - The confirm sheet opens when `showConfirm` sets, over `pendingItems` and `mode`, and closes
//   when it clears. Confirm calls the screen's own removal; Cancel, Escape and the window's
//   close button call cancelConfirm; the sheet's changes of mode go to setMode.
// - The review sheet follows a state of the screen's own model (setReview, then syncReview
//   whenever that state changes). It edits a copy of the result the presenter keeps, since the
//   kit's sheet holds a reference; its ticks go back to the model by item id, never by index:
//   one through CleaningViewModel::setItemSelected, those of one action together through
//   setItemsSelected.
//
// Nothing here stops or cancels work: leaving a screen destroys it with its model, which drops
// its scan and lets a confirmed removal run on.
class CleaningPresenter : public QObject {
    Q_OBJECT
public:
    struct Confirm {
        // The screen's removal, started by the sheet's Confirm (it closes the sheet by clearing
        // `showConfirm`).
        std::function<void()> onConfirm;
        // Read each time the sheet opens.
        std::function<bool()> allowPermanent = [] { return false; };
        std::function<bool()> forcePermanent = [] { return false; };
    };

    struct Review {
        // The result under review now, or nothing when no review sheet should show.
        std::function<std::optional<CategoryScanResult>()> reviewed;
        std::function<void()> onClean;
        // Close, Escape and the window's close button.
        std::function<void()> onClose;
    };

    // `screen` hosts the sheets and owns the presenter.
    CleaningPresenter(CleaningViewModel& model, QWidget* screen, Confirm confirm);
    ~CleaningPresenter() override;

    // Whether the screen's first show asks the model for a scan (while it has not scanned);
    // on by default. A screen that starts nothing by itself turns it off.
    void setScanOnFirstShow(bool scan) { m_scanOnFirstShow = scan; }

    void setReview(Review review);
    // Opens, keeps or closes the review sheet as `Review::reviewed` now says. A sheet already
    // open for the same category stays as it is.
    void syncReview();

    // The open sheets; null while closed.
    ConfirmCleanSheet* confirmSheet() const;
    CategoryReviewSheet* reviewSheet() const;
    // The copy the review sheet edits; null while it is closed.
    const CategoryScanResult* reviewCopy() const { return m_reviewCopy.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncConfirm();
    void closeReview();
    void sendTicks();

    CleaningViewModel& m_model;
    QWidget* m_screen;
    Confirm m_confirm;
    std::optional<Review> m_review;
    bool m_shown = false;
    bool m_scanOnFirstShow = true;

    QPointer<ConfirmCleanSheet> m_confirmSheet;
    QPointer<CategoryReviewSheet> m_reviewSheet;
    std::shared_ptr<CategoryScanResult> m_reviewCopy;
    std::vector<bool> m_sentTicks;   // the copy's selection as the model last heard it
};
