#pragma once

#include <QIcon>
#include <QString>

// The application's own icon: the brand tile (a rounded square of the brand gradient with its
// sparkles), drawn from an SVG carried in the binary, so the window, the tray and the About
// dialog show it without anything installed. Installed copies (the hicolor theme's
// "fernsby" icon and fernsby.desktop) come from the same file.
namespace AppIdentity {

// The icon at every size.
QIcon icon();
// The resource path of its SVG.
QString iconPath();
// The name of the installed icon and desktop entry.
QString desktopName();

} // namespace AppIdentity
