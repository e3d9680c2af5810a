#include "platform/UserDefaults.h"

namespace platform {

// Placeholder until the property-list backed store lands: keeps preferences for this run only.
UserDefaults& standardUserDefaults()
{
    static MemoryUserDefaults defaults;
    return defaults;
}

} // namespace platform
