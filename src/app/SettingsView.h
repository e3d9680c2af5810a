#pragma once

#include "app/tray/MenuBarPreferences.h"

#include <QWidget>

class LocalizationManager;
class PermissionManager;
class QComboBox;
class SettingsStore;
class TrayStatus;

// The settings screen: language, appearance, the menu-bar monitor, the temperature source,
// scanning, deletion safety, the access state of three user folders, the safety policy and the
// version. Every control writes its setting at once; the screen keeps no state of its own.
// Main thread.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThresholdMin = 10;
    static constexpr int kThresholdMax = 5000;
    static constexpr int kThresholdStep = 10;

    SettingsView(SettingsStore& settings, PermissionManager& permissions, LocalizationManager& localization,
                 const TrayStatus* tray, MenuBarPreferences::SensorReader readSensors = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The version shown: the application's, else "1.0".
    static QString versionText(const QString& applicationVersion);

private:
    void rebuildRemovalModes();

    SettingsStore& m_settings;
    PermissionManager& m_permissions;
    LocalizationManager& m_localization;
    QComboBox* m_removalMode = nullptr;
    bool m_advanced = false;   // the last advanced-mode value seen, so only a change resets the mode
};
