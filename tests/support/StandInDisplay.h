#pragma once

// A virtual display of the test's own and a stand-in for a panel's embedding tray on it, for the
// tests of the tray icon: the tray takes the screen's tray selection, announces itself, docks
// the windows that ask it to, as a panel does, and lets the test read and click them.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// An X server of the test's own, on a display number nobody else holds. It does not reset when
// its last client leaves, as X servers do by default: a reset closes down every connection made
// meanwhile, so a stand-in panel started right after another quit could find itself cut off.
class OwnDisplay {
public:
    static bool isAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    explicit OwnDisplay(const QString& size = QStringLiteral("64x64x24"))
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return;
        m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                QStringLiteral("0"), size});
        if (!m_server.waitForStarted(10'000))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(10'000)) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = ':' + number;
    }
    ~OwnDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5'000))
            m_server.kill();
        m_server.waitForFinished(5'000);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    const QByteArray& name() const { return m_name; }

private:
    QProcess m_server;
    QByteArray m_name;
};

// Ways of some panels' embedding trays that others do not share.
struct StandInEmbeddingTrayManner {
    // Gives each icon its cell; else the icon keeps the size it came with.
    bool sizesIcons = true;
    // Its window has no background for the server to paint (X allows it): the tray draws its
    // colour itself, and an icon that shows its parent's background shows what is on the screen
    // there, its own earlier pixels included.
    bool backgroundNone = false;
    // Maps each icon it docks at once; else only when the test says (mapDocked()).
    bool mapsIcons = true;
    // Gives each icon the panel's height (the cell) and the width its least size hints ask for,
    // read again whenever they change, as the trays built on GTK's embedding do.
    bool widthFromHints = false;
};

// Stands in for a panel's embedding tray: a window that takes the screen's tray selection and
// announces it to every client, as a tray does. A window that sends it the docking request is
// taken in: reparented into the tray's window, kept in the tray's save-set, given a square cell
// of `cell` pixels, mapped and told it is embedded. With `alphaVisual` it names a visual with an
// alpha channel for its icons, as trays on a compositing desktop do (when the server has one).
// The tray quits with its connection, which takes its window and the selection along and hands
// the docked windows back to the root. Its events are read by the test's event loop.
class StandInEmbeddingTrayWindow {
public:
    using Manner = StandInEmbeddingTrayManner;

    explicit StandInEmbeddingTrayWindow(const QByteArray& display, int cell = 24, std::uint32_t background = 0x808080,
                                        bool alphaVisual = false, Manner manner = {})
        : m_cell(cell)
        , m_background(background)
        , m_manner(manner)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_xembed = atom("_XEMBED");
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {manner.backgroundNone ? std::uint32_t(XCB_BACK_PIXMAP_NONE) : background,
                                        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, uint16_t(cell * 2), uint16_t(cell),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          (manner.backgroundNone ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        if (manner.backgroundNone)
            fill(background, cell * 2, cell);
        if (alphaVisual) {
            m_alphaVisual = visualOfDepth(screen, 32);
            if (m_alphaVisual) {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_SYSTEM_TRAY_VISUAL"),
                                    XCB_ATOM_VISUALID, 32, 1, &m_alphaVisual);
            }
        }
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = m_root;
        announce.type = atom("MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
        // Answered once the server has done everything asked before, as sync()'s question is.
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        m_ownsSelection = owner && owner->owner == m_window;
        std::free(owner);
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
    ~StandInEmbeddingTrayWindow() { quit(); }
    StandInEmbeddingTrayWindow(const StandInEmbeddingTrayWindow&) = delete;
    StandInEmbeddingTrayWindow& operator=(const StandInEmbeddingTrayWindow&) = delete;

    void quit()
    {
        m_notifier.reset();
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
        m_docked.clear();
    }

    // Whether it is connected and holds the tray selection: a tray that could not start docks nothing.
    bool isRunning() const { return m_connection && m_ownsSelection; }

    // The windows docked now, in the order they came.
    const std::vector<xcb_window_t>& docked()
    {
        readEvents();
        return m_docked;
    }
    // Whether it names a visual with an alpha channel.
    bool offersAlphaVisual() const { return m_alphaVisual != 0; }

    // The least size a docked window asks for (its normal size hints), as trays that size each
    // icon by its request read it; empty when it asks for none.
    QSize askedLeastSize(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr);
        QSize least;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 7 * 4) {
            const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            constexpr std::uint32_t kMinSize = 1u << 4;
            if (hints[0] & kMinSize)
                least = QSize(int(hints[5]), int(hints[6]));
        }
        std::free(reply);
        return least;
    }

