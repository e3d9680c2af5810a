#include "platform/X11EmbeddingTray.h"

#include "platform/ProcessCommandName.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QtEndian>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace platform {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The cell most panels give an icon at one device pixel to the pixel, until told otherwise.
constexpr int kDefaultSide = 22;
// The tray's docking request, and the embedder's notice that it has taken a window in.
constexpr std::uint32_t kRequestDock = 0;
constexpr std::uint32_t kEmbeddedNotify = 0;
// _XEMBED_INFO's flag asking the embedder to map the window.
constexpr std::uint32_t kMapped = 1;
// When the background behind the icon is read again after the tray moved, sized or mapped it:
// soon, once the tray has drawn itself again, and once more for a tray that a busy machine slows.
constexpr std::chrono::milliseconds kSettled[] = {std::chrono::milliseconds(250), std::chrono::milliseconds(1500)};

constexpr std::uint32_t kIconEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE
                                      | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                                      | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;

xcb_screen_t* screenOf(xcb_connection_t* connection, std::uint32_t root)
{
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        if (screen.data->root == root)
            return screen.data;
    }
    return nullptr;
}

int depthOfVisual(const xcb_screen_t* screen, std::uint32_t visual)
{
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t type = xcb_depth_visuals_iterator(depth.data); type.rem; xcb_visualtype_next(&type)) {
            if (type.data->visual_id == visual)
                return depth.data->depth;
        }
    }
    return 0;
}

int bitsPerPixel(xcb_connection_t* connection, int depth)
{
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection)); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == depth)
            return format.data->bits_per_pixel;
    }
    return 0;
}

// `source` (premultiplied) laid over `below`, channel by channel; the result is opaque.
std::uint32_t over(std::uint32_t source, std::uint32_t below)
{
    const std::uint32_t keep = 255 - (source >> 24);
    std::uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = ((source >> shift) & 0xff) + (((below >> shift) & 0xff) * keep + 127) / 255;
        result |= std::min<std::uint32_t>(channel, 255) << shift;
    }
    return result;
}

// The process of the client that made `window`, as the server knows it from the client's local
// connection (the X-Resource extension); 0 when the server cannot tell.
qint64 processOfWindow(xcb_connection_t* connection, std::uint32_t window)
{
    const xcb_query_extension_reply_t* resources = xcb_get_extension_data(connection, &xcb_res_id);
    if (!resources || !resources->present)
        return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), &error));
    std::free(error);
    if (!reply)
        return 0;
    for (xcb_res_client_id_value_iterator_t id = xcb_res_query_client_ids_ids_iterator(reply.get()); id.rem;
         xcb_res_client_id_value_next(&id)) {
        if ((id.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(id.data) > 0)
            return *xcb_res_client_id_value_value(id.data);
    }
    return 0;
}

} // namespace

X11EmbeddingTray::X11EmbeddingTray(const QByteArray& display, std::filesystem::path procRoot, QObject* parent)
    : EmbeddingTray(parent)
    , m_procRoot(std::move(procRoot))
    , m_askedSide(kDefaultSide)
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, &X11EmbeddingTray::readBackgroundAgain);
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
    m_rootVisual = screen.data->root_visual;
    // Every question first, then every answer: one round trip for all of them.
    constexpr std::size_t kAtoms = 6;
    const QByteArray names[kAtoms] = {"_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber), "MANAGER",
                                "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL", "_XEMBED", "_XEMBED_INFO"};
    std::uint32_t* atoms[kAtoms] = {&m_selection, &m_manager, &m_opcode, &m_trayVisual, &m_xembed, &m_xembedInfo};
    xcb_intern_atom_cookie_t cookies[kAtoms];
    for (std::size_t i = 0; i < kAtoms; ++i)
        cookies[i] = xcb_intern_atom(m_connection, 0, uint16_t(names[i].size()), names[i].constData());
    for (std::size_t i = 0; i < kAtoms; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        *atoms[i] = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    }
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
    // The server let go of the icon's window with the connection.
    m_icon = 0;
    m_gc = 0;
    m_colormap = 0;
    m_docked = false;
    m_background.clear();
    m_drawn.clear();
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

void X11EmbeddingTray::readSoon()
{
    // A round trip may have queued events that the socket will not announce again.
    if (m_readQueued)
        return;
    m_readQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readQueued = false;
            readEvents();
        },
        Qt::QueuedConnection);
}

