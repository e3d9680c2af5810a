#include "common/Localized.h"

// Placeholder lookup: returns the key. Replaced by the table-backed lookup.
QString localized(const QString& key)
{
    return key;
}

QString localizedFormat(const QString& key, std::initializer_list<FormatArg>)
{
    return key;
}
