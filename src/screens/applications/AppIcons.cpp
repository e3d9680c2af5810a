#include "screens/applications/AppIcons.h"

#include "platform/SmallFile.h"

#include <QPixmap>
#include <QStringList>

void AppIcons::addFlatpakSearchPaths(const QString& dataHome)
{
    static bool added = false;
    if (added)
        return;
    added = true;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : {dataHome + QStringLiteral("/flatpak/exports/share/icons"),
                                  QStringLiteral("/var/lib/flatpak/exports/share/icons")})
        if (!paths.contains(folder))
            paths.append(folder);
    QIcon::setThemeSearchPaths(paths);
}

QIcon AppIcons::icon(const std::optional<QString>& iconName)
{
    if (!iconName || iconName->isEmpty())
        return {};
    const auto found = m_cache.constFind(*iconName);
    if (found != m_cache.constEnd())
        return *found;
    QIcon loaded = load(*iconName);
    m_cache.insert(*iconName, loaded);
    return loaded;
}

QIcon AppIcons::load(const QString& iconName)
{
    if (iconName.startsWith(QLatin1Char('/'))) {
        const platform::SmallFileRead data = platform::readSmallFile(iconName.toStdString(), kMaxFileBytes);
        if (!data)
            return {};
        QPixmap pixmap;
        if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(data->data()), uint(data->size())))
            return {};
        return QIcon(pixmap);
    }
    // A relative path or a name with a folder in it is no theme name.
    if (iconName.contains(QLatin1Char('/')))
        return {};
    QIcon themed = QIcon::fromTheme(iconName);
    // A theme file that is no image (cut short, or another format under the name) draws
    // nothing: the row's tile stands in for it as for a missing icon.
    if (themed.isNull() || themed.pixmap(QSize(kProbeSize, kProbeSize)).isNull())
        return {};
    return themed;
}