void X11EmbeddingTray::readEvents()
{
    if (!m_connection)
        return;
    bool ownerMayHaveChanged = false;
    for (;;) {
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            // What the icon's handlers do may end the connection.
            const bool forIcon = handleIconEvent(event.get());
            if (!m_connection)
                return;
            if (forIcon)
                continue;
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

bool X11EmbeddingTray::handleIconEvent(const void* generic)
{
    if (!m_icon)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(generic);
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(generic);
        if (reparent->window != m_icon)
            return false;
        if (reparent->parent == m_root) {
            // Handed back: its tray went, or let it go. Kept off the screen until a tray takes it.
            xcb_unmap_window(m_connection, m_icon);
            xcb_flush(m_connection);
        }
        setDocked(reparent->parent != m_root);
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto* message = static_cast<const xcb_client_message_event_t*>(generic);
        if (message->window != m_icon || message->type != m_xembed)
            return false;
        if (message->data.data32[1] == kEmbeddedNotify)
            setDocked(true);
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(generic);
        if (configure->window != m_icon)
            return false;
        const bool moved = configure->x != m_x || configure->y != m_y;
        const bool resized = configure->width != m_width || configure->height != m_height;
        m_x = configure->x;
        m_y = configure->y;
        if (moved || resized)
            readBackgroundLater();
        if (!resized)
            return true;
        m_width = configure->width;
        m_height = configure->height;
        // Read again at the size the tray shows next: nothing read at another size is kept.
        m_background.clear();
        m_drawn.clear();
        // A tray that gives an icon the width it asks for and the panel's height (or the other
        // way round on an upright panel) leaves a picture of the asked size in a taller cell:
        // the side it chose itself is the panel's, and the icon asks for a square of it.
        if (m_width != m_height && (m_width == m_hintedSide || m_height == m_hintedSide)) {
            askForSide(m_width == m_hintedSide ? m_height : m_width);
            xcb_flush(m_connection);
        }
        emit iconResized();
        return true;
    }
    case XCB_EXPOSE: {
        const auto* expose = static_cast<const xcb_expose_event_t*>(generic);
        if (expose->window != m_icon)
            return false;
        if (expose->count == 0) {
            if (!m_alpha)
                readBackground();
            paintIcon();
        }
        return true;
    }
    case XCB_MAP_NOTIFY:
        if (static_cast<const xcb_map_notify_event_t*>(generic)->window != m_icon)
            return false;
        readBackgroundLater();
        paintIcon();
        return true;
    case XCB_BUTTON_PRESS:
        // Acted on at the release, once the pointer's implicit grab is over: a menu opened
        // then can take the pointer for itself.
        return static_cast<const xcb_button_press_event_t*>(generic)->event == m_icon;
    case XCB_BUTTON_RELEASE: {
        const auto* button = static_cast<const xcb_button_release_event_t*>(generic);
        if (button->event != m_icon)
            return false;
        const QPoint at(button->root_x, button->root_y);
        switch (button->detail) {
        case 1:
            emit iconClicked(Button::primary, at);
            break;
        case 2:
            emit iconClicked(Button::middle, at);
            break;
        case 3:
            emit iconClicked(Button::secondary, at);
            break;
        default:   // the wheel
            break;
        }
        return true;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        const auto* crossing = static_cast<const xcb_enter_notify_event_t*>(generic);
        if (crossing->event != m_icon)
            return false;
        emit iconHovered((event->response_type & 0x7f) == XCB_ENTER_NOTIFY, QPoint(crossing->root_x, crossing->root_y));
        return true;
    }
    default:
        return false;
    }
}

void X11EmbeddingTray::setOwner(std::uint32_t owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    m_trayProgram = owner ? processCommandName(processOfWindow(m_connection, owner), m_procRoot) : QString();
    // An icon asked of the tray that went means nothing to the next one: a new window asks it.
    dropIcon();
    dock();
    emit presenceChanged();
}

void X11EmbeddingTray::setDocked(bool docked)
{
    if (docked == m_docked)
        return;
    m_docked = docked;
    emit presenceChanged();
}

void X11EmbeddingTray::showIcon()
{
    m_iconWanted = true;
    dock();
}

void X11EmbeddingTray::hideIcon()
{
    // The caller's own change: no notice, it knows.
    m_iconWanted = false;
    dropIcon();
}

