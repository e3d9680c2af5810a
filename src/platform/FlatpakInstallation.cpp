/*
 * Answers questions about one installed application by building paths below the installation root
 * and reading files found there. The id is turned into a folder or refused, that folder is
 * extended to the current deployment, and the version and executable lookups then read metadata
 * inside it. A refused id and an unreadable file both end as an empty answer, with no reason
 * attached. Nothing is cached, so calls may come in any order and each reads the disk again.
 */
#include "platform/FlatpakInstallation.h"

#include "platform/DesktopEntry.h"
#include "platform/KeyFile.h"
#include "platform/SmallFile.h"

#include <QXmlStreamReader>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::size_t kMaxMetainfoBytes = 4u << 20;

// The version of the first <release> of an AppStream document: releases are listed newest first.
std::optional<QString> firstReleaseVersion(const std::string& xml)
{
    // The reader works on the bytes of `xml` without owning them, so the string must outlive it.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
    // Malformed XML also ends the loop, but a release met before the error still counts.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("release")) {
            const QString version = reader.attributes().value(QLatin1String("version")).toString().trimmed();
            // A first release without a version ends the search here; older releases are not tried
            // in its place.
            return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> FlatpakInstallation::applicationFolder(const QString& id) const
{
    const std::string name = id.toStdString();
    if (!isPlainName(name))
        return std::nullopt;
    // Joining an absolute name would replace m_root altogether, hence the check before this line.
    return m_root / "app" / name;
}

std::optional<fs::path> FlatpakInstallation::deployment(const QString& id) const
{
    const std::optional<fs::path> folder = applicationFolder(id);
    if (!folder)
        return std::nullopt;
    // "current" and "active" are links Flatpak keeps to the current branch and commit.
    return *folder / "current" / "active";
}

std::optional<QString> FlatpakInstallation::version(const QString& id) const
{
    const std::optional<fs::path> deployed = deployment(id);
    if (!deployed)
        return std::nullopt;
    const std::string name = id.toStdString();
    const fs::path share = *deployed / "files" / "share";
    // Tried in this order; a file that is unreadable or yields no version passes the turn to the
    // next.
    for (const fs::path& file : {share / "metainfo" / (name + ".metainfo.xml"), share / "metainfo" / (name + ".appdata.xml"),
                                 share / "appdata" / (name + ".appdata.xml")}) {
        const SmallFileRead xml = readSmallFile(file, kMaxMetainfoBytes);
        if (!xml)
            continue;
        if (std::optional<QString> version = firstReleaseVersion(*xml))
            return version;
    }
    return std::nullopt;
}

std::optional<fs::path> FlatpakInstallation::executable(const QString& id) const
{
    const std::optional<fs::path> deployed = deployment(id);
    if (!deployed)
        return std::nullopt;
    const KeyFile::Read metadata = KeyFile::read(*deployed / "metadata");
    if (!metadata.file)
        return std::nullopt;
    const std::optional<QString> command = metadata.file->string(QStringLiteral("Application"), QStringLiteral("command"));
    // The command comes from a file, so it is held to the same rule as an id before it joins the
    // path.
    if (!command || !isPlainName(command->toStdString()))
        return std::nullopt;
    return *deployed / "files" / "bin" / command->toStdString();
}

} // namespace platform
