#pragma once

#include <QWidget>

class QHBoxLayout;
class ThemedLabel;

// The heading above a group of cards: the title at the leading edge and any trailing widget
// (a button, a count, a picker) at the other, at least 12 apart.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(const QString& text, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Replaces the trailing widget (the old one is deleted); nullptr leaves the end empty.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }

private:
    QHBoxLayout* m_row = nullptr;
    ThemedLabel* m_title = nullptr;
    QWidget* m_trailing = nullptr;
};
