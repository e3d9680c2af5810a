#pragma once

#include <QPointF>

#include <span>
#include <vector>

// One placed circle, in the coordinates of the drawing area (origin top-left).
struct PackedCircle {
    QPointF center;
    qreal radius = 0;

    // Exact, unlike QPointF's fuzzy comparison: the packer is deterministic to the bit.
    friend bool operator==(const PackedCircle& a, const PackedCircle& b)
    {
        return a.center.x() == b.center.x() && a.center.y() == b.center.y() && a.radius == b.radius;
    }
};

// Lays out one circle per size inside a `width` × `height` area, keeping `inset` free on every
// side: areas proportional to the sizes, no radius below `minimumFraction` of the largest, a
// gap of 5 % of the largest radius between neighbours. The arrangement grows greedily around
// the largest circle, each next one (largest first) put where the bounding box stays the most
// even fill of the area, then the whole is scaled and centred to fill it.
//
// Returns one circle per size, in the order of `sizes`, or nothing when there are no sizes or
// the area less the insets is not more than 1 on either side. A size that is zero, negative or
// not finite gets the smallest circle. Pure and deterministic: no state, no threads, and no
// allocation beyond the few working lists of one call.
std::vector<PackedCircle> packCircles(std::span<const double> sizes, double width, double height, double inset,
                                      double minimumFraction);
