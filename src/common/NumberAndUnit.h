#pragma once

#include <QString>

// A formatted figure in two parts, for a view that draws the number large and its unit apart.
struct NumberAndUnit {
    QString number;
    QString unit;
};

// `formatRate`'s text as its number and its whole unit ("2.3" and "MB/s"), so a right-to-left
// layout cannot set the "MB" apart from its "/s"; non-finite → "—" and no unit.
NumberAndUnit formatRateParts(double bytesPerSecond);
