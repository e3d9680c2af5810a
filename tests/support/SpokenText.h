#pragma once

#include <QAccessible>
#include <QApplication>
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
