#pragma once

#include "app/tray/MenuBarMonitorSnapshot.h"
#include "common/MenuBarMetric.h"
#include "ui/ThemeColor.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class LocalizationManager;
class MenuBarMonitorViewModel;
class QLabel;
class QVBoxLayout;
class SettingsStore;
class SymbolView;
class TelemetryRow;
class ThemedLabel;
class UsageBar;

// What one tile of the panel shows for a metric.
struct MenuBarPanelTile {
    QString symbol;
    ThemeColor symbolColor;
    QString title;
    QString value;
    std::optional<double> bar;   // the usage bar's fraction; none for no bar

    bool operator==(const MenuBarPanelTile&) const = default;
};

// The panel that opens from the status item: the listed metrics as tiles, on request the
// temperature source and two power rows, and the Open and Quit actions. It follows the app's
// language, direction and appearance, not only the desktop's. It reads the sampler's snapshot and
// the settings and changes neither. Main thread.
class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    // With `automaticallyRefresh`, showing the panel starts the sampler (a running one goes on).
    MenuBarPanel(MenuBarMonitorViewModel& vm, SettingsStore& settings, LocalizationManager& localization,
                 bool automaticallyRefresh, QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    void setOpenAction(std::function<void()> open) { m_open = std::move(open); }
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

    // Shows the panel under the tray item at `anchor`, or at the pointer when the host does not
    // say where the item is, kept inside the screen.
    void popUp(const QRect& anchor);
    // Where the panel's top-left corner goes: under the anchor (above it when there is no room
    // below), or at the pointer; always inside `screen`.
    static QPoint placement(QSize panel, const QRect& anchor, QPoint pointer, const QRect& screen);
    // True for a moment after the panel closed itself on a click elsewhere, so the click on the
    // tray item that caused it does not open it again at once.
    bool closedJustNow() const;

    // The tile of one metric.
    static MenuBarPanelTile tile(MenuBarMetric metric, const MenuBarMonitorSnapshot& snapshot,
                                 const SettingsStore& settings);
    // The line naming the temperature source: the chosen sensor (with its channel), the missing
    // sensor's text, or the source setting's name.
    static QString temperatureSourceLine(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct TileWidgets {
        MenuBarMetric metric;
        SymbolView* symbol;
        ThemedLabel* title;
        QLabel* value;
        UsageBar* bar;
    };
    void rebuild();
    void refresh();
    void place();
    QString structureKey() const;

    MenuBarMonitorViewModel& m_vm;
    SettingsStore& m_settings;
    LocalizationManager& m_localization;
    bool m_automaticallyRefresh;
    std::function<void()> m_open;
    std::function<void()> m_quit;
    QWidget* m_content = nullptr;
    std::vector<TileWidgets> m_tiles;
    ThemedLabel* m_sourceLine = nullptr;
    TelemetryRow* m_inputWatts = nullptr;
    TelemetryRow* m_batteryWatts = nullptr;
    QString m_structure;
    QElapsedTimer m_hiddenAt;
    QRect m_anchor;
    QPoint m_pointer;
};
