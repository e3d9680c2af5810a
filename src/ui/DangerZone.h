#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QVariantAnimation;
class SymbolView;
class ThemedLabel;

// A red-tinted panel that fences off controls whose use can do harm. Only its header shows
// at first; clicking anywhere on the header opens it and builds the content, once, from the
// caller's function. Opening and closing ease over 0.2 s unless motion is reduced.
class DangerZone : public QWidget {
    Q_OBJECT
public:
    DangerZone(const QString& title, const QString& message, std::function<QWidget*()> content,
               QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // The content, or nullptr while it was never opened.
    QWidget* content() const { return m_content; }
    QAbstractButton* header() const { return m_header; }
    QString chevronSymbol() const;

    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    std::function<QWidget*()> m_makeContent;
    bool m_expanded = false;
    QAbstractButton* m_header = nullptr;
    SymbolView* m_chevron = nullptr;
    QWidget* m_body = nullptr;      // divider and content
    QWidget* m_content = nullptr;
    QVariantAnimation* m_animation = nullptr;
};
