#pragma once

#include <QObject>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

// Finds out, without asking the user, whether the Downloads, Desktop and Documents folders (the
// XDG user folders) can currently be listed. Main thread only.
class PermissionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(Access downloads READ downloads WRITE setDownloads NOTIFY downloadsChanged)
    Q_PROPERTY(Access desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(Access documents READ documents WRITE setDocuments NOTIFY documentsChanged)

public:
    enum class Access {
        granted,   // the last probe listed the folder
        denied,    // the last probe failed for lack of permission
        unknown,   // not probed yet, or the probe failed for another reason (e.g. no such folder)
    };
    Q_ENUM(Access)

    // Tries to list a folder: 0 on success, else the errno.
    using FolderLister = std::function<int(const std::filesystem::path&)>;
    // Opens a link; core code cannot reach the desktop, so the application supplies this.
    using UrlOpener = std::function<void(const QUrl&)>;

    // Probes the current user's folders with the real file system. Nothing is probed yet.
    explicit PermissionManager(QObject* parent = nullptr);
    // Tests pass their own home folder and a lister that fails as they need.
    PermissionManager(std::filesystem::path home, FolderLister lister, QObject* parent = nullptr);

    Access downloads() const { return m_downloads; }
    Access desktop() const { return m_desktop; }
    Access documents() const { return m_documents; }
    // Every assignment notifies, even of an equal value.
    void setDownloads(Access access);
    void setDesktop(Access access);
    void setDocuments(Access access);

    // The three folders probed by refresh(): the home's XDG user folders, read afresh from the
    // desktop's locations table (user-dirs.dirs) on each call.
    std::filesystem::path downloadsFolder() const;
    std::filesystem::path desktopFolder() const;
    std::filesystem::path documentsFolder() const;

    // Lists the folder once: granted on success; denied when refused for permission (EACCES,
    // EPERM) or on a plain read error (EIO); unknown otherwise, e.g. when the folder is missing
    // or is no folder. Changes no field.
    Access probe(const std::filesystem::path& folder) const;

    // Probes Downloads, Desktop and Documents in that order, assigning each answer right after its probe.
    Q_INVOKABLE void refresh();

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // False: a Linux desktop has no privacy pane for files and folders, so screens hide the
    // control that would open it.
    static bool canOpenPrivacySettings();
    // The privacy pane for files and folders: none here, an empty link.
    static QUrl privacySettingsUrl();
    // Hands the privacy settings link to the opener; does nothing when there is none.
    Q_INVOKABLE void openPrivacySettings() const;

    // The real lister: opendir and a single readdir, however many entries the folder holds.
    static int listFolder(const std::filesystem::path& folder);

signals:
    void downloadsChanged(PermissionManager::Access access);
    void desktopChanged(PermissionManager::Access access);
    void documentsChanged(PermissionManager::Access access);

private:
    const std::filesystem::path m_home;
    const FolderLister m_lister;
    UrlOpener m_openUrl;
    Access m_downloads = Access::unknown;
    Access m_desktop = Access::unknown;
    Access m_documents = Access::unknown;
};

QString rawValue(PermissionManager::Access access);
std::optional<PermissionManager::Access> accessFromRawValue(const QString& raw);
