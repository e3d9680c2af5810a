#include "ui/LanguageFonts.h"

#include <QApplication>
#include <QComboBox>

namespace LanguageFonts {

namespace {

// The faces of fonts-noto-cjk and fonts-noto-core, which setup installs.
QString languageFace(Lang lang)
{
    switch (lang) {
    case Lang::zhHans:
        return QStringLiteral("Noto Sans CJK SC");
    case Lang::zhHant:
        return QStringLiteral("Noto Sans CJK TC");
    case Lang::ja:
        return QStringLiteral("Noto Sans CJK JP");
    case Lang::ko:
        return QStringLiteral("Noto Sans CJK KR");
    case Lang::ar:
        return QStringLiteral("Noto Sans Arabic");
    case Lang::en:
    case Lang::es:
    case Lang::fr:
    case Lang::de:
    case Lang::ptBR:
        return {};
    }
    return {};
}

} // namespace

QStringList families(Lang lang, const QString& desktopFamily)
{
    QStringList list;
    const QString face = languageFace(lang);
    if (!face.isEmpty())
        list << face;
    if (!desktopFamily.isEmpty() && !list.contains(desktopFamily))
        list << desktopFamily;
    return list;
}

QFont desktopFont()
{
    // Taken once, before any language has changed the application font.
    static const QFont font = QGuiApplication::font();
    return font;
}

void apply(Lang lang)
{
    QFont font = desktopFont();
    font.setFamilies(families(lang, font.family()));
    if (QGuiApplication::font() == font)
        return;
    QApplication::setFont(font);
    // The widgets take the new face now, not at the next turn of the event loop: the pickers
    // below must be measured in it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
    // A combo box forgets the size it prefers on a change of font but keeps the least size it
    // measured in the old face, so a picker built in Arabic's taller face would stay that tall
    // and hold its row apart. A change of style makes it measure both again.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QEvent restyled(QEvent::StyleChange);
            QCoreApplication::sendEvent(combo, &restyled);
        }
    }
}

} // namespace LanguageFonts
