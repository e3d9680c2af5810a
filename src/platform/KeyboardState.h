#pragma once

#include <QtGlobal>

#include <optional>

struct xcb_connection_t;

namespace platform {

// Whether a key is down right now, as the window system holds it, not as the program's key events
// tell it: on a busy machine those events come late and a held key's repeats may come unpaired,
// so only the window system knows a release from a repeat. Tests pass a fake.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;

    // The key that a key event names by `nativeScanCode` (the window system's own code for it):
    // down or up; nullopt when this state cannot tell (no display, a code it does not know).
    virtual std::optional<bool> isDown(quint32 nativeScanCode) const = 0;
};

// The X server's keymap, asked on the connection the program's windows already use (not owned).
// Each answer is one round trip to the server.
class X11KeyboardState final : public KeyboardState {
public:
    explicit X11KeyboardState(xcb_connection_t* connection) : m_connection(connection) {}

    std::optional<bool> isDown(quint32 nativeScanCode) const override;

private:
    xcb_connection_t* m_connection;
};

} // namespace platform
