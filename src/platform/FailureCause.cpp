/*
 * Sorts errno values into a few broader causes, folding related codes together: EDQUOT, a spent
 * quota, gives noSpace just as ENOSPC, a full disk, does.
 */
#include "platform/FailureCause.h"

#include <cerrno>

namespace platform {

std::optional<FailureCause> commonCause(int code)
{
    switch (code) {
    case EPERM:
    case EACCES:
        return FailureCause::permission;
    case EBUSY:
    case ETXTBSY:
        return FailureCause::busy;
    case EROFS:
        return FailureCause::readOnly;
    case ENOENT:
        return FailureCause::missing;
    case ENOSPC:
    case EDQUOT:
        return FailureCause::noSpace;
    case ENOTEMPTY:
        return FailureCause::notEmpty;
    case ENAMETOOLONG:
        return FailureCause::nameTooLong;
    default:
        return std::nullopt;
    }
}

} // namespace platform