void X11EmbeddingTray::dock()
{
    if (!m_iconWanted || !m_connection || !m_owner || m_icon)
        return;
    const xcb_screen_t* screen = screenOf(m_connection, m_root);
    if (!screen)
        return;
    // The tray's visual, when it names one with an alpha channel: the picture's own
    // transparency then shows the panel through, however the panel is drawn.
    std::uint32_t visual = m_rootVisual;
    m_alpha = false;
    const Reply<xcb_get_property_reply_t> named(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_owner, m_trayVisual, XCB_ATOM_VISUALID, 0, 1), nullptr));
    if (named && named->format == 32 && xcb_get_property_value_length(named.get()) >= 4) {
        std::uint32_t id = 0;
        std::memcpy(&id, xcb_get_property_value(named.get()), sizeof id);
        if (depthOfVisual(screen, id) == 32) {
            visual = id;
            m_alpha = true;
        }
    }
    m_icon = xcb_generate_id(m_connection);
    m_x = m_y = 0;
    m_width = m_height = m_askedSide;
    // Override-redirect: handed back to the root when its tray dies, it is never framed by the
    // window manager before it is taken off the screen.
    if (m_alpha) {
        m_colormap = xcb_generate_id(m_connection);
        xcb_create_colormap(m_connection, XCB_COLORMAP_ALLOC_NONE, m_colormap, m_root, visual);
        const std::uint32_t values[] = {0, 0, 1, kIconEvents, m_colormap};
        xcb_create_window(m_connection, 32, m_icon, m_root, 0, 0, uint16_t(m_width), uint16_t(m_height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK
                              | XCB_CW_COLORMAP,
                          values);
    } else {
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1, kIconEvents};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_icon, m_root, 0, 0, uint16_t(m_width),
                          uint16_t(m_height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    m_gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, m_gc, m_icon, 0, nullptr);
    // Drawn before the tray can see it, where the picture is known already.
    paintIcon();
    // Version 0, and "map me": the tray maps it once it is in.
    const std::uint32_t info[] = {0, kMapped};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_icon, m_xembedInfo, m_xembedInfo, 32, 2, info);
    askForSide(m_askedSide);
    // Trays that list or order their icons read the program's names.
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    const QByteArray className = name.toLower() + '\0' + name + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_icon, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(name.size()), name.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_icon, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(className.size()), className.constData());

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = m_owner;
    request.type = m_opcode;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = kRequestDock;
    request.data.data32[2] = m_icon;
    xcb_send_event(m_connection, 0, m_owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(m_connection);
    readSoon();
}

void X11EmbeddingTray::askForSide(int side)
{
    // Trays that give each icon the room it asks for read its least size from the normal size
    // hints, and give a window that names none a single pixel; they read them again when they change.
    constexpr std::uint32_t kMinSize = 1u << 4;
    constexpr std::uint32_t kBaseSize = 1u << 8;
    std::uint32_t hints[18] = {};
    hints[0] = kMinSize | kBaseSize;
    hints[5] = hints[6] = std::uint32_t(side);     // least width and height
    hints[15] = hints[16] = std::uint32_t(side);   // base width and height
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_icon, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
    m_hintedSide = side;
}

void X11EmbeddingTray::dropIcon()
{
    if (!m_icon)
        return;
    // Destroyed: every tray takes that as the icon leaving.
    xcb_free_gc(m_connection, m_gc);
    xcb_destroy_window(m_connection, m_icon);
    if (m_colormap)
        xcb_free_colormap(m_connection, m_colormap);
    xcb_flush(m_connection);
    m_icon = 0;
    m_gc = 0;
    m_colormap = 0;
    m_docked = false;
    m_background.clear();
    m_drawn.clear();
    m_settle->stop();
}

void X11EmbeddingTray::setAskedIconSide(int side)
{
    m_askedSide = std::max(1, side);
}

int X11EmbeddingTray::iconSide() const
{
    return m_icon ? std::min(m_width, m_height) : 0;
}

QRect X11EmbeddingTray::iconGeometry() const
{
    if (!m_connection || !m_icon || !m_docked)
        return {};
    const Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, m_icon, m_root, 0, 0), nullptr));
    const_cast<X11EmbeddingTray*>(this)->readSoon();
    if (!reply)
        return {};
    return QRect(reply->dst_x, reply->dst_y, m_width, m_height);
}

void X11EmbeddingTray::setIconPicture(int width, int height, const QByteArray& pixels)
{
    if (width <= 0 || height <= 0 || pixels.size() < qsizetype(width) * height * 4)
        return;
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_picture = pixels;
    paintIcon();
}

bool X11EmbeddingTray::byteOrderSwapped() const
{
    return (xcb_get_setup(m_connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST)
           != (QSysInfo::ByteOrder == QSysInfo::BigEndian);
}

void X11EmbeddingTray::readBackground()
{
    // Read only when the tray shows the window, never to paint: the server has just drawn the
    // tray's background into what it exposed. Where the tray's window has no background (X allows
    // it) the server draws nothing, and the window still holds the icon's own last picture: a
    // pixel that shows what was put there tells nothing of what lies behind it.
    const std::size_t count = std::size_t(m_width) * std::size_t(m_height);
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_image_reply_t> shown(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_icon, 0, 0, uint16_t(m_width), uint16_t(m_height), ~0u),
        &error));
    std::free(error);
    if (!shown || std::size_t(xcb_get_image_data_length(shown.get())) != count * 4)
        return;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(shown.get()));
    const bool swapped = byteOrderSwapped();
    const bool known = std::size_t(m_background.size()) == count * 4 && std::size_t(m_drawn.size()) == count * 4;
    if (!known)
        m_background = QByteArray(qsizetype(count * 4), '\0');
    auto* background = reinterpret_cast<std::uint32_t*>(m_background.data());
    const auto* drawn = reinterpret_cast<const std::uint32_t*>(m_drawn.constData());
    // Colour only: the top byte of a window without alpha is whatever the server keeps there.
    constexpr std::uint32_t kColour = 0xffffffu;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = (swapped ? qbswap(pixels[i]) : pixels[i]) & kColour;
        if (!known || pixel != (drawn[i] & kColour))
            background[i] = pixel;
    }
}

