/*
 * Gives all callers one shared defaults store, built on first use.
 */
#include "platform/PlistUserDefaults.h"

namespace platform {

UserDefaults& standardUserDefaults()
{
    static PlistUserDefaults defaults(PlistUserDefaults::standardFile());
    return defaults;
}

} // namespace platform
