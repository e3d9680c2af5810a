#pragma once

#include <QVariant>

namespace platform {

// True for the QVariant kinds a property list stores as a number: integers of every width,
// floating point, and Booleans (which a property list also reads as numbers). A text holding
// digits is not a number.
bool isPropertyListNumber(const QVariant& value);

} // namespace platform
