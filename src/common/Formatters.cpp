#include "common/Formatters.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "common/NumberAndUnit.h"

#include <QLocale>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/unum.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace {

namespace number = icu::number;

const QString kDash = QStringLiteral("\u2014");
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

constexpr std::size_t kLangCount = 10;

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Whether the sign of a percentage the formatter writes shows left of its figure when the text is
// laid out in the language's direction, as the bidirectional algorithm orders it.
bool signShowsLeft(const number::LocalizedNumberFormatter& formatter, bool rightToLeft)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(0.5, status).toString(status);
    if (U_FAILURE(status))
        return false;
    int32_t digit = -1;
    int32_t sign = -1;
    for (int32_t i = 0; i < text.length(); ++i) {
        const UChar32 c = text.charAt(i);
        if (u_isdigit(c)) {
            if (digit < 0)
                digit = i;
        } else if (sign < 0 && u_charType(c) != U_FORMAT_CHAR && u_charType(c) != U_SPACE_SEPARATOR) {
            sign = i;
        }
    }
    if (digit < 0 || sign < 0)
        return false;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, text.getBuffer(), text.length(), rightToLeft ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
    const bool left = ubidi_getVisualIndex(bidi, sign, &status) < ubidi_getVisualIndex(bidi, digit, &status);
    ubidi_close(bidi);
    return U_SUCCESS(status) && left;
}

// Where the unit's name stands in a formatted number, if it has one.
std::optional<std::pair<qsizetype, qsizetype>> unitSpan(const number::FormattedNumber& formatted)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::ConstrainedFieldPosition unit;
    unit.constrainField(UFIELD_CATEGORY_NUMBER, UNUM_MEASURE_UNIT_FIELD);
    if (!formatted.nextPosition(unit, status) || U_FAILURE(status))
        return std::nullopt;
    return std::pair<qsizetype, qsizetype>(unit.getStart(), unit.getLimit());
}

// The unit's name as `formatter` writes it beside `value`.
std::optional<QString> unitNameIn(const number::LocalizedNumberFormatter& formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const number::FormattedNumber formatted = formatter.formatDouble(value, status);
    const QString text = toQString(formatted.toString(status));
    const auto span = unitSpan(formatted);
    if (U_FAILURE(status) || !span)
        return std::nullopt;
    return text.sliced(span->first, span->second - span->first);
}

// Everything locale-bound that the formatters need for one language. Built once per language on
// first use: the monitors format many values a second, and ICU formatters are costly to make.
// The date and time formats are made on their own first use: their calendar and pattern data is
// large, and most screens show no date. ICU number and relative-date formatters are immutable
// and thread-safe; the date formats are not, so they are used under `dateLock`.
struct LangFormatters {
    QLocale locale;
    QLocale ungroupedLocale;
    icu::Locale icuLocale;
    std::array<number::LocalizedNumberFormatter, 4> percent;   // by fraction digits 0…3
    std::array<number::LocalizedNumberFormatter, 4> bytes;     // sizes in KB, MB, GB, TB
    // For a unit whose short name is the whole word, the narrow name's formatter (see below).
    std::array<std::optional<number::LocalizedNumberFormatter>, 4> narrowUnits;
    bool rightToLeft = false;
    bool percentSignLeft = false;
    std::mutex dateLock;

    explicit LangFormatters(Lang lang);

    // Each null where ICU could not make it.
    const icu::RelativeDateTimeFormatter* relative();
    icu::DateFormat* date();
    icu::DateFormat* time();

private:
    std::once_flag m_relativeOnce;
    std::once_flag m_dateOnce;
    std::once_flag m_timeOnce;
    std::unique_ptr<icu::RelativeDateTimeFormatter> m_relative;
    std::unique_ptr<icu::DateFormat> m_date;
    std::unique_ptr<icu::DateFormat> m_time;
};

