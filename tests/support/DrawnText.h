/*
 * Paints a widget once, in the constructor, onto a device that keeps text and no pixels. QPainter
 * reports transform and pen changes to the engine through updateState(), and drawTextItem() stores
 * each run in device coordinates with the pen colour then in force. The queries work on a copy of
 * those runs, sort it by baseline and position, and join neighbours. What they return is a
 * snapshot: a change to the widget after construction does not show.
 */
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QScreen>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace support {

// The texts a widget and its children draw when they paint: what a person reads, whether the
// widget is a label, paints its own rows or hands them to a delegate.
class DrawnText {
public:
    explicit DrawnText(QWidget& widget) : m_device(widget.size())
    {
        // DrawWindowBackground is left out of the flags, so only the children option of render()
        // is on.
        widget.render(&m_device, QPoint(), QRegion(), QWidget::DrawChildren);
    }

    // Each text as drawn: runs that continue one another on a baseline make one text, so a label
    // set in two fonts still reads as one, while two labels side by side stay two.
    std::vector<QString> texts() const
    {
        std::vector<QString> result;
        for (const auto& [text, color] : coloredTexts())
            result.push_back(text);
        return result;
    }

    // The same texts with the colour each was drawn in (that of its first run).
    std::vector<std::pair<QString, QColor>> coloredTexts() const
    {
        std::vector<Run> runs = m_device.engine.runs;
        std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
            return std::lround(a.at.y()) != std::lround(b.at.y()) ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        std::vector<std::pair<QString, QColor>> result;
        const Run* previous = nullptr;
        for (const Run& run : runs) {
            // The gap is measured from the end of the previous run. A run at x 10 with width 30
            // ends at 40: one starting at 40.4 is appended, one at 46 starts a new text.
            const bool continues = previous && std::lround(previous->at.y()) == std::lround(run.at.y())
                && std::abs(previous->at.x() + previous->width - run.at.x()) < 1;
            if (continues)
                result.back().first += run.text;
            else
                result.push_back({run.text, run.color});
            previous = &run;
        }
        return result;
    }

private:
    struct Run {
        QPointF at;
        qreal width;
        QString text;
        QColor color;
    };

    class Engine final : public QPaintEngine {
    public:
        // Claiming every feature leaves QPainter no reason to emulate one with other primitives,
        // which would be dropped below.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override
        {
            m_transform = QTransform();
            return true;
        }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
            if (state.state() & QPaintEngine::DirtyPen)
                m_color = state.pen().color();
        }
        void drawTextItem(const QPointF& point, const QTextItem& item) override
        {
            // The width is scaled like the point, so that run ends and starts compare in one unit:
            // 30 wide under a scale of 2 is stored as 60.
            runs.push_back({m_transform.map(point), item.width() * m_transform.m11(), item.text(), m_color});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }

        std::vector<Run> runs;

    private:
        QTransform m_transform;
        QColor m_color;
    };

    class Device final : public QPaintDevice {
    public:
        explicit Device(QSize size) : m_size(size) {}
        ~Device() override = default;
        QPaintEngine* paintEngine() const override { return &engine; }
        // Mutable because paintEngine() is const yet must hand out an engine that records.
        mutable Engine engine;

    protected:
        int metric(PaintDeviceMetric metric) const override
        {
            const int dpi = QGuiApplication::primaryScreen() ? int(QGuiApplication::primaryScreen()->logicalDotsPerInch())
                                                             : 96;
            switch (metric) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmWidthMM:
                // An inch is 25.4 mm, kept in integers as 254 / 10: 960 pixels at 96 dpi give 254
                // mm.
                return m_size.width() * 254 / (10 * dpi);
            case PdmHeightMM:
                return m_size.height() * 254 / (10 * dpi);
            case PdmNumColors:
                return std::numeric_limits<int>::max();
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return dpi;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            }
            return 0;
        }

    private:
        QSize m_size;
    };

    Device m_device;
};

} // namespace support
