#pragma once

#include "models/SystemDataReport.h"
#include "screens/storage/SystemDataViewModel.h"
#include "ui/Card.h"
#include "ui/ThemedLabel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CapsuleButton;
class CleanOutcomeBanner;
class CleanOutcomeSlot;
class CleaningPresenter;
class InfoBanner;
class QPushButton;
class QVBoxLayout;
class SettingsStore;
class Spinner;
class UsageBar;

// A path on one line, always written left to right, elided in the middle when it does not fit,
// and selectable; the whole path is its tooltip.
class ElidedPathLabel : public ThemedLabel {
    Q_OBJECT
public:
    ElidedPathLabel(const QString& path, const QFont& font, QWidget* parent = nullptr);
    const QString& path() const { return m_path; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_path;
};

// One report as the section lists it: what was measured and what can be cleaned, a warning when
// anything could not be measured in full, then a row per location with its path and size and
// either a Review button or the note that it is measured only.
class SystemDataResults : public QWidget {
    Q_OBJECT
public:
    SystemDataResults(SystemDataReport report, std::function<void(const SystemDataGroup&)> onReview,
                      QWidget* parent = nullptr);

    // The review buttons, off while a removal runs.
    void setReviewEnabled(bool enabled);

    // Per group, in report order: its Review button, or null for a location measured only.
    const std::vector<QPushButton*>& reviewButtons() const { return m_reviewButtons; }
    InfoBanner* partialBanner() const { return m_partial; }
    QString foundText() const;
    QString reviewableText() const;
    // The lines under the groups: "can be cleaned" figures, "measured only" and "incomplete"
    // notes, as shown.
    QStringList notes() const;
    // Per group, in report order: its size figure.
    const std::vector<ThemedLabel*>& sizeLabels() const { return m_sizes; }

    // What a group offers to clean: the sum of its items' sizes.
    static qint64 reviewableBytes(const SystemDataGroup& group);

private:
    SystemDataReport m_report;
    std::function<void(const SystemDataGroup&)> m_onReview;
    std::vector<QPushButton*> m_reviewButtons;
    InfoBanner* m_partial = nullptr;
    ThemedLabel* m_found = nullptr;
    ThemedLabel* m_reviewable = nullptr;
    std::vector<ThemedLabel*> m_notes;
    std::vector<ThemedLabel*> m_sizes;
};

// The system-data card of the storage screen. It analyses only when asked (Analyze, then Stop
// while it runs, a spinner while a removal runs), shows the progress, that the analysis was
// stopped, the outcome of its last removal and the report, and runs its own review and confirm
// sheets. When one of its removals ends it calls `onCleaned`.
class SystemDataSection : public Card {
    Q_OBJECT
public:
    // Its own model over the shared container when none is given.
    SystemDataSection(std::unique_ptr<SystemDataViewModel> model, SettingsStore& settings,
                      std::function<void()> onCleaned, QWidget* parent = nullptr);
    ~SystemDataSection() override;

    SystemDataViewModel& model() const { return *m_model; }
    CleaningPresenter& presenter() const { return *m_presenter; }

    // Turns every control off while the storage screen's own removal runs.
    void setControlsEnabled(bool enabled);

    CapsuleButton* analyzeButton() const { return m_analyze; }
    CapsuleButton* stopButton() const { return m_stop; }
    Spinner* spinner() const { return m_spinner; }
    UsageBar* progressBar() const { return m_progress; }
    ThemedLabel* phaseLabel() const { return m_phase; }
    ThemedLabel* cancelledNote() const { return m_cancelled; }
    CleanOutcomeBanner* outcomeBanner() const;
    // Null until an analysis ran to its end.
    SystemDataResults* results() const { return m_results; }

private:
    void syncState();
    void syncProgress();
    void syncReport();

    std::unique_ptr<SystemDataViewModel> m_model;
    SettingsStore& m_settings;
    std::function<void()> m_onCleaned;
    CleaningPresenter* m_presenter = nullptr;
    bool m_controlsEnabled = true;

    CapsuleButton* m_analyze = nullptr;
    CapsuleButton* m_stop = nullptr;
    Spinner* m_spinner = nullptr;
    UsageBar* m_progress = nullptr;
    ThemedLabel* m_phase = nullptr;
    ThemedLabel* m_cancelled = nullptr;
    CleanOutcomeSlot* m_outcome = nullptr;
    QVBoxLayout* m_resultsSlot = nullptr;
    SystemDataResults* m_results = nullptr;
};
