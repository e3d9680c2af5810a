/*
 * Puts a tray icon and its one-level menu on a D-Bus connection, under the interfaces that
 * StatusNotifier hosts read. The setters store the new state and emit a signal; the two adaptors
 * read that state back from the item when a host asks. Clicks travel the other way, from an
 * adaptor slot to the item, which queues the handler so that it runs after the bus call has
 * returned. Hosts learn of the item once publish() has put its name and objects on the bus and
 * sent that name to the watcher.
 */
#include "app/tray/StatusNotifierItem.h"

#include "ui/AppIdentity.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

#include <iterator>

namespace {

// Used as the bus name and also as the interface name in askWatcher().
const QString kStatusWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kStatusItemPath = QStringLiteral("/StatusNotifierItem");
// publish() registers the menu object here and the item's Menu property hands out the same path,
// so hosts look where the menu really is.
const QString kStatusMenuPath = QStringLiteral("/MenuBar");

// QtDBus can only carry these structures once their stream operators are registered with it. A
// list is a type of its own and needs its own registration.
void registerStatusNotifierTypes()
{
    // A static initialiser runs once in the process, so further items skip the work.
    static const bool registered = [] {
        qDBusRegisterMetaType<statusnotifier::Pixmap>();
        qDBusRegisterMetaType<QList<statusnotifier::Pixmap>>();
        qDBusRegisterMetaType<statusnotifier::ToolTip>();
        qDBusRegisterMetaType<statusnotifier::MenuLayout>();
        qDBusRegisterMetaType<statusnotifier::MenuItemProperties>();
        qDBusRegisterMetaType<QList<statusnotifier::MenuItemProperties>>();
        qDBusRegisterMetaType<statusnotifier::MenuEvent>();
        qDBusRegisterMetaType<QList<statusnotifier::MenuEvent>>();
        return true;
    }();
    (void)registered;
}

// An empty list of names means no filter, so the full map comes back. Otherwise only the named
// properties stay: label, enabled and visible asked for {label} leave label alone. Names that the
// map lacks are ignored.
QVariantMap keepNamedProperties(QVariantMap properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    // erase() returns the iterator after the removed entry, so the loop advances in one of the two
    // branches and never in both.
    for (auto it = properties.begin(); it != properties.end();)
        it = names.contains(it.key()) ? std::next(it) : properties.erase(it);
    return properties;
}

} // namespace

namespace statusnotifier {

// Four bytes a pixel, row after row with no padding: a 22 by 22 image gives 1936 bytes. A null
// image gives 0 by 0 and no bytes.
Pixmap pixmapOf(const QImage& image)
{
    // This format holds one QRgb per pixel, colours not multiplied by alpha, which is what lets
    // the rows below be read as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Pixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Widened before multiplying, so the product is not computed in int.
    pixmap.argb.reserve(qsizetype(argb.width()) * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha, red, green, blue, most significant byte first, whatever this machine's order.
            const QRgb p = row[x];
            // Opaque orange, 0xFFFF8000, is appended as FF FF 80 00.
            pixmap.argb.append(char(qAlpha(p)));
            pixmap.argb.append(char(qRed(p)));
            pixmap.argb.append(char(qGreen(p)));
            pixmap.argb.append(char(qBlue(p)));
        }
    }
    return pixmap;
}

} // namespace statusnotifier

// The order of the fields is the wire format: it must match the reader below and the signature
// hosts expect, (iiay).
QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::Pixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::ToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::ToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

