#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// One application's desktop entry, read for the installed-apps inventory. An entry is only ever
// read: its Exec line is split to find the program's name, never run or handed to a shell.
namespace platform {

struct DesktopEntry {
    // The desktop-entry id: the file name, "org.gnome.Calculator.desktop".
    std::string id;
    std::filesystem::path file;
    // The best translation of Name for the locale asked for.
    QString name;
    // The command line as written, escapes undone.
    QString exec;
    // X-Flatpak: the Flatpak application id, when the entry was exported by Flatpak.
    std::optional<QString> flatpakId;
    // X-SnapInstanceName: the Snap's name, when the entry was exported by snapd.
    std::optional<QString> snapName;
    // Icon: a theme icon name ("org.gnome.Maps") or an absolute file path, as written.
    std::optional<QString> icon{};
    // TryExec: the program whose absence hides the entry, as written.
    std::optional<QString> tryExec{};
    // X-AppImage-Version: the version an AppImage's integration wrote into its launcher.
    std::optional<QString> appImageVersion{};
};

struct DesktopEntryRead {
    enum class Status {
        listed,     // an application to show
        concealed,  // Hidden or NoDisplay: takes its id, so a system entry of the same id is not shown either
        ignored,    // not an application, or not a valid entry: as if the file were not there
    };
    Status status = Status::ignored;
    DesktopEntry entry;  // filled when listed
};

// Reads the entry at `file` (through the key-file reader: regular files below its size cap, a
// link followed) for the POSIX `locale` ("fr", "pt_BR"). An entry is valid when it has a
// "Desktop Entry" group with Type and Name and, for an application, an Exec line, all
// readable as text (escapes well formed, UTF-8).
DesktopEntryRead readDesktopEntry(const std::filesystem::path& file, const std::string& id, const QString& locale);

// The arguments of an Exec line as the desktop's launcher reads it: field codes such as %f left
// out ("%%" a "%"), then the words split as a shell splits them (single and double quotes,
// backslashes, "#" comments), without expanding anything. Nothing when the quoting is broken.
std::optional<QStringList> execArguments(const QString& exec);

// The program an Exec line starts, as the startup entries read it (ProgramLine::program): its
// first argument, seen through env (its options, settings and split string), nice, ionice,
// nohup and setsid. Nothing when there is none, the line starts nothing or the quoting is broken.
std::optional<QString> execProgram(const QString& exec);

// True for a name that can be used as one path component without leaving its folder: letters,
// digits and ". _ + - @ ~", starting with a letter or digit, at most 255 bytes. Identifiers
// read from entries and package files (Flatpak ids, Snap names, package names) pass through
// here before they name a file.
bool isPlainName(std::string_view name);

} // namespace platform
