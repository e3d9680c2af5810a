#include "platform/RemovalError.h"

#include <string.h>

namespace platform {

QString RemovalError::description() const
{
    // The GNU strerror_r: thread-safe, returns a pointer that may or may not be `buffer`.
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

} // namespace platform
