/*
 * Settles whether the application is drawn light or dark and hands the result to Qt's style and
 * palettes. The stored setting arrives through setMode() and the desktop's preference through
 * setDesktopPreference(); both keep their input in a member and end in apply(), which resolves the
 * scheme again. The reduce-motion flag is separate process-wide state that needs no instance.
 */
#include "ui/Appearance.h"

#include "common/SettingsStore.h"
#include "ui/DesktopAppearance.h"
#include "ui/Theme.h"

#include "ui/KitStyle.h"

#include <QApplication>
#include <QToolTip>

#include <atomic>

namespace {

std::atomic<bool> g_reduceMotion{false};

} // namespace

ColorScheme resolveColorScheme(AppearanceMode mode, std::optional<ColorScheme> desktopPreference,
                               const QColor& desktopWindowColor)
{
    switch (mode) {
    case AppearanceMode::light:
        return ColorScheme::light;
    case AppearanceMode::dark:
        return ColorScheme::dark;
    case AppearanceMode::system:
        if (desktopPreference)
            return *desktopPreference;
        // With no stated preference the window colour decides: #303030 has a lightness of about
        // 0.19 and gives dark, while an invalid colour gives light.
        return desktopWindowColor.isValid() && desktopWindowColor.lightnessF() < 0.5 ? ColorScheme::dark
                                                                                     : ColorScheme::light;
    }
    return ColorScheme::light;
}

// The first call fixes m_desktopWindowColor, so it has to come before anything else replaces the
// application's palette.
Appearance& Appearance::shared()
{
    static Appearance* instance = new Appearance;   // lives as long as the application
    return *instance;
}

Appearance::Appearance()
    // The desktop's own palette, remembered before the theme's replaces it.
    : m_desktopWindowColor(QGuiApplication::palette().color(QPalette::Window))
{
}

void Appearance::follow(SettingsStore& store)
{
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = &store;
    connect(&store, &SettingsStore::appearanceChanged, this, &Appearance::setMode);
    m_mode = store.appearance();
    // Forced until the style has been installed once: m_scheme starts as light, so a first result
    // of light would otherwise look unchanged and leave style and palette unset.
    apply(!m_applied);
}

void Appearance::followDesktop()
{
    if (m_desktop)
        return;
    m_desktop = new DesktopAppearance(this);
    connect(m_desktop, &DesktopAppearance::colorSchemeChanged, this, &Appearance::setDesktopPreference);
    connect(m_desktop, &DesktopAppearance::animationsEnabledChanged, this,
            [](bool enabled) { setReduceMotion(!enabled); });
    // Started after the connections, so a value reported during start() is not missed.
    m_desktop->start();
}

void Appearance::setMode(AppearanceMode mode)
{
    m_mode = mode;
    apply(!m_applied);
}

ColorScheme Appearance::desktopScheme() const
{
    return resolveColorScheme(AppearanceMode::system, m_desktopPreference, m_desktopWindowColor);
}

void Appearance::setDesktopPreference(std::optional<ColorScheme> preference)
{
    // Taken before the member changes. With the mode forced to dark, a preference going from light
    // to dark changes nothing in apply() but still emits desktopSchemeChanged.
    const ColorScheme before = desktopScheme();
    m_desktopPreference = preference;
    apply(!m_applied);
    if (desktopScheme() != before)
        emit desktopSchemeChanged(desktopScheme());
}

void Appearance::apply(bool force)
{
    const ColorScheme scheme = resolveColorScheme(m_mode, m_desktopPreference, m_desktopWindowColor);
    if (scheme == m_scheme && !force)
        return;
    m_scheme = scheme;
    // Without a QApplication m_applied stays false, so the next call is forced again.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!m_applied)
            QApplication::setStyle(new KitStyle);
        QApplication::setPalette(Theme::palette(scheme));
        // Tool tips keep a palette of their own, taken from the platform once.
        QToolTip::setPalette(Theme::palette(scheme));
        m_applied = true;
    }
    emit schemeChanged(scheme);
}

bool Appearance::reduceMotion()
{
    return g_reduceMotion.load(std::memory_order_relaxed);
}

void Appearance::setReduceMotion(bool reduce)
{
    g_reduceMotion.store(reduce, std::memory_order_relaxed);
}
