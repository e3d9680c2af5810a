#pragma once

#include "ui/Theme.h"

#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct SpaceNode;

namespace platform {
class DesktopLocations;
enum class UserFolder;
} // namespace platform

// The symbol and two-colour gradient that make a folder or file recognisable at a glance.
struct FolderStyle {
    QString symbol;
    GradientPair colors;

    friend bool operator==(const FolderStyle&, const FolderStyle&) = default;
};

// The names the user's own folders really have on this desktop ("Téléchargements" for a
// French Downloads folder), each with the folder it stands for.
using UserFolderNames = std::vector<std::pair<std::string, platform::UserFolder>>;
UserFolderNames userFolderNames(const platform::DesktopLocations& locations);

// Decides by the exact last path component first (well-known folders of the home folder,
// and the user folders under their real names), then by the lower-cased extension (file
// kinds, folders included), else a plain folder or document. Pure: the disk is not read.
FolderStyle folderStyle(const std::filesystem::path& url, bool isDirectory, const UserFolderNames& userFolders = {});
FolderStyle folderStyle(const SpaceNode& node, const UserFolderNames& userFolders = {});
