#pragma once

#include "common/AppearanceMode.h"
#include "ui/ColorScheme.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <optional>

class SettingsStore;
class DesktopAppearance;

// The scheme to draw in: a forced light or dark wins; "system" takes the desktop's stated
// preference, else the lightness of the palette the desktop gave the application.
ColorScheme resolveColorScheme(AppearanceMode mode, std::optional<ColorScheme> desktopPreference,
                               const QColor& desktopWindowColor);

// The application's appearance: which scheme is drawn and whether things move. Applies the kit's
// control style with a palette built from the theme's tokens, so every widget repaints when the
// scheme changes. Main thread.
class Appearance : public QObject {
    Q_OBJECT
public:
    static Appearance& shared();

    ColorScheme scheme() const { return m_scheme; }
    AppearanceMode mode() const { return m_mode; }
    // The desktop's own scheme, whatever the appearance setting forces on the window: the one
    // the desktop's panels (and so the tray) are drawn in.
    ColorScheme desktopScheme() const;

    // Follows the store's appearance setting from now on (and applies it at once).
    void follow(SettingsStore& store);
    // Follows the desktop's colour scheme and animation preference through the settings portal.
    void followDesktop();

    void setMode(AppearanceMode mode);
    // What the desktop prefers; none when it states no preference.
    void setDesktopPreference(std::optional<ColorScheme> preference);

    // The one switch that turns every animation of the kit off. Not a user setting: the
    // desktop's "reduce animations" preference sets it, and tests and the gallery set it.
    static bool reduceMotion();
    static void setReduceMotion(bool reduce);

signals:
    void schemeChanged(ColorScheme scheme);
    void desktopSchemeChanged(ColorScheme scheme);

private:
    Appearance();
    void apply(bool force = false);

    AppearanceMode m_mode = AppearanceMode::system;
    std::optional<ColorScheme> m_desktopPreference;
    QColor m_desktopWindowColor;
    ColorScheme m_scheme = ColorScheme::light;
    bool m_applied = false;
    QPointer<SettingsStore> m_store;
    DesktopAppearance* m_desktop = nullptr;
};
