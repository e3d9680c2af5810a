#pragma once

#include "models/CleanOutcome.h"

#include <QAbstractListModel>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

class DisclosureButton;
class InfoBanner;
class QListView;

// The failures of a removal run as a list model: one row per failure, in order; the display
// text is the path, the tooltip the path and the reason.
class CleanFailureModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ReasonRole = Qt::UserRole + 1;

    explicit CleanFailureModel(std::vector<CleanFailure> failures, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The path as a person reads it: the file-system path, not a URL.
    static QString displayPath(const CleanFailure& failure);

private:
    std::vector<CleanFailure> m_failures;
};

// The report of one removal run: how much was freed and how many items went, as an info
// banner, or as a warning with a collapsed list of what could not be removed and why.
class CleanOutcomeBanner : public QWidget {
    Q_OBJECT
public:
    explicit CleanOutcomeBanner(const CleanOutcome& outcome, QWidget* parent = nullptr);

    InfoBanner* banner() const { return m_banner; }
    // Present only when some items failed.
    DisclosureButton* failureToggle() const { return m_toggle; }
    QListView* failureList() const { return m_list; }

private:
    InfoBanner* m_banner = nullptr;
    DisclosureButton* m_toggle = nullptr;
    QListView* m_list = nullptr;
};

// Where a page shows the report of its last removal run: nothing until there is an outcome,
// then one banner, replaced by the next. A layout, so an empty slot takes no room or spacing.
class CleanOutcomeSlot : public QVBoxLayout {
public:
    CleanOutcomeSlot();

    // Shows `model`'s new outcome each time it announces one (its `lastOutcomeChanged`). The
    // outcome it holds already is for the page to show, once the page is built.
    template <class Model>
    void follow(const Model* model)
    {
        QObject::connect(model, &Model::lastOutcomeChanged, this, [this, model] { setOutcome(model->lastOutcome()); });
    }

    void setOutcome(const std::optional<CleanOutcome>& outcome);
    CleanOutcomeBanner* banner() const { return m_banner; }

private:
    CleanOutcomeBanner* m_banner = nullptr;
};
