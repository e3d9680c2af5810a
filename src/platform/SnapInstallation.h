#pragma once

#include <QString>

#include <filesystem>
#include <optional>

// The Snaps installed on the system: /snap/<name>/<revision> with a "current" link, and the
// desktop entries snapd exports. Fixture trees in tests. Only read; a Snap's name must be a
// plain name (isPlainName) before it names a folder here.
namespace platform {

class SnapInstallation {
public:
    explicit SnapInstallation(std::filesystem::path root = "/snap",
                              std::filesystem::path exportedEntries = "/var/lib/snapd/desktop/applications")
        : m_root(std::move(root)), m_exportedEntries(std::move(exportedEntries))
    {
    }

    const std::filesystem::path& exportedEntries() const { return m_exportedEntries; }

    // <root>/<name>: every installed revision of the Snap.
    std::optional<std::filesystem::path> snapFolder(const QString& name) const;
    // <root>/<name>/<revision> of the revision "current" names.
    std::optional<std::filesystem::path> currentRevision(const QString& name) const;
    // The version in the current revision's meta/snap.yaml.
    std::optional<QString> version(const QString& name) const;

    // The Snap an exported entry belongs to, from its id "<snap>_<app>.desktop".
    static std::optional<QString> snapOfEntryId(const std::string& id);

private:
    std::filesystem::path m_root;
    std::filesystem::path m_exportedEntries;
};

} // namespace platform
