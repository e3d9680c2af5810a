#pragma once

#include <QFont>
#include <QWidget>

class ThemedLabel;

// One line of a telemetry table: the title at the leading edge and the value, in a fixed-width
// font and selectable for copying, at the trailing edge, on a shared first baseline; a faint
// divider under every line, the last one of a table too. A long value wraps, its lines aligned
// to the trailing edge. Both texts arrive ready to show; the value is drawn as one safe line.
class TelemetryRow : public QWidget {
    Q_OBJECT
public:
    TelemetryRow(const QString& title, const QString& value, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    void setTitle(const QString& title);
    void setValue(const QString& value);

    ThemedLabel* valueLabel() const { return m_value; }
    // The value as drawn: one safe line (see safeDisplayText), which may still wrap at spaces.
    static QString shownValue(const QString& value);

    // The face a value is drawn in: fixed-width for figures, names and paths, the text face for
    // a value holding right-to-left words, whose joined letters a fixed-width face spaces apart.
    static QFont valueFont(const QString& shown, int pixelSize, QFont::Weight weight);

private:
    void alignBaselines();

    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_value = nullptr;
};
