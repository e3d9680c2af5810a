#pragma once

#include <QProcess>
#include <QString>

namespace bench {

// An X server of our own on the first free display from `firstNumber` on, for as long as the
// benchmark runs; the display is empty when there is no Xvfb or none could start.
class VirtualDisplay {
public:
    explicit VirtualDisplay(int firstNumber);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace bench
