#pragma once

#include <QString>

#include <filesystem>

namespace platform {

// The command name the kernel keeps for a process (its executable's file name, at most 15
// bytes, as `ps -o comm` shows it); empty when the process is gone or unreadable.
QString processCommandName(qint64 pid, const std::filesystem::path& procRoot = "/proc");

} // namespace platform
