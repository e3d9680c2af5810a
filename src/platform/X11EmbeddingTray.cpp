#include "platform/X11EmbeddingTray.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

std::uint32_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

} // namespace

X11EmbeddingTray::X11EmbeddingTray(const QByteArray& display, QObject* parent)
    : EmbeddingTray(parent)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        disconnectDisplay();
        return;
    }
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    m_root = screen.data->root;
    m_selection = internAtom(m_connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
    m_manager = internAtom(m_connection, "MANAGER");
    // A tray that takes the selection tells every client through the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11EmbeddingTray::readEvents);
    readOwner();
    readEvents();
}

X11EmbeddingTray::~X11EmbeddingTray()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11EmbeddingTray::disconnectDisplay()
{
    if (m_notifier) {
        // Possibly from its own signal: it goes once that has returned.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    setOwner(0);
}

void X11EmbeddingTray::readOwner()
{
    // The owner may go between the question and the watch on its window; the watch then fails
    // and the question is asked again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
        const std::uint32_t owner = reply ? reply->owner : std::uint32_t(XCB_WINDOW_NONE);
        if (owner == XCB_WINDOW_NONE) {
            setOwner(0);
            return;
        }
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const Reply<xcb_generic_error_t> error(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, owner, XCB_CW_EVENT_MASK, &mask)));
        if (!error) {
            setOwner(owner);
            return;
        }
    }
    setOwner(0);
}

void X11EmbeddingTray::readEvents()
{
    if (!m_connection)
        return;
    bool ownerMayHaveChanged = false;
    for (;;) {
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
                if (message->type == m_manager && message->data.data32[1] == m_selection)
                    ownerMayHaveChanged = true;
                break;
            }
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == m_owner)
                    ownerMayHaveChanged = true;
                break;
            default:
                break;
            }
        }
        if (xcb_connection_has_error(m_connection)) {
            // The display went away, and every tray on it.
            disconnectDisplay();
            return;
        }
        if (!ownerMayHaveChanged)
            return;
        ownerMayHaveChanged = false;
        // Its replies may queue events that the socket will not announce again: read on.
        readOwner();
    }
}

void X11EmbeddingTray::setOwner(std::uint32_t owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    emit presenceChanged();
}

} // namespace platform
