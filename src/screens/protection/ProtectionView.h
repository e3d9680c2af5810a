#pragma once

#include "screens/protection/ProtectionViewModel.h"
#include "screens/common/HeaderButton.h"
#include "ui/ScreenHeader.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CapsuleButton;
class QVBoxLayout;
class ScoreDial;
class StatusEyebrow;
class ThemedLabel;

// The protection screen: the score dial with the verdict, how many checks pass and when they
// were read, a button that checks again, and one row per check with its state. It draws what
// its own view model holds and keeps nothing else; the first check starts when the screen is
// first shown. A check still running when the screen goes is dropped with the view model.
class ProtectionView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    using SettingsOpener = std::function<void(const SettingsPage&)>;

    // Checks this machine.
    explicit ProtectionView(QWidget* parent = nullptr);
    // Tests and the gallery hand in the collection.
    explicit ProtectionView(ProtectionViewModel::Collect collect, QWidget* parent = nullptr);
    ~ProtectionView() override;

    ProtectionViewModel& viewModel() { return *m_model; }
    // How a check's settings page is opened (its program started through the command runner
    // unless replaced).
    void setSettingsOpener(SettingsOpener opener) { m_openSettings = std::move(opener); }

    QWidget* headerActions() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void render();
    void renderChecks();
    // `settingsColumn`: the width of the open-settings slot, 0 when no check has a page.
    QWidget* checkRow(const ProtectionCheck& check, int settingsColumn);

    ProtectionViewModel* m_model = nullptr;
    SettingsOpener m_openSettings;
    bool m_appeared = false;

    ScoreDial* m_dial = nullptr;
    StatusEyebrow* m_eyebrow = nullptr;
    ThemedLabel* m_verdict = nullptr;
    ThemedLabel* m_caption = nullptr;
    ThemedLabel* m_lastChecked = nullptr;
    CapsuleButton* m_recheck = nullptr;
    QVBoxLayout* m_checksHolder = nullptr;
    QWidget* m_checks = nullptr;
    HeaderButton* m_refresh = nullptr;
};
