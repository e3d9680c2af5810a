#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Display text for numbers and dates, in the locale of the current lookup language (not the
// operating system's), so digits, separators and month names match the surrounding texts.
// "—" stands for a value that is missing or not finite where noted. Safe on any thread.

// A size on the file style's 1000-byte scale, KB up to TB (a negative count shows as 0), with
// the language's own short unit names ("1,5 Mo" in French, "١٫٥ م.ب" in Arabic; "KB" for the
// Latin kilobyte; the narrow name where the short one is the whole word, as Arabic's "ك.ب")
// after one plain space where the language puts a space. In a right-to-left
// language the whole size is one first-strong isolate, so figure and unit keep their order in
// any surrounding text.
QString formatBytes(qint64 bytes);
// "<number> <unit>" with B, KB … EB (1000 each) spelled alike in every language, the language's
// digits, no digit grouping, at most one fraction digit once scaled. Non-finite → "—".
QString formatDecimalBytes(double bytes);
// A rate in bytes per second: the decimal size followed directly by "/s"; non-finite → "—".
QString formatRate(double bytesPerSecond);
// A fraction limited to 0…1 as a percentage with 0…3 fraction digits (a non-finite fraction
// shows as 0).
QString formatPercent(double fraction, int fractionDigits = 0);
// Whether a percentage shows its sign left of its figure, as the language's percent format sets
// it in the language's direction (Arabic's "٢٤٪" reads with the sign on the left).
bool percentSignShowsLeft();
// A percentage already on the 0…100 scale, with one fraction digit; only negatives are limited.
QString formatPercentTenths(double percentage);
// The value rounded to a whole number, with the locale's digits and grouping; non-finite → "—".
QString formatInteger(double value);
// Whole degrees followed by "°C"; non-finite → "—". In a right-to-left language it is one
// first-strong isolate, as a size is.
QString formatCelsius(double celsius);
// The number with exactly `fractionDigits` digits, a space and the unit, without the locale's
// direction marks, so it reads left to right as one run; absent or non-finite → "—".
QString formatMeasurement(std::optional<double> value, const QString& unit, int fractionDigits);
// A short phrase such as "3 hr. ago" or "in 2 days"; absent (or invalid) date → "—".
QString formatRelativeDate(const std::optional<QDateTime>& date, const QDateTime& reference);
// Year, abbreviated month and day in the locale's order; absent (or invalid) → "—".
QString formatDate(const std::optional<QDateTime>& date);
// Hours and minutes in the locale's short time style (an invalid date → "—").
QString formatTime(const QDateTime& date);
