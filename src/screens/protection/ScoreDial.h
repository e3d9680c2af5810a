#pragma once

#include <QConicalGradient>
#include <QWidget>

#include <optional>

class QVariantAnimation;
class Spinner;

// The protection score as a ring: a faint full track, an arc from twelve o'clock running
// clockwise over the score's share of the circle in the brand's colours, and the score in the
// middle ("–" when there is none) above its caption; a spinner instead while the first check
// runs. The arc springs to a new score unless motion is reduced. Announced as one element.
class ScoreDial : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kLineWidth = 14;

    explicit ScoreDial(qreal size = 168, QWidget* parent = nullptr);

    void setScore(std::optional<int> score);
    std::optional<int> score() const { return m_score; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // Looks the caption and the announcement up again.
    void retranslate();

    // The arc's share of the circle: the score over 100, 0 without one.
    static double fraction(std::optional<int> score);
    // What the centre shows: the score, or "–" (U+2013).
    static QString centreText(std::optional<int> score);
    // The arc's colours: Qt's conical gradient runs counter-clockwise from three o'clock, so
    // the stops of a clockwise sweep from twelve o'clock are laid out backwards from 90°.
    static QConicalGradient arcGradient(const QPointF& centre);

    double drawnFraction() const { return m_drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void announce();

    qreal m_size;
    std::optional<int> m_score;
    bool m_loading = false;
    double m_drawn = 0;
    QString m_caption;
    QString m_shownText;
    QString m_previousText;
    qreal m_roll = 1;
    QVariantAnimation* m_spring = nullptr;
    QVariantAnimation* m_rollAnimation = nullptr;
    Spinner* m_spinner = nullptr;
};
