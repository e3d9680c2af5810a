#pragma once

#include <QString>

// A removal or Trash move that failed, as the system reported it.
namespace platform {

struct RemovalError {
    int code = 0;  // errno

    // The system's own wording of the error (strerror), in the process's language, as every
    // other system message is.
    QString description() const;

    friend bool operator==(const RemovalError&, const RemovalError&) = default;
};

} // namespace platform
