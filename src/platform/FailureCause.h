#pragma once

#include <optional>

namespace platform {

// The common reasons the system refuses a change to a file, which a person is told in the
// interface language; any other error is shown in the system's own words.
enum class FailureCause { permission, busy, readOnly, missing, noSpace, notEmpty, nameTooLong };

// The common cause an errno stands for, or nothing for any other error.
std::optional<FailureCause> commonCause(int code);

} // namespace platform
