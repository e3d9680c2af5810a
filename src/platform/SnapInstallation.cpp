/*
 * Turns a Snap's name into paths below the root folder and reads its version from there. version()
 * builds on currentRevision(), which builds on snapFolder(), and an empty result from one is
 * passed on by the next. Nothing is cached, so a call sees the link and the file as they are at
 * that moment. snapOfEntryId() stands apart and works on the id text alone.
 */
#include "platform/SnapInstallation.h"

#include "platform/DesktopEntry.h"
#include "platform/SmallFile.h"
#include "platform/TextScan.h"

#include <string_view>

#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::size_t kMaxSnapYamlBytes = 1u << 20;

} // namespace

std::optional<fs::path> SnapInstallation::snapFolder(const QString& name) const
{
    const std::string text = name.toStdString();
    if (!isPlainName(text))
        return std::nullopt;
    return m_root / text;
}

std::optional<fs::path> SnapInstallation::currentRevision(const QString& name) const
{
    const std::optional<fs::path> folder = snapFolder(name);
    if (!folder)
        return std::nullopt;
    char target[256];
    const ssize_t length = ::readlink((*folder / "current").c_str(), target, sizeof target);
    // readlink cuts a long target without reporting an error, so a length that fills all 256 bytes
    // may be a cut name and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return std::nullopt;
    // snapd writes a bare revision ("123", "x1"); anything else could lead out of the folder.
    const std::string revision(target, static_cast<std::size_t>(length));
    if (!isPlainName(revision))
        return std::nullopt;
    return *folder / revision;
}

std::optional<QString> SnapInstallation::version(const QString& name) const
{
    const std::optional<fs::path> revision = currentRevision(name);
    if (!revision)
        return std::nullopt;
    const SmallFileRead yaml = readSmallFile(*revision / "meta" / "snap.yaml", kMaxSnapYamlBytes);
    if (!yaml)
        return std::nullopt;
    // A top-level "version:" line; nested keys are indented.
    std::string_view rest = *yaml;
    while (!rest.empty()) {
        const std::string_view line = text::nextLine(rest);
        // Only the start of the line is tested. nextLine has already moved `rest` on, so skipping
        // a line cannot loop forever.
        if (line.rfind("version:", 0) != 0)
            continue;
        std::string_view value = text::trimmedBlanks(line.substr(8));
        // Takes off one matching pair of quotes, so '1.2' becomes 1.2; the size test keeps a lone
        // quote from counting as a pair.
        if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.empty())
            return std::nullopt;
        return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    }
    return std::nullopt;
}

std::optional<QString> SnapInstallation::snapOfEntryId(const std::string& id)
{
    // The first underscore ends the name: "foo_bar_baz.desktop" gives "foo".
    const std::size_t underscore = id.find('_');
    if (underscore == std::string::npos)
        return std::nullopt;
    const std::string name = id.substr(0, underscore);
    if (!isPlainName(name))
        return std::nullopt;
    return QString::fromStdString(name);
}

} // namespace platform
