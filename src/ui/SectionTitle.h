#pragma once

#include <QWidget>

class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;
class ThemedLabel;

// The heading above a group of cards: the title at the leading edge and any trailing widget
// (a button, a count, a picker) at the other, at least 12 apart, the two standing on one first
// baseline. A trailing widget's baseline is taken to be that of its font's line centred in its
// height, as the kit's labels, buttons and pickers draw their text.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(const QString& text, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Replaces the trailing widget (the old one is deleted); nullptr leaves the end empty.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }

protected:
    bool event(QEvent* event) override;

private:
    // Lowers the title or the trailing widget until their first baselines meet.
    void alignBaselines();

    QHBoxLayout* m_row = nullptr;
    QSpacerItem* m_aboveTitle = nullptr;
    QSpacerItem* m_aboveTrailing = nullptr;
    QVBoxLayout* m_trailingColumn = nullptr;
    ThemedLabel* m_title = nullptr;
    QWidget* m_trailing = nullptr;
};
