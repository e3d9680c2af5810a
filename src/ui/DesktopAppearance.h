#pragma once

#include "ui/ColorScheme.h"

#include <QObject>
#include <QDBusVariant>
#include <QVariant>

#include <optional>

// The desktop's appearance preferences as the freedesktop settings portal states them: the
// colour scheme ("org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 none) and
// whether animations are on ("org.gnome.desktop.interface" "enable-animations"). Reads them
// once without blocking and reports every later change. Without a session bus or a portal
// nothing is reported, and the caller keeps its defaults.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    void start();

    // The scheme a portal "color-scheme" value stands for; none for "no preference" or an
    // unreadable value.
    static std::optional<ColorScheme> schemeFromPortalValue(const QVariant& value);

signals:
    void colorSchemeChanged(std::optional<ColorScheme> scheme);
    void animationsEnabledChanged(bool enabled);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void deliver(const QString& group, const QString& key, const QVariant& value);
};