LangFormatters::LangFormatters(Lang lang)
    : locale(rawValue(lang))
    , ungroupedLocale(locale)
{
    ungroupedLocale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);

    UErrorCode status = U_ZERO_ERROR;
    icuLocale = icu::Locale::forLanguageTag(rawValue(lang).toStdString(), status);
    if (U_FAILURE(status))
        icuLocale = icu::Locale::getEnglish();

    const auto percentBase = number::NumberFormatter::withLocale(icuLocale)
                                 .unit(icu::MeasureUnit::getPercent())
                                 .scale(number::Scale::powerOfTen(2));
    for (int digits = 0; digits < 4; ++digits)
        percent[digits] = percentBase.precision(number::Precision::fixedFraction(digits));

    rightToLeft = locale.textDirection() == Qt::RightToLeft;
    percentSignLeft = signShowsLeft(percent[0], rightToLeft);

    // The file style's digits: whole kilobytes, one digit for megabytes, two beyond; the units'
    // short names as the language writes them ("Mo" in French, Arabic's own words).
    constexpr std::array<int, 4> digits{0, 1, 2, 2};
    const std::array<icu::MeasureUnit, 4> units{icu::MeasureUnit::getKilobyte(), icu::MeasureUnit::getMegabyte(),
                                                icu::MeasureUnit::getGigabyte(), icu::MeasureUnit::getTerabyte()};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const auto base = number::NumberFormatter::withLocale(icuLocale)
                              .unit(units[i])
                              .precision(number::Precision::maxFraction(digits[i]));
        bytes[i] = base.unitWidth(UNUM_UNIT_WIDTH_SHORT);
        // The locale data gives a few short names as the whole word (Arabic's kilobyte and
        // terabyte, "كيلوبايت" beside "م.ب"): there the narrow name, a short one, takes its place,
        // so every size of the language reads with a short unit.
        const auto narrow = base.unitWidth(UNUM_UNIT_WIDTH_NARROW);
        const auto full = base.unitWidth(UNUM_UNIT_WIDTH_FULL_NAME);
        for (const double sample : {0.0, 1.0, 2.0, 3.0, 11.0, 100.0, 1.5}) {
            const std::optional<QString> shortName = unitNameIn(bytes[i], sample);
            if (shortName && shortName == unitNameIn(full, sample) && shortName != unitNameIn(narrow, sample)) {
                narrowUnits[i] = narrow;
                break;
            }
        }
    }
}

const icu::RelativeDateTimeFormatter* LangFormatters::relative()
{
    std::call_once(m_relativeOnce, [this] {
        UErrorCode status = U_ZERO_ERROR;
        m_relative = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_SHORT,
                                                                      UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            m_relative.reset();
    });
    return m_relative.get();
}

icu::DateFormat* LangFormatters::date()
{
    std::call_once(m_dateOnce, [this] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale, status));
        if (U_FAILURE(status))
            return;
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMd"), status);
        if (U_FAILURE(status))
            return;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
        if (U_SUCCESS(status))
            m_date = std::move(format);
    });
    return m_date.get();
}

icu::DateFormat* LangFormatters::time()
{
    // ICU rather than QLocale for times too: Qt's short time patterns of some locales carry a
    // day-period field it cannot render.
    std::call_once(m_timeOnce, [this] {
        m_time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
    });
    return m_time.get();
}

LangFormatters& formattersFor(Lang lang)
{
    static std::array<std::once_flag, kLangCount> once;
    static std::array<std::unique_ptr<LangFormatters>, kLangCount> cache;
    const auto index = static_cast<std::size_t>(lang);
    std::call_once(once[index], [&] { cache[index] = std::make_unique<LangFormatters>(lang); });
    return *cache[index];
}

LangFormatters& current()
{
    return formattersFor(LanguageState::shared().value());
}

// -0.0 would print with a minus sign.
double positiveZero(double value)
{
    return value + 0.0;
}

