/*
 * Tells whether three user folders can be listed by actually trying to list them. refresh() passes
 * each folder's path to probe(), which turns the lister's errno into an Access, and a setter
 * stores the answer and emits its signal. Access values also convert to text and back.
 */
#include "common/PermissionManager.h"

#include "platform/DesktopLocations.h"
#include "platform/HomeFolder.h"

#include <cerrno>
#include <dirent.h>

PermissionManager::PermissionManager(QObject* parent)
    : PermissionManager(platform::homeDirectory(), &PermissionManager::listFolder, parent)
{
}

PermissionManager::PermissionManager(std::filesystem::path home, FolderLister lister, QObject* parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_lister(std::move(lister))
{
}

std::filesystem::path PermissionManager::downloadsFolder() const
{
    return platform::DesktopLocations::forHome(m_home).downloads();
}

std::filesystem::path PermissionManager::desktopFolder() const
{
    return platform::DesktopLocations::forHome(m_home).desktop();
}

std::filesystem::path PermissionManager::documentsFolder() const
{
    return platform::DesktopLocations::forHome(m_home).documents();
}

void PermissionManager::setDownloads(Access access)
{
    m_downloads = access;
    emit downloadsChanged(access);
}

void PermissionManager::setDesktop(Access access)
{
    m_desktop = access;
    emit desktopChanged(access);
}

void PermissionManager::setDocuments(Access access)
{
    m_documents = access;
    emit documentsChanged(access);
}

int PermissionManager::listFolder(const std::filesystem::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return errno;
    // One entry proves the folder can be listed; reading on would make a huge folder freeze the
    // settings screen that asks.
    errno = 0;
    // readdir returns null both at the end of a folder and on failure; only errno, cleared above,
    // tells the two apart. The value is saved before closedir, which may overwrite errno.
    const int error = ::readdir(dir) ? 0 : errno;
    ::closedir(dir);
    return error;
}

PermissionManager::Access PermissionManager::probe(const std::filesystem::path& folder) const
{
    switch (m_lister(folder)) {
    case 0:
        return Access::granted;
    case EACCES:
    case EPERM:
    // A read failure with no more specific cause counts as refused, like a permission error.
    case EIO:
        return Access::denied;
    default:
        return Access::unknown;
    }
}

void PermissionManager::refresh()
{
    // Directly connected slots run inside each setter, so one reacting to downloadsChanged still
    // reads the previous desktop and documents answers.
    setDownloads(probe(downloadsFolder()));
    setDesktop(probe(desktopFolder()));
    setDocuments(probe(documentsFolder()));
}

bool PermissionManager::canOpenPrivacySettings()
{
    return !privacySettingsUrl().isEmpty();
}

QUrl PermissionManager::privacySettingsUrl()
{
    return {};
}

void PermissionManager::openPrivacySettings() const
{
    const QUrl url = privacySettingsUrl();
    // Calling an empty std::function would throw, so a missing opener ends here as quietly as a
    // missing link.
    if (url.isEmpty() || !url.isValid() || !m_openUrl)
        return;
    m_openUrl(url);
}

QString rawValue(PermissionManager::Access access)
{
    switch (access) {
    case PermissionManager::Access::granted:
        return QStringLiteral("granted");
    case PermissionManager::Access::denied:
        return QStringLiteral("denied");
    case PermissionManager::Access::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is a
    // null string.
    return {};
}

std::optional<PermissionManager::Access> accessFromRawValue(const QString& raw)
{
    // Searching through rawValue() keeps both directions in step, but a new enumerator must join
    // this list too. The match is case-sensitive: "Granted" gives nullopt.
    for (auto access : {PermissionManager::Access::granted, PermissionManager::Access::denied,
                        PermissionManager::Access::unknown})
        if (rawValue(access) == raw)
            return access;
    return std::nullopt;
}
