#include "screens/common/CleaningPresenter.h"

#include "screens/common/CleaningViewModel.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanableItemModel.h"
#include "ui/ConfirmCleanSheet.h"

#include <QEvent>
#include <QWidget>

namespace {

// Ends a sheet that may be the sender of the click being handled: hidden now, deleted later.
void dismissSheet(QDialog* sheet)
{
    if (!sheet)
        return;
    sheet->done(QDialog::Rejected);
    sheet->deleteLater();
}

} // namespace

CleaningPresenter::CleaningPresenter(CleaningViewModel& model, QWidget* screen, Confirm confirm)
    : QObject(screen)
    , m_model(model)
    , m_screen(screen)
    , m_confirm(std::move(confirm))
{
    screen->installEventFilter(this);
    connect(&m_model, &CleaningViewModel::showConfirmChanged, this, &CleaningPresenter::syncConfirm);
    connect(&m_model, &CleaningViewModel::modeChanged, this, [this] {
        if (m_confirmSheet)
            m_confirmSheet->setMode(m_model.mode());
    });
    syncConfirm();
}

CleaningPresenter::~CleaningPresenter()
{
    // The sheets are the screen's children and go with it; one still open when only the
    // presenter goes must not call back into a model that may be going too.
    delete m_confirmSheet.data();
    delete m_reviewSheet.data();
}

ConfirmCleanSheet* CleaningPresenter::confirmSheet() const
{
    return m_confirmSheet;
}

CategoryReviewSheet* CleaningPresenter::reviewSheet() const
{
    return m_reviewSheet;
}

bool CleaningPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        if (m_scanOnFirstShow && !m_model.hasScanned())
            m_model.requestScan();
    }
    return QObject::eventFilter(watched, event);
}

void CleaningPresenter::syncConfirm()
{
    if (!m_model.showConfirm()) {
        dismissSheet(m_confirmSheet);
        m_confirmSheet = nullptr;
        return;
    }
    if (m_confirmSheet)
        return;
    m_confirmSheet = new ConfirmCleanSheet(
        m_model.pendingItems(), m_model.mode(), m_confirm.allowPermanent(), m_confirm.forcePermanent(),
        [this] {
            if (m_confirm.onConfirm)
                m_confirm.onConfirm();
        },
        [this] { m_model.cancelConfirm(); }, m_screen);
    connect(m_confirmSheet, &ConfirmCleanSheet::modeChanged, &m_model, &CleaningViewModel::setMode);
    m_confirmSheet->open();
}

void CleaningPresenter::setReview(Review review)
{
    m_review = std::move(review);
    syncReview();
}

void CleaningPresenter::syncReview()
{
    std::optional<CategoryScanResult> reviewed =
        m_review && m_review->reviewed ? m_review->reviewed() : std::nullopt;
    if (!reviewed) {
        closeReview();
        return;
    }
    if (m_reviewSheet && m_reviewCopy && m_reviewCopy->id() == reviewed->id())
        return;
    closeReview();

    m_reviewCopy = std::make_shared<CategoryScanResult>(std::move(*reviewed));
    m_sentTicks.clear();
    for (const CleanableItem& item : m_reviewCopy->items)
        m_sentTicks.push_back(item.isSelected);
    m_reviewSheet = new CategoryReviewSheet(
        *m_reviewCopy,
        [this] {
            if (m_review && m_review->onClean)
                m_review->onClean();
        },
        [this] {
            if (m_review && m_review->onClose)
                m_review->onClose();
        },
        m_screen);
    // The sheet holds a reference to the copy; the copy lives until the sheet is gone.
    connect(m_reviewSheet, &QObject::destroyed, [copy = m_reviewCopy] {});
    connect(m_reviewSheet->model(), &CleanableItemModel::selectionChanged, this, &CleaningPresenter::sendTicks);
    m_reviewSheet->open();
}

void CleaningPresenter::closeReview()
{
    dismissSheet(m_reviewSheet);
    m_reviewSheet = nullptr;
    m_reviewCopy.reset();
    m_sentTicks.clear();
}

void CleaningPresenter::sendTicks()
{
    if (!m_reviewCopy)
        return;
    // Everything one change of the sheet ticked goes back together (Select all may tick a
    // hundred thousand rows).
    const std::vector<CleanableItem>& items = m_reviewCopy->items;
    QHash<QUuid, bool> ticks;
    for (std::size_t i = 0; i < items.size() && i < m_sentTicks.size(); ++i) {
        if (items[i].isSelected == m_sentTicks[i])
            continue;
        m_sentTicks[i] = items[i].isSelected;
        ticks.insert(items[i].id, items[i].isSelected);
    }
    if (ticks.size() == 1)
        m_model.setItemSelected(ticks.begin().key(), ticks.begin().value());
    else if (!ticks.isEmpty())
        m_model.setItemsSelected(ticks);
}
