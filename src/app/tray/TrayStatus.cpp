/*
 * Both values are stored before the signal, so slots read the new pair; an unchanged pair emits
 * nothing.
 */
#include "app/tray/TrayStatus.h"

void TrayStatus::update(TrayPlacement placement, bool trayAvailable)
{
    if (placement == m_placement && trayAvailable == m_trayAvailable)
        return;
    m_placement = placement;
    m_trayAvailable = trayAvailable;
    emit changed();
}
