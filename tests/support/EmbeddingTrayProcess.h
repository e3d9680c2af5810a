#pragma once

// A stand-in for a panel's embedding tray run by a process of its own, under a command name the
// test picks, for the tests that tell trays apart by the program that runs them: a forked child
// that takes the screen's tray selection, announces it and docks every window that asks into a
// square cell of `cell` pixels, until the test ends it. It touches nothing of the test's but its
// own connection to the display.

#include "support/OwnChild.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

class EmbeddingTrayProcess : public OwnChild {
public:
    // Returns once the child owns the selection, or has failed to.
    EmbeddingTrayProcess(const QByteArray& display, const char* command, int cell = 24)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
            serve(display.constData(), command, cell, ready[1]);
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        m_running = m_pid > 0 && ::poll(&wait, 1, 10'000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }

    bool isRunning() const { return m_running; }

private:
    [[noreturn]] static void serve(const char* display, const char* command, int cell, int ready)
    {
        // Only the display's connection and the answer to the parent: the test's buses and
        // windows are not held open by this copy of their descriptors.
        ::close_range(3, unsigned(ready) - 1, 0);
        ::close_range(unsigned(ready) + 1, ~0u, 0);
        ::prctl(PR_SET_NAME, command);
        xcb_connection_t* connection = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(connection))
            ::_exit(1);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const auto atom = [connection](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return found;
        };
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        const xcb_atom_t opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        const xcb_window_t tray = xcb_generate_id(connection);
        const std::uint32_t values[] = {0x808080, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, tray, screen->root, 0, 0, uint16_t(cell * 2), uint16_t(cell), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(connection, tray);
        xcb_set_selection_owner(connection, tray, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = screen->root;
        announce.type = atom("MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = tray;
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        if (::write(ready, "r", 1) != 1)
            ::_exit(1);
        ::close(ready);

        // Docked as the tray reparents it: the icon's owner takes that alone as being taken in.
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == opcode && message->data.data32[1] == 0) {
                const xcb_window_t icon = message->data.data32[2];
                xcb_change_save_set(connection, XCB_SET_MODE_INSERT, icon);
                xcb_reparent_window(connection, icon, tray, 0, 0);
                const std::uint32_t size[] = {std::uint32_t(cell), std::uint32_t(cell)};
                xcb_configure_window(connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                xcb_map_window(connection, icon);
                xcb_flush(connection);
            }
            std::free(event);
        }
        // The display went.
        ::_exit(0);
    }

    bool m_running = false;
};
