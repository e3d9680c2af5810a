/*
 * Pairs a text key and symbol with a capsule button that may be deleted from elsewhere. The faces
 * hold keys, and the text is looked up when a face is applied.
 */
#include "screens/common/HeaderButton.h"

#include "common/Localized.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"

HeaderFace HeaderFace::scanOrStop(bool running)
{
    return running ? HeaderFace{QStringLiteral("common.stop"), u"stop.fill"_sym}
                   : HeaderFace{QStringLiteral("common.scan"), u"arrow.clockwise"_sym};
}

HeaderFace HeaderFace::refreshOrStop(bool running)
{
    return running ? HeaderFace{QStringLiteral("common.stop"), u"stop.fill"_sym} : refresh();
}

HeaderFace HeaderFace::refresh()
{
    return {QStringLiteral("common.refresh"), u"arrow.clockwise"_sym};
}

HeaderButton::HeaderButton(const HeaderFace& face, QWidget* screen)
    : QObject(screen)
    , m_face(face)
{
    m_button = new SoftCapsuleButton(localized(face.textKey), face.symbol, false, screen);
    // Stays hidden so it does not appear loose on the screen before it is placed.
    m_button->hide();
    connect(m_button, &QAbstractButton::clicked, this, &HeaderButton::clicked);
}

void HeaderButton::setFace(const HeaderFace& face)
{
    // Progress may ask for the same face repeatedly; an unchanged one costs no relayout.
    if (!m_button || (face.textKey == m_face.textKey && face.symbol == m_face.symbol))
        return;
    m_face = face;
    m_button->setText(localized(face.textKey));
    m_button->setSymbol(face.symbol);
    // Stop and Scan can differ in width, so the layout has to ask for the size again.
    m_button->updateGeometry();
}

void HeaderButton::setEnabled(bool enabled)
{
    if (m_button)
        m_button->setEnabled(enabled);
}
