#include "ui/CirclePacker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

struct Circle {
    double x = 0;
    double y = 0;
    double r = 0;
};

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void include(double x, double y, double r)
    {
        minX = std::min(minX, x - r);
        minY = std::min(minY, y - r);
        maxX = std::max(maxX, x + r);
        maxY = std::max(maxY, y + r);
    }
};

// The sixteen directions around a placed circle, every π/8 from the positive x axis.
const std::array<std::array<double, 2>, 16>& directions()
{
    static const std::array<std::array<double, 2>, 16> table = [] {
        std::array<std::array<double, 2>, 16> t{};
        for (int i = 0; i < 16; ++i) {
            const double theta = double(i) * M_PI * 0.125;
            t[std::size_t(i)] = {std::cos(theta), std::sin(theta)};
        }
        return t;
    }();
    return table;
}

// Picks the best free spot for one circle among the candidates it is offered, scoring each as
// it comes, so no candidate list is ever built.
class Placement {
public:
    Placement(std::span<const Circle> placed, const Box& box, double radius, double pad, double availW, double availH)
        : m_placed(placed), m_box(box), m_radius(radius), m_pad(pad), m_availW(availW), m_availH(availH),
          m_centerX((box.minX + box.maxX) * 0.5), m_centerY((box.minY + box.maxY) * 0.5)
    {
    }

    void consider(double x, double y)
    {
        for (const Circle& c : m_placed) {
            const double dx = x - c.x, dy = y - c.y;
            if (std::sqrt(dx * dx + dy * dy) < c.r + m_radius + m_pad - 1e-7)
                return;
        }
        const double width = std::max(m_box.maxX, x + m_radius) - std::min(m_box.minX, x - m_radius);
        const double height = std::max(m_box.maxY, y + m_radius) - std::min(m_box.minY, y - m_radius);
        const double fill = std::max(width / m_availW, height / m_availH);
        const double ox = (x - m_centerX) / m_availW, oy = (y - m_centerY) / m_availH;
        // The fill decides; the distance from the middle only separates near-equal fills.
        const double score = 1000.0 * fill + std::sqrt(ox * ox + oy * oy);
        // Within 1e-9 of the best, the candidate offered first stays.
        if (score < m_bestScore - 1e-9) {
            m_bestScore = score;
            m_best = {x, y, m_radius};
            m_found = true;
        }
    }

    bool found() const { return m_found; }
    Circle best() const { return m_best; }

private:
    std::span<const Circle> m_placed;
    const Box& m_box;
    double m_radius, m_pad, m_availW, m_availH, m_centerX, m_centerY;
    double m_bestScore = std::numeric_limits<double>::infinity();
    Circle m_best;
    bool m_found = false;
};

// Offers every spot that touches a placed circle (sixteen around each) or two at once (where
// the two widened circles cross), in a fixed order, so ties always fall the same way.
void offerCandidates(Placement& placement, std::span<const Circle> placed, double radius, double pad)
{
    for (const Circle& c : placed) {
        const double distance = c.r + radius + pad;
        for (const auto& [along, across] : directions())
            placement.consider(c.x + distance * along, c.y + distance * across);
    }
    for (std::size_t a = 0; a < placed.size(); ++a) {
        for (std::size_t b = a + 1; b < placed.size(); ++b) {
            const Circle& A = placed[a];
            const Circle& B = placed[b];
            const double dx = B.x - A.x, dy = B.y - A.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (!(d > 1e-9))
                continue;
            const double r1 = A.r + radius + pad, r2 = B.r + radius + pad;
            if (!(std::abs(r1 - r2) <= d && d <= r1 + r2))
                continue;
            const double along = (d * d + r1 * r1 - r2 * r2) / (2 * d);
            const double h = std::sqrt(std::max(r1 * r1 - along * along, 0.0));
            const double baseX = A.x + along * dx / d, baseY = A.y + along * dy / d;
            placement.consider(baseX + h * dy / d, baseY - h * dx / d);
            placement.consider(baseX - h * dy / d, baseY + h * dx / d);
        }
    }
}

} // namespace

std::vector<PackedCircle> packCircles(std::span<const double> sizes, double width, double height, double inset,
                                      double minimumFraction)
{
    if (sizes.empty())
        return {};
    const double availW = width - 2 * inset;
    const double availH = height - 2 * inset;
    // NaN fails these too; an endless area cannot be fitted either.
    if (!(availW > 1) || !(availH > 1) || !std::isfinite(availW) || !std::isfinite(availH))
        return {};

    const std::size_t count = sizes.size();
    std::vector<double> radii(count);
    double largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double size = sizes[i];
        radii[i] = std::isfinite(size) && size > 0 ? std::sqrt(size) : 0.0;
        largest = std::max(largest, radii[i]);
    }
    if (!(largest > 0)) {
        std::fill(radii.begin(), radii.end(), 1.0);
        largest = 1;
    }
    const double smallest = minimumFraction * largest;
    for (double& r : radii)
        if (r < smallest)
            r = smallest;
    const double pad = 0.05 * largest;

    // Largest first; equal radii keep their input order.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return radii[a] > radii[b]; });

    std::vector<Circle> placed;
    placed.reserve(count);
    std::vector<Circle> positions(count);
    const double first = radii[order[0]];
    placed.push_back({0, 0, first});
    positions[order[0]] = placed.back();
    Box box{-first, -first, first, first};

    for (std::size_t k = 1; k < count; ++k) {
        const double radius = radii[order[k]];
        Placement placement(placed, box, radius, pad, availW, availH);
        offerCandidates(placement, placed, radius, pad);
        // Every spot was taken: start a new column to the right of everything.
        const Circle spot = placement.found() ? placement.best() : Circle{box.maxX + radius + pad, 0, radius};
        placed.push_back(spot);
        positions[order[k]] = spot;
        box.include(spot.x, spot.y, radius);
    }

    const double extentX = box.maxX - box.minX;
    const double extentY = box.maxY - box.minY;
    const double scale = std::min(availW / extentX, availH / extentY);
    const double offsetX = inset + (availW - extentX * scale) * 0.5 - box.minX * scale;
    const double offsetY = inset + (availH - extentY * scale) * 0.5 - box.minY * scale;
    std::vector<PackedCircle> circles(count);
    for (std::size_t i = 0; i < count; ++i)
        circles[i] = {QPointF(positions[i].x * scale + offsetX, positions[i].y * scale + offsetY), radii[i] * scale};
    return circles;
}
