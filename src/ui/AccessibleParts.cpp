/*
 * Creates a control's parts on demand and keeps their registered ids, where the position in m_ids
 * is the part's index. Events go out through one replaceable function shared by the whole program.
 */
#include "ui/AccessibleParts.h"

namespace {

void tellBridge(QAccessibleEvent* event)
{
    QAccessible::updateAccessibility(event);
}

AccessibleParts::Teller teller = &tellBridge;

} // namespace

AccessibleParts::~AccessibleParts()
{
    for (QAccessible::Id id : m_ids)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* AccessibleParts::at(int index, int count)
{
    if (index < 0 || index >= count)
        return nullptr;
    // Fills every gap up to `index`: asking for part 2 first makes 0, 1 and 2, which keeps
    // positions and indices equal.
    while (int(m_ids.size()) <= index)
        m_ids.push_back(QAccessible::registerAccessibleInterface(m_make(int(m_ids.size()))));
    return QAccessible::accessibleInterface(m_ids[std::size_t(index)]);
}

int AccessibleParts::indexOf(const QAccessibleInterface* part, int count) const
{
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        if (QAccessible::accessibleInterface(m_ids[i]) == part)
            return int(i) < count ? int(i) : -1;
    return -1;
}

void AccessibleParts::tellFocus(QWidget& owner, int index)
{
    // A replaced teller gets events even when no assistive technology is active.
    if (index < 0 || !owner.hasFocus() || (teller == &tellBridge && !QAccessible::isActive()))
        return;
    QAccessibleEvent event(&owner, QAccessible::Focus);
    event.setChild(index);
    teller(&event);
}

void AccessibleParts::tell(QAccessibleEvent& event)
{
    if (teller == &tellBridge && !QAccessible::isActive())
        return;
    teller(&event);
}

AccessibleParts::Teller AccessibleParts::setTeller(Teller replacement)
{
    const Teller before = teller;
    teller = replacement ? replacement : &tellBridge;
    return before == &tellBridge ? nullptr : before;
}
