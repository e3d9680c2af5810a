#pragma once

#include "models/InstalledApp.h"
#include "platform/UserProcesses.h"

#include <span>

// Whether one of the user's processes is `app` at work. A process counts when
// - its program is the app's body or lies inside it (an AppImage's runtime, a program of a
//   folder in ~/Applications, a Snap revision under /snap/<name>);
// - or it runs in the Flatpak sandbox of the app's id;
// - or its program file is called the app's executableName.
// Paths are compared by whole components of their standardized forms.
bool isApplicationRunning(const InstalledApp& app, std::span<const platform::UserProcess> processes);