// Each child wrapped in a variant is written by this same operator, so the tree is marshalled by
// recursion. An entry without children still writes an empty array, which the structure's
// signature requires.
QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::MenuLayout& layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // The entries below go as variants: the layout's type would otherwise contain itself.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const statusnotifier::MenuLayout& child : layout.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Unwraps each variant and casts it back to a layout, which comes through this operator again for
// the level below.
const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::MenuLayout& layout)
{
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    // The target may hold children from earlier use, and the loop only appends.
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        layout.children.append(qdbus_cast<statusnotifier::MenuLayout>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::MenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::MenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::MenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::MenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// Nothing is published here. The interfaces sit on two plain child objects because each is
// exported at a path of its own, and the adaptors belong to those objects.
StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_handlers(std::move(handlers))
    , m_itemObject(new QObject(this))
    , m_menuObject(new QObject(this))
{
    registerStatusNotifierTypes();
    m_itemAdaptor = new StatusNotifierItemAdaptor(m_itemObject, *this);
    m_menuAdaptor = new StatusMenuAdaptor(m_menuObject, *this);
    // A panel that restarts starts a new watcher, which knows no items until they ask again.
    m_watcher = new QDBusServiceWatcher(kStatusWatcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    // Before publish() or after withdraw() a starting watcher is ignored; publish() does its own
    // asking.
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (m_published)
            askWatcher();
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    withdraw();
}

bool StatusNotifierItem::publish()
{
    if (m_published)
        return true;
    if (!m_bus.isConnected())
        return false;
    // The name is made on the first attempt and kept for later ones. Process id and counter keep
    // it unique: the second item of process 4321 becomes org.kde.StatusNotifierItem-4321-2.
    if (m_service.isEmpty()) {
        static int published = 0;
        m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++published);
    }
    if (!m_bus.registerService(m_service))
        return false;
    if (!m_bus.registerObject(kStatusItemPath, m_itemObject, QDBusConnection::ExportAdaptors)
        || !m_bus.registerObject(kStatusMenuPath, m_menuObject, QDBusConnection::ExportAdaptors)) {
        m_bus.unregisterObject(kStatusItemPath);
        m_bus.unregisterObject(kStatusMenuPath);
        m_bus.unregisterService(m_service);
        return false;
    }
    m_published = true;
    // Comes last, because a host may read the item as soon as the watcher passes the name on; the
    // objects must already be there.
    askWatcher();
    return true;
}

// Does nothing unless published, so the destructor can call it at any time. The service name is
// kept for the next publish(), as are the pictures, texts and entries.
void StatusNotifierItem::withdraw()
{
    if (!m_published)
        return;
    m_published = false;
    m_bus.unregisterObject(kStatusItemPath);
    m_bus.unregisterObject(kStatusMenuPath);
    m_bus.unregisterService(m_service);
}

void StatusNotifierItem::askWatcher()
{
    // Not waited for: a panel that hangs must not hang the program. A watcher that is not there
    // yet is asked when it starts.
    QDBusMessage call = QDBusMessage::createMethodCall(kStatusWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                       kStatusWatcherService, QStringLiteral("RegisterStatusNotifierItem"));
    // The bus name is the only argument; hosts find the object at the conventional path. The reply
    // is dropped, so a refusal does not show in publish()'s result.
    call << m_service;
    m_bus.asyncCall(call);
}

void StatusNotifierItem::setPictures(const QList<QImage>& pictures)
{
    m_pixmaps.clear();
    for (const QImage& picture : pictures)
        m_pixmaps.append(statusnotifier::pixmapOf(picture));
    // Sent on every call, without comparing pictures. The signal carries no data: hosts read
    // IconPixmap again.
    emit m_itemAdaptor->NewIcon();
}

void StatusNotifierItem::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    // Unlike the icon and tool tip signals, this one carries the new text itself. The guide stays
    // empty, as in the XAyatanaLabelGuide property.
    emit m_itemAdaptor->XAyatanaNewLabel(m_label, QString());
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    emit m_itemAdaptor->NewToolTip();
}

// Entries have no ids of their own: an entry's id is its position plus one, and 0 is the root. A
// new list therefore reuses the same ids for whatever now stands there.
void StatusNotifierItem::setMenu(QList<MenuEntry> entries)
{
    m_entries = std::move(entries);
    // Raised before the signal, so a host that answers it with GetLayout sees the new number. The
    // count starts at 1, so the first menu is announced as 2; the 0 beside it names the root,
    // meaning the whole menu changed.
    ++m_menuRevision;
    emit m_menuAdaptor->LayoutUpdated(m_menuRevision, 0);
}

QString StatusNotifierItem::title() const
{
    return QStringLiteral("Fernsby");
}

// Only the title is filled; icon name, pictures and text go out empty.
statusnotifier::ToolTip StatusNotifierItem::toolTip() const
{
    statusnotifier::ToolTip tip;
    tip.title = m_toolTip;
    return tip;
}

// An empty map marks an unknown id, and the group calls of the menu adaptor rely on that. They
// pass no names, since a filter could empty the map of a known id too. With two entries, 0, 1 and
// 2 are known, while -1 and 3 are not.
QVariantMap StatusNotifierItem::menuProperties(int id, const QStringList& propertyNames) const
{
    if (id == 0)
        return keepNamedProperties({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, propertyNames);
    if (id < 0 || id > m_entries.size())
        return {};
    // A copy, so the doubled underscores and direction marks never reach the stored label: "a_b"
    // goes out as "a__b" each time.
    QString label = m_entries[id - 1].label;
    // An underscore marks the access key in these labels; a literal one is doubled.
    label.replace(u'_', QStringLiteral("__"));
    // Some hosts lay the menu out left to right whatever its text direction says, and one of them
    // ignores a leading right-to-left mark: a right-to-left isolate around the whole label sets
    // its direction in every host.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        label = QChar(0x2067) + label + QChar(0x2069);
    return keepNamedProperties({{QStringLiteral("label"), label},
                      {QStringLiteral("enabled"), true},
                      {QStringLiteral("visible"), true}},
                     propertyNames);
}

statusnotifier::MenuLayout StatusNotifierItem::menuLayout(int parentId, int depth, const QStringList& propertyNames) const
{
    statusnotifier::MenuLayout layout;
    layout.id = parentId;
    layout.properties = menuProperties(parentId, propertyNames);
    // Depth 0 asks for the parent alone. Any other value, -1 for no limit included, gives the same
    // list, because entries have nothing below them.
    if (parentId == 0 && depth != 0)
        for (int id = 1; id <= m_entries.size(); ++id)
            layout.children.append({id, menuProperties(id, propertyNames), {}});
    return layout;
}

void StatusNotifierItem::activate(QPoint at)
{
    // Answered first: what the click opens may take a while, and the host waits for the reply.
    QMetaObject::invokeMethod(this, [this, at] {
        if (m_handlers.activate)
            m_handlers.activate(at);
    }, Qt::QueuedConnection);
}

// Queued like activate(): a handler that opens a menu must not hold up the host's call. With this
// object as context, a queued call is dropped if the item is destroyed first.
void StatusNotifierItem::contextMenu(QPoint at)
{
    QMetaObject::invokeMethod(this, [this, at] {
        if (m_handlers.contextMenu)
            m_handlers.contextMenu(at);
    }, Qt::QueuedConnection);
}

void StatusNotifierItem::menuEvent(int id, const QString& eventId)
{
    // Hosts also report events such as hovering or opening; only a click on a real entry counts,
    // and the root, 0, is not one.
    if (eventId != QLatin1String("clicked") || id < 1 || id > m_entries.size())
        return;
    // Quit takes the item off the bus: not while the bus is still delivering to it.
    QMetaObject::invokeMethod(this, [this, id] {
        // Checked again because setMenu() may have run since the click: with id 2 and one entry
        // left, nothing happens. An empty handler is skipped, as calling it would throw.
        if (id <= m_entries.size() && m_entries[id - 1].triggered)
            m_entries[id - 1].triggered();
    }, Qt::QueuedConnection);
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(QObject* object, StatusNotifierItem& item)
    : QDBusAbstractAdaptor(object)
    , m_item(item)
{
}

QString StatusNotifierItemAdaptor::category() const
{
    // Processor, memory, temperature: the state of the machine's hardware.
    return QStringLiteral("Hardware");
}

QString StatusNotifierItemAdaptor::id() const
{
    return AppIdentity::desktopName();
}

// Constant, since the item leaves the tray through withdraw() and not through a change of status.
QString StatusNotifierItemAdaptor::status() const
{
    return QStringLiteral("Active");
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(kStatusMenuPath);
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    m_item.activate(QPoint(x, y));
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y)
{
    // The middle button opens the panel too, as on the embedding trays.
    m_item.activate(QPoint(x, y));
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    m_item.contextMenu(QPoint(x, y));
}

// Scrolling does nothing, but the slot must exist for the host's call to get a normal reply
// instead of an unknown method error.
void StatusNotifierItemAdaptor::Scroll(int delta, const QString& orientation)
{
    (void)delta;
    (void)orientation;
}

StatusMenuAdaptor::StatusMenuAdaptor(QObject* object, StatusNotifierItem& item)
    : QDBusAbstractAdaptor(object)
    , m_item(item)
{
}

// Read afresh at each request. menuProperties() tests the same layout direction, so this property
// and the marks around the labels agree.
QString StatusMenuAdaptor::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QString StatusMenuAdaptor::status() const
{
    return QStringLiteral("normal");
}

// Two values go back over the bus: the returned revision first, then the layout through the
// reference. Both are taken in one call, so the number belongs to the layout sent with it.
uint StatusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                  statusnotifier::MenuLayout& layout)
{
    layout = m_item.menuLayout(parentId, recursionDepth, propertyNames);
    return m_item.menuRevision();
}

// One result for each id asked, in the same order; an unknown id keeps its place with an empty
// map.
QList<statusnotifier::MenuItemProperties> StatusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                                               const QStringList& propertyNames)
{
    QList<statusnotifier::MenuItemProperties> found;
    for (int id : ids)
        found.append({id, m_item.menuProperties(id, propertyNames)});
    return found;
}

QDBusVariant StatusMenuAdaptor::GetProperty(int id, const QString& name)
{
    const QVariant value = m_item.menuProperties(id, {name}).value(name);
    // An invalid QVariant cannot be sent over D-Bus, so an unknown id or property is answered with
    // an empty string.
    return QDBusVariant(value.isValid() ? value : QVariant(QString()));
}

void StatusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
{
    (void)data;
    (void)timestamp;
    m_item.menuEvent(id, eventId);
}

// Handles each event on its own and returns the ids it does not know. With two entries, clicks on
// 1 and 5 queue the first entry's handler and return 5. The root counts as known here, though
// menuEvent() then ignores it.
QList<int> StatusMenuAdaptor::EventGroup(const QList<statusnotifier::MenuEvent>& events)
{
    QList<int> unknown;
    for (const statusnotifier::MenuEvent& event : events) {
        if (m_item.menuProperties(event.id, {}).isEmpty())
            unknown.append(event.id);
        else
            m_item.menuEvent(event.id, event.eventId);
    }
    return unknown;
}

bool StatusMenuAdaptor::AboutToShow(int id)
{
    (void)id;
    return false;   // the entries are always up to date
}

// The returned list names menus that need fetching again, which is none, since setMenu() announces
// each change. Unknown ids go back separately through the reference.
QList<int> StatusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    idErrors.clear();
    for (int id : ids)
        if (m_item.menuProperties(id, {}).isEmpty())
            idErrors.append(id);
    return {};
}