void X11EmbeddingTray::readBackgroundLater()
{
    // Some trays show the icon before they have drawn what lies behind it: they take their own
    // background away while they move, size and map their windows, and the server then draws
    // nothing into the icon, which shows what the screen held there (black, or an old picture).
    // A read at that exposure is stale; the tray's background is drawn into the icon again once
    // it has settled, counted from its last change.
    if (m_alpha)
        return;
    m_settleRound = 0;
    m_settle->start(kSettled[0]);
}

void X11EmbeddingTray::readBackgroundAgain()
{
    if (!m_connection || !m_icon)
        return;
    // Exposed afresh: the server draws the tray's background in, and the exposure reads it.
    xcb_clear_area(m_connection, 1, m_icon, 0, 0, 0, 0);
    xcb_flush(m_connection);
    if (++m_settleRound < int(std::size(kSettled)))
        m_settle->start(kSettled[m_settleRound]);
}

void X11EmbeddingTray::paintIcon()
{
    if (!m_connection || !m_icon || m_picture.isEmpty() || m_width <= 0 || m_height <= 0)
        return;
    const xcb_screen_t* screen = screenOf(m_connection, m_root);
    const int depth = m_alpha ? 32 : (screen ? screen->root_depth : 0);
    // Four bytes a pixel is what every depth-24 and depth-32 server uses; anything else is left blank.
    if (bitsPerPixel(m_connection, depth) != 32)
        return;
    const std::size_t count = std::size_t(m_width) * std::size_t(m_height);
    QByteArray window(qsizetype(count * 4), '\0');
    auto* out = reinterpret_cast<std::uint32_t*>(window.data());
    if (!m_alpha) {
        // No alpha channel: the picture is laid over what the tray showed behind the icon. Not on
        // the screen yet: it is drawn when it shows.
        if (std::size_t(m_background.size()) != count * 4)
            return;
        std::memcpy(out, m_background.constData(), count * 4);
    }
    const auto* picture = reinterpret_cast<const std::uint32_t*>(m_picture.constData());
    const int left = (m_width - m_pictureWidth) / 2;
    const int top = (m_height - m_pictureHeight) / 2;
    for (int y = std::max(0, top); y < std::min(m_height, top + m_pictureHeight); ++y) {
        for (int x = std::max(0, left); x < std::min(m_width, left + m_pictureWidth); ++x) {
            const std::uint32_t source = picture[std::size_t(y - top) * std::size_t(m_pictureWidth) + std::size_t(x - left)];
            std::uint32_t& target = out[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
            target = m_alpha ? source : over(source, target);
        }
    }
    if (!m_alpha)
        m_drawn = QByteArray(window.constData(), window.size());   // a copy: the window's words may be swapped below
    if (byteOrderSwapped())
        std::for_each(out, out + count, [](std::uint32_t& pixel) { pixel = qbswap(pixel); });
    // With an alpha channel the picture becomes the window's background, so the server draws it
    // the moment the tray maps the window: trays that look at a new icon before its owner has drawn
    // anything drop one that is wholly transparent.
    xcb_drawable_t target = m_icon;
    if (m_alpha) {
        target = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, 32, target, m_icon, uint16_t(m_width), uint16_t(m_height));
    }
    // In strips that each fit one request.
    const std::size_t rowBytes = std::size_t(m_width) * 4;
    const std::size_t room = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4 - 64;
    const int rows = int(std::max<std::size_t>(1, room / rowBytes));
    for (int y = 0; y < m_height; y += rows) {
        const int strip = std::min(rows, m_height - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, m_gc, uint16_t(m_width), uint16_t(strip), 0,
                      int16_t(y), 0, uint8_t(depth), uint32_t(rowBytes * std::size_t(strip)),
                      reinterpret_cast<const uint8_t*>(window.constData()) + std::size_t(y) * rowBytes);
    }
    if (m_alpha) {
        xcb_change_window_attributes(m_connection, m_icon, XCB_CW_BACK_PIXMAP, &target);
        xcb_free_pixmap(m_connection, target);   // the window keeps it while it is its background
        xcb_clear_area(m_connection, 0, m_icon, 0, 0, 0, 0);
    }
    xcb_flush(m_connection);
}

} // namespace platform
