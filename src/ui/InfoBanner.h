#pragma once

#include "ui/ThemeColor.h"

#include <QWidget>

#include <functional>
#include <optional>

class ThemedLabel;
class TextButton;

// An inline message in a tinted box: the kind's symbol, the caller's text (wrapping, never
// cut) and, when both a title and an action are given, one borderless button at the end.
class InfoBanner : public QWidget {
    Q_OBJECT
public:
    enum class Kind { info, warning, danger };

    InfoBanner(Kind kind, const QString& message, std::optional<QString> actionTitle = std::nullopt,
               std::function<void()> action = {}, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString message() const;
    // The action button, present only with both a title and an action.
    TextButton* actionButton() const { return m_button; }

    static QString symbolFor(Kind kind);
    static const ThemeColor& tintFor(Kind kind);

    // The height its text takes at its present width, so a layout with room to spare does not
    // stretch it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Kind m_kind;
    ThemedLabel* m_message = nullptr;
    TextButton* m_button = nullptr;
};
