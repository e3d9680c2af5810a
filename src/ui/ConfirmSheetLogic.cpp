/*
 * Holds the rules of the confirmation sheet without any widgets: which modes may be chosen, when
 * Confirm may act and what the items add up to. Forced permanent deletion outranks the permission
 * flag throughout.
 */
#include "ui/ConfirmSheetLogic.h"

#include <algorithm>
#include <limits>

RemovalMode ConfirmSheetLogic::constrainedMode(RemovalMode callerMode) const
{
    if (m_forcePermanent)
        return RemovalMode::permanentDelete;
    if (!m_allowPermanent)
        return RemovalMode::trash;
    return callerMode;
}

bool ConfirmSheetLogic::canConfirm(bool hasItems, RemovalMode mode, bool acknowledged) const
{
    if (!hasItems)
        return false;
    // A forced sheet refuses Trash instead of quietly removing in another way than the mode says.
    if (m_forcePermanent && mode != RemovalMode::permanentDelete)
        return false;
    switch (mode) {
    case RemovalMode::trash:
        return true;
    case RemovalMode::permanentDelete:
        if (!m_allowPermanent && !m_forcePermanent)
            return false;
        return acknowledged;
    }
    return false;
}

bool ConfirmSheetLogic::acknowledgementAfterChange(bool acknowledged, RemovalMode from, RemovalMode to)
{
    // Going back to Trash drops the acknowledgement, so a return to permanent deletion needs a
    // fresh tick.
    if (from == RemovalMode::permanentDelete && to != RemovalMode::permanentDelete)
        return false;
    return acknowledged;
}

std::vector<RemovalMode> ConfirmSheetLogic::offeredModes() const
{
    if (m_forcePermanent)
        return {};
    if (m_allowPermanent)
        return {RemovalMode::trash, RemovalMode::permanentDelete};
    return {RemovalMode::trash};
}

ConfirmSheetLogic::Summary ConfirmSheetLogic::summarize(std::span<const CleanableItem> items)
{
    Summary summary;
    summary.count = qint64(items.size());
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    for (const CleanableItem& item : items) {
        const qint64 size = std::max<qint64>(item.sizeBytes, 0);
        // Compares before adding, since signed overflow is undefined. With a total 10 below the
        // maximum, a size of 20 exceeds the room left and the total stops at kMax.
        summary.totalBytes = size > kMax - summary.totalBytes ? kMax : summary.totalBytes + size;
        summary.highestSafety = std::max(summary.highestSafety, item.safety);
    }
    return summary;
}
