#include "ui/AppIdentity.h"

#include <mutex>

// Resources of a static library are registered by hand; the name is the .qrc file's.
static void registerIdentityResources()
{
    Q_INIT_RESOURCE(identity);
}

namespace AppIdentity {

QString iconPath()
{
    static std::once_flag registered;
    std::call_once(registered, registerIdentityResources);
    return QStringLiteral(":/identity/fernsby.svg");
}

QIcon icon()
{
    return QIcon(iconPath());
}

QString desktopName()
{
    return QStringLiteral("fernsby");
}

} // namespace AppIdentity
