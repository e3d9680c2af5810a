#pragma once

#include "ui/AccessibleParts.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QWidget>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace support {

// Text a screen reader would read out as markup: a tag or an entity.
inline bool carriesMarkup(const QString& text)
{
    static const QRegularExpression markup(QStringLiteral(R"(<\s*/?\s*[A-Za-z!][^>]*>|&#?\w+;)"));
    return markup.match(text).hasMatch();
}

// What a screen reader says where the keyboard stands: the object's name and description, and
// the name of the group it stands in (the nearest named container around it, below its window).
struct Heard {
    std::string what;   // for messages: the class and the name
    QString name;
    QString description;
    QString place;
};

inline QString placeAround(const QWidget& widget)
{
    for (const QWidget* around = widget.parentWidget(); around && !around->isWindow(); around = around->parentWidget()) {
        if (!around->accessibleName().isEmpty())
            return around->accessibleName();
    }
    return {};
}

inline bool isControl(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton
           || role == QAccessible::PageTab;
}

// Each of `stops` as heard, followed by the parts a stop draws in itself (a row's tick, a strip's
// tabs), which the arrow keys reach and a screen reader reads each as a control of its own.
inline std::vector<Heard> heardAt(const std::vector<QWidget*>& stops)
{
    std::vector<Heard> heard;
    for (QWidget* stop : stops) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(stop);
        if (!read)
            continue;
        const QString place = placeAround(*stop);
        const QString name = read->text(QAccessible::Name);
        heard.push_back({stop->metaObject()->className() + (" " + name.toStdString()), name,
                         read->text(QAccessible::Description), place});
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface* part = read->child(i);
            if (!part || part->object() || !isControl(part->role()))
                continue;
            const QString partName = part->text(QAccessible::Name);
            heard.push_back({heard.back().what + " / " + partName.toStdString(), partName,
                             part->text(QAccessible::Description), place + u' ' + name});
        }
    }
    return heard;
}

// The name a screen reader reads where the keyboard is now; empty with the keyboard nowhere.
inline QString heardAtFocus()
{
    QWidget* focused = QApplication::focusWidget();
    QAccessibleInterface* read = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return read ? read->text(QAccessible::Name).trimmed() : QString();
}

// The focus announcements a screen reader hears, in order, by the name of what each announces
// (a control, or the part of it that has the keyboard), while one of these is alive. The tests'
// platform has no accessibility bridge: the parts' announcements come here in its place, and
// `focus` stands in for the toolkit's own.
class FocusAnnouncements {
public:
    FocusAnnouncements() : m_previous(AccessibleParts::setTeller(&record)) { s_listening = this; }
    ~FocusAnnouncements()
    {
        AccessibleParts::setTeller(m_previous);
        s_listening = nullptr;
    }
    FocusAnnouncements(const FocusAnnouncements&) = delete;
    FocusAnnouncements& operator=(const FocusAnnouncements&) = delete;

    // Gives `widget` the keyboard for `reason` as the toolkit does with a screen reader listening:
    // once the widget has taken it, the toolkit tells of the widget itself; then whatever the
    // widget queued runs.
    void focus(QWidget& widget, Qt::FocusReason reason)
    {
        widget.setFocus(reason);
        if (widget.hasFocus()) {
            QAccessibleEvent own(&widget, QAccessible::Focus);
            record(&own);
        }
        QCoreApplication::processEvents();
    }

    // What a screen reader goes on with where `widget` has the keyboard: the part of it the keys
    // act on, for a control that draws its parts, else the widget itself.
    static std::string expectedAt(QWidget& widget)
    {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&widget);
        if (!read)
            return {};
        QAccessibleInterface* part = read->focusChild();
        return (dynamic_cast<AccessiblePart*>(part) ? part : read)->text(QAccessible::Name).toStdString();
    }

    // The last one heard: what the reader goes on saying; empty when none was.
    std::string last() const { return heard.empty() ? std::string() : heard.back(); }

    std::vector<std::string> heard;

private:
    static void record(QAccessibleEvent* event)
    {
        if (!s_listening || event->type() != QAccessible::Focus)
            return;
        QAccessibleInterface* announced = event->accessibleInterface();
        s_listening->heard.push_back(announced ? announced->text(QAccessible::Name).toStdString() : std::string());
    }

    AccessibleParts::Teller m_previous;
    inline static FocusAnnouncements* s_listening = nullptr;
};

// What a screen reader user could not tell from what is heard: a place with no name, a name or a
// description that reads out markup, and two places heard alike (name, description and group).
inline std::vector<std::string> spokenFaults(const std::vector<QWidget*>& stops)
{
    std::vector<std::string> faults;
    std::map<std::tuple<QString, QString, QString>, std::string> seen;
    for (const Heard& heard : heardAt(stops)) {
        if (heard.name.trimmed().isEmpty())
            faults.push_back(heard.what + ": no name");
        if (carriesMarkup(heard.name) || carriesMarkup(heard.description))
            faults.push_back(heard.what + ": markup in " + heard.description.toStdString());
        const auto [at, fresh] = seen.emplace(std::make_tuple(heard.name, heard.description, heard.place), heard.what);
        if (!fresh)
            faults.push_back(heard.what + ": heard as " + at->second + " is");
    }
    return faults;
}

} // namespace support
