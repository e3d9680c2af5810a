#pragma once

#include "models/CleanableItem.h"
#include "models/RemovalMode.h"
#include "models/SafetyLevel.h"

#include <span>

// The rules of the last step before a removal, apart from any window: which removal mode the
// sheet may show, when the confirm button is enabled, and when the permanent-deletion
// acknowledgement must be given again. The confirm sheet asks these for every state it shows.
class ConfirmSheetLogic {
public:
    // What the sheet shows about its items; one pass over them.
    struct Summary {
        qint64 count = 0;
        qint64 totalBytes = 0;     // negative sizes count as 0, and the sum never wraps
        SafetyLevel highestSafety = SafetyLevel::safe;
    };

    ConfirmSheetLogic(bool allowPermanent, bool forcePermanent)
        : m_allowPermanent(allowPermanent), m_forcePermanent(forcePermanent) {}

    bool allowPermanent() const { return m_allowPermanent; }
    bool forcePermanent() const { return m_forcePermanent; }

    // The mode once the sheet is on screen: forced permanent wins; without permission to
    // delete permanently it is the Trash; otherwise the caller's mode stands.
    RemovalMode constrainedMode(RemovalMode callerMode) const;
    // Whether the confirm button is enabled.
    bool canConfirm(bool hasItems, RemovalMode mode, bool acknowledged) const;
    // Leaving permanent deletion clears the acknowledgement; moving towards it keeps it.
    static bool acknowledgementAfterChange(bool acknowledged, RemovalMode from, RemovalMode to);
    // The modes the picker offers, in order; none when the removal is always permanent.
    std::vector<RemovalMode> offeredModes() const;

    static Summary summarize(std::span<const CleanableItem> items);

private:
    bool m_allowPermanent;
    bool m_forcePermanent;
};
