#pragma once

// Who installed an application on this desktop, and so who may remove it.
enum class AppOrigin {
    userFolder,     // the user's own: an AppImage or folder in ~/Applications, or a user's entry
    flatpakUser,    // a Flatpak of the user's installation
    flatpakSystem,  // a Flatpak of the system's installation
    snap,           // a Snap
    debianPackage,  // a Debian package
    systemFolder,   // an entry of a system folder that no package claims
};

// The ones only a system tool may remove.
inline bool isSystemManaged(AppOrigin origin)
{
    switch (origin) {
    case AppOrigin::userFolder:
    case AppOrigin::flatpakUser:
        return false;
    case AppOrigin::flatpakSystem:
    case AppOrigin::snap:
    case AppOrigin::debianPackage:
    case AppOrigin::systemFolder:
        return true;
    }
    return true;
}
