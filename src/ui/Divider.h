#pragma once

#include <QWidget>

// A hairline across the width it is given, in the stroke colour at an opacity, indented on the
// leading side.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(qreal opacity = 1.0, int leadingIndent = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_opacity;
    int m_indent;
};
