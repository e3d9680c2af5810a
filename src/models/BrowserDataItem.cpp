/*
 * Gives a browser data item its id, equality and hash; the id covers only browser and kind, so
 * items differing in size, paths or selection share it.
 */
#include "models/BrowserDataItem.h"

#include <QByteArrayView>

QString BrowserDataItem::id() const
{
    return rawValue(browser) + QLatin1Char('.') + rawValue(kind);
}

bool operator==(const BrowserDataItem& a, const BrowserDataItem& b)
{
    // Equal path counts are required here, which lets the loop index both lists; order matters
    // too.
    if (a.browser != b.browser || a.kind != b.kind || a.sizeBytes != b.sizeBytes
        || a.isSelected != b.isSelected || a.paths.size() != b.paths.size())
        return false;
    // Exact spellings: std::filesystem::path's own == treats "a//b" and "a/b" alike.
    for (std::size_t i = 0; i < a.paths.size(); ++i)
        if (a.paths[i].native() != b.paths[i].native())
            return false;
    return true;
}

size_t qHash(const BrowserDataItem& item, size_t seed) noexcept
{
    // Mixes in the same fields as ==, with paths by native spelling, so equal items hash alike.
    size_t hash = qHashMulti(seed, rawValue(item.browser), rawValue(item.kind), item.sizeBytes,
                             static_cast<qsizetype>(item.paths.size()));
    for (const std::filesystem::path& path : item.paths)
        hash = qHashMulti(hash, QByteArrayView(path.native().data(), static_cast<qsizetype>(path.native().size())));
    return qHashMulti(hash, item.isSelected);
}
