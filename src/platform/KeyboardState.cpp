#include "platform/KeyboardState.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::optional<bool> X11KeyboardState::isDown(quint32 nativeScanCode) const
{
    // X names keys by codes 8 to 255; anything else did not come from this server.
    if (!m_connection || nativeScanCode < 8 || nativeScanCode > 255 || xcb_connection_has_error(m_connection))
        return std::nullopt;
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    return (reply->keys[nativeScanCode / 8] >> (nativeScanCode % 8) & 1) != 0;
}

} // namespace platform
