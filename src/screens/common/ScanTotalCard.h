#pragma once

#include "ui/Card.h"

class FitLabel;
class GradientBar;
class ThemedLabel;
class QWidget;

// The header card of a cleaner screen: what the figure is, the figure itself in large digits,
// and under it either the running scan's bar and phase or a status line (hidden when empty).
class ScanTotalCard : public Card {
    Q_OBJECT
public:
    explicit ScanTotalCard(const QString& caption, QWidget* parent = nullptr);

    // `measured` false draws the figure faintly: a placeholder for a total nothing has measured.
    void setTotal(const QString& total, bool measured = true);
    // Shows the bar at `fraction` with `phase` beside it; false shows the status line instead.
    void setScanning(bool scanning, double fraction = 0, const QString& phase = {});
    void setStatus(const QString& status);

    QString totalText() const;
    // False while the figure is the faint placeholder.
    bool totalIsMeasured() const { return m_measured; }
    QString phaseText() const;
    QString statusText() const;
    bool showsProgress() const;
    bool showsStatus() const;

private:
    FitLabel* m_total = nullptr;
    QWidget* m_progressRow = nullptr;
    GradientBar* m_bar = nullptr;
    ThemedLabel* m_phase = nullptr;
    ThemedLabel* m_status = nullptr;
    bool m_scanning = false;
    bool m_measured = true;
};