    // Has the server draw each docked icon's background again and tell it to draw itself, as a
    // panel does when its look changes.
    void exposeDocked()
    {
        readEvents();
        for (const xcb_window_t icon : m_docked)
            xcb_clear_area(m_connection, 1, icon, 0, 0, 0, 0);
        sync();
    }

    // resizeDocked() gives each docked icon a square of `side` pixels, growing the tray's window
    // to match; mapDocked() maps the icons it left unmapped. Both the way trays do it that take
    // their window's background away while they move, size and map their windows: the server
    // exposes the icons over whatever the screen held there (`stale` around them, and their own
    // earlier pixels), and the tray then draws its own background again around them, not into
    // them.
    void resizeDocked(int side, std::uint32_t stale)
    {
        readEvents();
        withBackgroundAway([&] {
            const std::uint32_t tray[] = {std::uint32_t(side) * 2, std::uint32_t(side)};
            xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, tray);
            fill(stale, side * 2, side);
            for (std::size_t slot = 0; slot < m_docked.size(); ++slot) {
                const std::uint32_t cell[] = {std::uint32_t(int(slot) * side), std::uint32_t(side), std::uint32_t(side)};
                xcb_configure_window(m_connection, m_docked[slot],
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, cell);
            }
        }, side * 2, side);
        m_cell = side;
    }
    void mapDocked(std::uint32_t stale)
    {
        readEvents();
        withBackgroundAway([&] {
            fill(stale, m_cell * 2, m_cell);
            for (const xcb_window_t icon : m_docked)
                xcb_map_window(m_connection, icon);
        }, m_cell * 2, m_cell);
    }

    // How many docking requests arrived.
    int requests()
    {
        readEvents();
        return m_requests;
    }

    // The size of a docked window.
    QSize sizeOf(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry =
            m_connection ? xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr) : nullptr;
        const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
        std::free(geometry);
        return size;
    }

    // The pixels (0xRRGGBB, and the alpha above them in a window with an alpha channel) a docked
    // window holds, rows top down; empty when they cannot be read.
    std::vector<std::uint32_t> pixelsOf(xcb_window_t window)
    {
        std::vector<std::uint32_t> pixels;
        const QSize size = sizeOf(window);
        if (size.isEmpty())
            return pixels;
        const int count = size.width() * size.height();
        xcb_generic_error_t* error = nullptr;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(size.width()),
                          uint16_t(size.height()), ~0u),
            &error);
        std::free(error);
        if (image && xcb_get_image_data_length(image) == count * 4) {
            pixels.resize(std::size_t(count));
            std::memcpy(pixels.data(), xcb_get_image_data(image), pixels.size() * 4);
            if (image->depth != 32) {
                for (std::uint32_t& pixel : pixels)
                    pixel &= 0xffffff;
            }
        }
        std::free(image);
        return pixels;
    }

    // The pixels of the last docked window as they were when it was taken in.
    const std::vector<std::uint32_t>& seenAtDocking() const { return m_seenAtDocking; }

    // A button pressed and released on a docked window at its middle, as the server reports one.
    void click(xcb_window_t window, int button, int rootX, int rootY)
    {
        for (const std::uint8_t type : {std::uint8_t(XCB_BUTTON_PRESS), std::uint8_t(XCB_BUTTON_RELEASE)}) {
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = std::uint8_t(button);
            event.root = m_root;
            event.event = window;
            event.child = XCB_WINDOW_NONE;
            event.root_x = int16_t(rootX);
            event.root_y = int16_t(rootY);
            event.event_x = int16_t(m_cell / 2);
            event.event_y = int16_t(m_cell / 2);
            event.same_screen = 1;
            xcb_send_event(m_connection, 0, window,
                           type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    static xcb_visualid_t visualOfDepth(const xcb_screen_t* screen, int wanted)
    {
        for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
            xcb_visualtype_iterator_t type = xcb_depth_visuals_iterator(depth.data);
            if (depth.data->depth == wanted && type.rem)
                return type.data->visual_id;
        }
        return 0;
    }

    // Fills the tray's window, around its mapped icons, with `colour`.
    void fill(std::uint32_t colour, int width, int height)
    {
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, m_window, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all{0, 0, uint16_t(width), uint16_t(height)};
        xcb_poly_fill_rectangle(m_connection, m_window, gc, 1, &all);
        xcb_free_gc(m_connection, gc);
    }

    template <typename Change>
    void withBackgroundAway(Change change, int width, int height)
    {
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXMAP, &none);
        change();
        if (!m_manner.backgroundNone)
            xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &m_background);
        fill(m_background, width, height);
        sync();
    }

    // Answered only once the server has done everything asked before.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    void readEvents()
    {
        if (!m_connection)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == m_opcode && message->data.data32[1] == 0)
                    dock(message->data.data32[2]);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                forget(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (property->atom == XCB_ATOM_WM_NORMAL_HINTS
                    && std::find(m_docked.begin(), m_docked.end(), property->window) != m_docked.end())
                    sizeByHints(property->window);
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
                if (reparent->parent != m_window)
                    forget(reparent->window);
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    void dock(xcb_window_t icon)
    {
        ++m_requests;
        const int slot = int(m_docked.size());
        xcb_change_save_set(m_connection, XCB_SET_MODE_INSERT, icon);
        xcb_reparent_window(m_connection, icon, m_window, int16_t(slot * m_cell), 0);
        if (m_manner.widthFromHints) {
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, icon, XCB_CW_EVENT_MASK, &events);
            sizeByHints(icon);
        } else if (m_manner.sizesIcons) {
            const std::uint32_t size[] = {std::uint32_t(m_cell), std::uint32_t(m_cell)};
            xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        }
        if (m_manner.mapsIcons)
            xcb_map_window(m_connection, icon);
        xcb_client_message_event_t embedded{};
        embedded.response_type = XCB_CLIENT_MESSAGE;
        embedded.format = 32;
        embedded.window = icon;
        embedded.type = m_xembed;
        embedded.data.data32[0] = XCB_CURRENT_TIME;
        embedded.data.data32[1] = 0;   // embedded
        embedded.data.data32[3] = m_window;
        xcb_send_event(m_connection, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&embedded));
        sync();
        m_docked.push_back(icon);
        // What the tray sees the moment the icon is in, before its owner has had a turn to draw.
        m_seenAtDocking = pixelsOf(icon);
    }

    void sizeByHints(xcb_window_t icon)
    {
        const int width = askedLeastSize(icon).width();
        const std::uint32_t size[] = {std::uint32_t(std::max(1, width)), std::uint32_t(m_cell)};
        xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        sync();
    }

    void forget(xcb_window_t window) { m_docked.erase(std::remove(m_docked.begin(), m_docked.end(), window), m_docked.end()); }

    xcb_connection_t* m_connection = nullptr;
    bool m_ownsSelection = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_opcode = 0;
    xcb_atom_t m_xembed = 0;
    int m_cell = 24;
    std::uint32_t m_background = 0x808080;
    Manner m_manner;
    xcb_visualid_t m_alphaVisual = 0;
    int m_requests = 0;
    std::vector<xcb_window_t> m_docked;
    std::vector<std::uint32_t> m_seenAtDocking;
};
