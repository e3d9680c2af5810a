#pragma once

#include <QString>

#include <filesystem>
#include <optional>

// One Flatpak installation: the user's (<data home>/flatpak) or the system's (/var/lib/flatpak),
// a fixture tree in tests. Only read. Application ids must be plain names (isPlainName) before
// they name a folder here; anything else gets no answer.
namespace platform {

class FlatpakInstallation {
public:
    explicit FlatpakInstallation(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path& root() const { return m_root; }
    // <root>/exports/share/applications: the desktop entries it exports.
    std::filesystem::path exportedEntries() const { return m_root / "exports" / "share" / "applications"; }

    // <root>/app/<id>: every deployed version of the application.
    std::optional<std::filesystem::path> applicationFolder(const QString& id) const;
    // The version of its current deployment, from its AppStream metadata (the newest release).
    std::optional<QString> version(const QString& id) const;
    // The program its current deployment runs (files/bin/<command> of the deployment).
    std::optional<std::filesystem::path> executable(const QString& id) const;

private:
    std::optional<std::filesystem::path> deployment(const QString& id) const;

    std::filesystem::path m_root;
};

} // namespace platform
