#pragma once

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDBusServiceWatcher;

// The values the tray item and its menu carry over the bus, in the shapes the hosts read.
namespace statusnotifier {

// One picture: width, height and its pixels as ARGB32 in network byte order (iiay).
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};

// The item's tool tip: an icon name, pictures, a title and a text under it (sa(iiay)ss).
struct ToolTip {
    QString iconName;
    QList<Pixmap> pixmaps;
    QString title;
    QString text;
};

// A menu entry with its entries below it, each of those wrapped in a variant ((ia{sv}av)).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

// An entry's properties by its id ((ia{sv})).
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// One event of a batch a host sends ((isvu)).
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

// The picture a host reads, from an image of any format.
Pixmap pixmapOf(const QImage& image);

} // namespace statusnotifier

Q_DECLARE_METATYPE(statusnotifier::Pixmap)
Q_DECLARE_METATYPE(statusnotifier::ToolTip)
Q_DECLARE_METATYPE(statusnotifier::MenuLayout)
Q_DECLARE_METATYPE(statusnotifier::MenuItemProperties)
Q_DECLARE_METATYPE(statusnotifier::MenuEvent)

QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::Pixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::Pixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::ToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::ToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::MenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::MenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::MenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::MenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const statusnotifier::MenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, statusnotifier::MenuEvent& event);

class StatusNotifierItemAdaptor;
class StatusMenuAdaptor;

// The tray item as the program publishes it on a message bus for the StatusNotifier hosts (the
// panels that run a watcher): its own name on the bus, the item object with its pictures, label
// and tool tip, and a menu object the hosts draw as the item's context menu. Every change is
// announced with the signal the hosts listen for, so the panel follows without polling. Clicks
// and menu choices reach the handlers a turn later, after the host has had its answer. Main
// thread.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPoint)> activate;      // a click on the item, where the host says it was
        std::function<void(QPoint)> contextMenu;   // a host that asks the item for a menu of its own
    };
    struct MenuEntry {
        QString label;
        std::function<void()> triggered;
    };

    StatusNotifierItem(const QDBusConnection& bus, Handlers handlers, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Takes a name on the bus, puts the item and its menu there and asks the watcher to show
    // them; asks again whenever a watcher starts (a restarted panel forgets its items). False when
    // the bus refuses the name or the objects.
    bool publish();
    // Takes the item off the bus; the hosts drop it when its name goes.
    void withdraw();
    bool isPublished() const { return m_published; }
    QString serviceName() const { return m_service; }

    // Square pictures at the sizes the hosts pick from.
    void setPictures(const QList<QImage>& pictures);
    // The text hosts that draw a label show beside the picture.
    void setLabel(const QString& label);
    void setToolTip(const QString& text);
    void setMenu(QList<MenuEntry> entries);

    // What the bus objects answer.
    QString title() const;
    const QList<statusnotifier::Pixmap>& pixmaps() const { return m_pixmaps; }
    const QString& label() const { return m_label; }
    statusnotifier::ToolTip toolTip() const;
    statusnotifier::MenuLayout menuLayout(int parentId, int depth, const QStringList& propertyNames) const;
    QVariantMap menuProperties(int id, const QStringList& propertyNames) const;
    uint menuRevision() const { return m_menuRevision; }
    void activate(QPoint at);
    void contextMenu(QPoint at);
    void menuEvent(int id, const QString& eventId);

private:
    void askWatcher();

    QDBusConnection m_bus;
    Handlers m_handlers;
    QObject* m_itemObject = nullptr;
    QObject* m_menuObject = nullptr;
    StatusNotifierItemAdaptor* m_itemAdaptor = nullptr;
    StatusMenuAdaptor* m_menuAdaptor = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_service;
    bool m_published = false;
    QList<statusnotifier::Pixmap> m_pixmaps;
    QString m_label;
    QString m_toolTip;
    QList<MenuEntry> m_entries;
    uint m_menuRevision = 1;
};

// The item object's interface as the hosts read it.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(QList<statusnotifier::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QList<statusnotifier::Pixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(QList<statusnotifier::Pixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(statusnotifier::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ emptyText)
public:
    StatusNotifierItemAdaptor(QObject* object, StatusNotifierItem& item);

    QString category() const;
    QString id() const;
    QString title() const { return m_item.title(); }
    QString status() const;
    int windowId() const { return 0; }
    QString emptyText() const { return {}; }
    QDBusObjectPath menu() const;
    bool itemIsMenu() const { return false; }
    QList<statusnotifier::Pixmap> iconPixmap() const { return m_item.pixmaps(); }
    QList<statusnotifier::Pixmap> noPixmaps() const { return {}; }
    statusnotifier::ToolTip toolTip() const { return m_item.toolTip(); }
    QString label() const { return m_item.label(); }

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusNotifierItem& m_item;
};

// The menu object's interface: a flat menu of entries, each chosen with a "clicked" event.
class StatusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    StatusMenuAdaptor(QObject* object, StatusNotifierItem& item);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const;
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   statusnotifier::MenuLayout& layout);
    QList<statusnotifier::MenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<statusnotifier::MenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    StatusNotifierItem& m_item;
};
