#include "platform/DesktopEntry.h"

#include "platform/KeyFile.h"
#include "platform/ProgramLine.h"

#include <glib.h>

namespace platform {

namespace {

const QString kGroup = QStringLiteral("Desktop Entry");

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The escapes the desktop-entry rules define: \s \n \t \r \\, and \; inside lists. Any other
// makes the value, and so the entry, invalid.
bool hasOnlyKnownEscapes(const QString& raw)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QLatin1Char('\\'))
            continue;
        if (i + 1 >= raw.size() || !QStringLiteral("sntr\\;").contains(raw[i + 1]))
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool isPlainName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || !isAsciiAlnum(name.front()))
        return false;
    for (const char c : name)
        if (!isAsciiAlnum(c) && c != '.' && c != '_' && c != '+' && c != '-' && c != '@' && c != '~')
            return false;
    return true;
}

DesktopEntryRead readDesktopEntry(const std::filesystem::path& file, const std::string& id, const QString& locale)
{
    DesktopEntryRead read;
    const KeyFile::Read loaded = KeyFile::read(file);
    if (!loaded.file || !loaded.file->hasGroup(kGroup))
        return read;
    const KeyFile& keys = *loaded.file;
    if (keys.string(kGroup, QStringLiteral("Type")) != QStringLiteral("Application"))
        return read;
    for (const QString& key : keys.keys(kGroup)) {
        const std::optional<QString> raw = keys.rawValue(kGroup, key);
        if (!raw || !hasOnlyKnownEscapes(*raw))
            return read;
    }
    const std::optional<QString> name = keys.localizedString(kGroup, QStringLiteral("Name"), locale);
    const std::optional<QString> exec = keys.string(kGroup, QStringLiteral("Exec"));
    // A boolean written as anything else makes the entry invalid, not false.
    const auto flag = [&](const QString& key) -> std::optional<bool> {
        if (!keys.hasKey(kGroup, key))
            return false;
        return keys.boolean(kGroup, key);
    };
    const std::optional<bool> hidden = flag(QStringLiteral("Hidden"));
    const std::optional<bool> noDisplay = flag(QStringLiteral("NoDisplay"));
    if (!name || !exec || !hidden || !noDisplay || !execProgram(*exec))
        return read;
    if (*hidden || *noDisplay) {
        read.status = DesktopEntryRead::Status::concealed;
        return read;
    }
    read.status = DesktopEntryRead::Status::listed;
    read.entry.id = id;
    read.entry.file = file;
    read.entry.name = *name;
    read.entry.exec = *exec;
    const auto plain = [&](const QString& key) -> std::optional<QString> {
        const std::optional<QString> value = keys.string(kGroup, key);
        if (!value || !isPlainName(value->toStdString()))
            return std::nullopt;
        return value;
    };
    read.entry.flatpakId = plain(QStringLiteral("X-Flatpak"));
    read.entry.snapName = plain(QStringLiteral("X-SnapInstanceName"));
    if (std::optional<QString> icon = keys.string(kGroup, QStringLiteral("Icon")); icon && !icon->trimmed().isEmpty())
        read.entry.icon = icon->trimmed();
    if (std::optional<QString> tryExec = keys.string(kGroup, QStringLiteral("TryExec")); tryExec && !tryExec->trimmed().isEmpty())
        read.entry.tryExec = tryExec->trimmed();
    if (std::optional<QString> version = keys.string(kGroup, QStringLiteral("X-AppImage-Version"));
        version && !version->trimmed().isEmpty())
        read.entry.appImageVersion = version->trimmed();
    return read;
}

std::optional<QStringList> execArguments(const QString& exec)
{
    // Field codes go first, wherever they stand, as the launcher expands them before it splits
    // the line: with no files, URLs or icon to hand over each stands for nothing; "%%" is a "%".
    QString expanded;
    expanded.reserve(exec.size());
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('%') && i + 1 < exec.size()) {
            if (exec[++i] == QLatin1Char('%'))
                expanded += QLatin1Char('%');
            continue;
        }
        expanded += exec[i];
    }
    // Then the line is split as the launcher splits it, by GLib's shell parser: single and
    // double quotes, backslashes, comments. Nothing is expanded and nothing runs.
    const QByteArray line = expanded.toUtf8();
    int count = 0;
    char** words = nullptr;
    GError* error = nullptr;
    if (!g_shell_parse_argv(line.constData(), &count, &words, &error)) {
        const bool empty = g_error_matches(error, G_SHELL_ERROR, G_SHELL_ERROR_EMPTY_STRING);
        g_error_free(error);
        if (empty)
            return QStringList();
        return std::nullopt;
    }
    QStringList arguments;
    arguments.reserve(count);
    for (int i = 0; i < count; ++i)
        arguments.append(QString::fromUtf8(words[i]));
    g_strfreev(words);
    return arguments;
}

std::optional<QString> execProgram(const QString& exec)
{
    const std::optional<QStringList> arguments = execArguments(exec);
    if (!arguments)
        return std::nullopt;
    return ProgramLine(*arguments).program();
}

} // namespace platform