std::optional<QString> format(const number::LocalizedNumberFormatter& formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const number::FormattedNumber formatted = formatter.formatDouble(value, status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return toQString(text);
}

bool isValid(const std::optional<QDateTime>& date)
{
    return date && date->isValid();
}

struct RelativeAmount {
    double offset;   // negative for the past
    URelativeDateTimeUnit unit;
};

// The largest calendar unit with a whole, non-zero count between the two dates, counting in
// local time from the earlier to the later.
RelativeAmount relativeAmount(const QDateTime& date, const QDateTime& reference)
{
    const bool future = date > reference;
    const QDateTime from = (future ? reference : date).toLocalTime();
    const QDateTime to = (future ? date : reference).toLocalTime();
    const double sign = future ? 1 : -1;

    int years = to.date().year() - from.date().year();
    if (years > 0 && from.addYears(years) > to)
        --years;
    const QDateTime afterYears = from.addYears(years);
    int months = (to.date().year() - afterYears.date().year()) * 12 + to.date().month() - afterYears.date().month();
    if (months > 0 && afterYears.addMonths(months) > to)
        --months;
    const QDateTime afterMonths = afterYears.addMonths(months);
    qint64 days = afterMonths.date().daysTo(to.date());
    if (days > 0 && afterMonths.addDays(days) > to)
        --days;
    const qint64 seconds = afterMonths.addDays(days).secsTo(to);

    if (years > 0)
        return {sign * years, UDAT_REL_UNIT_YEAR};
    if (months > 0)
        return {sign * months, UDAT_REL_UNIT_MONTH};
    if (days >= 7)
        return {sign * double(days / 7), UDAT_REL_UNIT_WEEK};
    if (days > 0)
        return {sign * double(days), UDAT_REL_UNIT_DAY};
    if (seconds >= 3600)
        return {sign * double(seconds / 3600), UDAT_REL_UNIT_HOUR};
    if (seconds >= 60)
        return {sign * double(seconds / 60), UDAT_REL_UNIT_MINUTE};
    return {sign * double(seconds), UDAT_REL_UNIT_SECOND};
}

QString formatUDate(icu::DateFormat* format, std::mutex& lock, const QDateTime& date, const QLocale& fallback,
                    QLocale::FormatType type, bool timeOnly)
{
    if (format) {
        icu::UnicodeString text;
        {
            std::lock_guard guard(lock);
            format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
        }
        return toQString(text);
    }
    const QDateTime local = date.toLocalTime();
    return timeOnly ? fallback.toString(local.time(), type) : fallback.toString(local.date(), type);
}

// The decimal sizes' and rates' units, spelled alike in every language. The space before them
// is a plain one: the dashboard splits a size there into its figure and its unit.
const std::array<const char*, 7> kByteUnits{"B", "KB", "MB", "GB", "TB", "PB", "EB"};

// A size as the language's measure format writes it, with three adjustments: a unit whose short
// name is the whole word takes its narrow name (`narrow`, when given) in the same place; the
// Latin kilobyte is "KB", as the file style writes it ("kB" elsewhere); and whatever space the
// language puts between figure and unit (none, a no-break or a narrow one) becomes a plain one
// where there is one, as in the decimal sizes, so the dashboard can cut the figure from its unit.
std::optional<QString> formatSize(const number::LocalizedNumberFormatter& formatter,
                                  const std::optional<number::LocalizedNumberFormatter>& narrow, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const number::FormattedNumber formatted = formatter.formatDouble(value, status);
    QString text = toQString(formatted.toString(status));
    if (U_FAILURE(status))
        return std::nullopt;
    const auto span = unitSpan(formatted);
    if (!span)
        return text;
    const qsizetype start = span->first;
    qsizetype end = span->second;
    if (narrow) {
        if (const std::optional<QString> name = unitNameIn(*narrow, value)) {
            text.replace(start, end - start, *name);
            end = start + name->size();
        }
    }
    if (QStringView(text).sliced(start, end - start) == u"kB")
        text[start] = u'K';
    for (const qsizetype beside : {start - 1, end})
        if (beside >= 0 && beside < text.size() && text[beside].category() == QChar::Separator_Space)
            text[beside] = u' ';
    return text;
}

} // namespace

QString formatBytes(qint64 bytes)
{
    LangFormatters& f = current();
    constexpr std::array<int, 4> digits{0, 1, 2, 2};
    double value = static_cast<double>(std::max<qint64>(bytes, 0)) / 1000.0;
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < f.bytes.size()) {
        value /= 1000;
        ++unit;
    }
    // 999,999 bytes read as 1 MB, not 1,000 KB.
    if (unit + 1 < f.bytes.size()) {
        const double scale = std::pow(10.0, digits[unit]);
        if (std::round(value * scale) >= 1000 * scale) {
            value /= 1000;
            ++unit;
        }
    }
    const QString text = formatSize(f.bytes[unit], f.narrowUnits[unit], value)
                             .value_or(f.locale.toString(value, 'f', digits[unit]) + u' ' + QLatin1String(kByteUnits[unit + 1]));
    // In a right-to-left language the figure and its unit are one run of their own, whatever text
    // or direction surrounds them: digits and a unit word could otherwise trade places.
    if (!f.rightToLeft)
        return text;
    return QChar(kFirstStrongIsolate) + text + QChar(kPopIsolate);
}

namespace {

// A decimal size scaled to its unit (0 bytes, 1 KB … 6 EB) with the number as it is shown.
struct ScaledBytes {
    std::size_t unit = 0;
    double shown = 0;   // rounded to the digits it is shown with
    int digits = 0;     // fraction digits shown
};

ScaledBytes scaleDecimal(double bytes)
{
    constexpr std::size_t kLast = 6;
    double x = bytes > 0 ? bytes : 0.0;
    std::size_t unit = 0;
    if (x >= 1000) {
        x /= 1000;
        unit = 1;
        while (x >= 1000 && unit < kLast) {
            x /= 1000;
            ++unit;
        }
        // 999,950 bytes read as 1 MB, not 1000 KB.
        if (unit < kLast && std::round(10 * x) >= 10000) {
            x /= 1000;
            ++unit;
        }
    }
    if (unit == 0)
        return {0, x, 0};
    // Decide on the trailing digit with the same rounding the locale's text will use.
    const QString rounded = QString::number(x, 'f', 1);
    const bool whole = rounded.endsWith(QLatin1String(".0"));
    return {unit, whole ? std::round(x) : rounded.toDouble(), whole ? 0 : 1};
}

QString decimalNumber(const ScaledBytes& scaled)
{
    return current().ungroupedLocale.toString(scaled.shown, 'f', scaled.digits);
}

} // namespace

QString formatDecimalBytes(double bytes)
{
    if (!std::isfinite(bytes))
        return kDash;
    const ScaledBytes scaled = scaleDecimal(bytes);
    return decimalNumber(scaled) + u' ' + QLatin1String(kByteUnits[scaled.unit]);
}

QString formatRate(double bytesPerSecond)
{
    if (!std::isfinite(bytesPerSecond))
        return kDash;
    return formatDecimalBytes(bytesPerSecond) + QStringLiteral("/s");
}

NumberAndUnit formatRateParts(double bytesPerSecond)
{
    if (!std::isfinite(bytesPerSecond))
        return {kDash, QString()};
    const ScaledBytes scaled = scaleDecimal(bytesPerSecond);
    return {decimalNumber(scaled), QLatin1String(kByteUnits[scaled.unit]) + QStringLiteral("/s")};
}

QString formatPercent(double fraction, int fractionDigits)
{
    const double value = std::isfinite(fraction) ? positiveZero(std::clamp(fraction, 0.0, 1.0)) : 0.0;
    const int digits = std::clamp(fractionDigits, 0, 3);
    LangFormatters& f = current();
    if (auto text = format(f.percent[digits], value))
        return *text;
    return f.locale.toString(value * 100, 'f', digits) + f.locale.percent();
}

bool percentSignShowsLeft()
{
    return current().percentSignLeft;
}

QString formatPercentTenths(double percentage)
{
    const double value = std::isfinite(percentage) && percentage > 0 ? percentage / 100 : 0.0;
    LangFormatters& f = current();
    if (auto text = format(f.percent[1], value))
        return *text;
    return f.locale.toString(value * 100, 'f', 1) + f.locale.percent();
}

QString formatInteger(double value)
{
    if (!std::isfinite(value))
        return kDash;
    // A value that rounds to zero from below would read "-0".
    const double rounded = std::round(value);
    return current().locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString formatCelsius(double celsius)
{
    if (!std::isfinite(celsius))
        return kDash;
    const LangFormatters& f = current();
    const QString text = f.locale.toString(celsius, 'f', 0) + QStringLiteral("°C");
    // As a size: in a right-to-left language the figure and its unit are one run, so the unit
    // stays after the figure ("٤٦°C"), not before it.
    if (!f.rightToLeft)
        return text;
    return QChar(kFirstStrongIsolate) + text + QChar(kPopIsolate);
}

QString formatMeasurement(std::optional<double> value, const QString& unit, int fractionDigits)
{
    if (!value || !std::isfinite(*value))
        return kDash;
    // A negative digit count has no meaning; it shows whole numbers.
    QString number = current().locale.toString(*value, 'f', std::max(fractionDigits, 0));
    // The figure and its unit read as one left-to-right run wherever they are drawn. Arabic's
    // minus starts with a letter mark: kept, it would turn a negative figure's line right to left
    // (minus and unit trading sides with a positive one's), and a table that drops the marks for
    // its fixed-width face would draw the same value the other way round.
    number.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return number + u' ' + unit;
}

QString formatRelativeDate(const std::optional<QDateTime>& date, const QDateTime& reference)
{
    if (!isValid(date))
        return kDash;
    // Under a minute either way, a file was just made (or its clock runs a little ahead):
    // "in 0 sec." or "in 3 sec." would read as a mistake.
    if (std::abs(date->msecsTo(reference)) < 60'000)
        return localized(QStringLiteral("common.justNow"));
    LangFormatters& f = current();
    const RelativeAmount amount = relativeAmount(*date, reference);
    if (const icu::RelativeDateTimeFormatter* relative = f.relative()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString text;
        relative->formatNumeric(amount.offset, amount.unit, text, status);
        if (U_SUCCESS(status))
            return toQString(text);
    }
    return f.locale.toString(date->toLocalTime(), QLocale::ShortFormat);
}

QString formatDate(const std::optional<QDateTime>& date)
{
    if (!isValid(date))
        return kDash;
    LangFormatters& f = current();
    return formatUDate(f.date(), f.dateLock, *date, f.locale, QLocale::ShortFormat, false);
}

QString formatTime(const QDateTime& date)
{
    if (!date.isValid())
        return kDash;
    LangFormatters& f = current();
    return formatUDate(f.time(), f.dateLock, date, f.locale, QLocale::ShortFormat, true);
}
