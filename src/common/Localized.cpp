/*
 * Finds the text for a key and fills printf-style formats with arguments. A lookup takes the
 * language from LanguageState, loads that language's folder of .strings files on first need, and
 * falls back to English and then to the key itself. The lazily loaded set is reached through an
 * atomic pointer, which a rebuild points at a fresh set while the old one stays alive. Formatting
 * parses each specifier into a Spec, converts one argument by the locale, pads it, and in
 * right-to-left languages isolates inserted texts.
 */
#include "common/Localized.h"

#include "common/LanguageState.h"
#include "common/StringsFile.h"
#include "platform/ResourcesFolder.h"
#include "platform/SmallFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

// ---- lookup ----

QString LocalizationTables::lookup(Lang lang, const QString& key) const
{
    const LocalizationTable& current = table(lang);
    // An entry with an empty text still counts as found; only a missing key goes on to English.
    if (const auto it = current.constFind(key); it != current.constEnd())
        return it.value();
    const LocalizationTable& english = table(Lang::en);
    if (const auto it = english.constFind(key); it != english.constEnd())
        return it.value();
    return key;
}

QString localized(const QString& key)
{
    return localizationTables().lookup(LanguageState::shared().value(), key);
}

QString localizedFormat(const QString& key, std::initializer_list<FormatArg> args)
{
    const QString format = localizationTables().lookup(LanguageState::shared().value(), key);
    const QLocale locale(rawValue(LanguageState::shared().value()));
    // The span points into the initializer list, which lives until the caller's full expression
    // ends, so it must not be kept beyond this call.
    return formatLocalized(format, locale, std::span<const FormatArg>(args.begin(), args.size()));
}

QCollator localizedCollator()
{
    QLocale locale(rawValue(LanguageState::shared().value()));
    // QLocale turns a code it does not know into the C locale; English ordering then stands in.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// ---- tables ----

namespace {

const std::filesystem::path kLocalizable = "Localizable.strings";
const std::filesystem::path kInfoPlist = "InfoPlist.strings";

// The empty name sorts before every real one, which puts Localizable.strings first in the load
// order, where its keys win.
std::string sortName(const std::filesystem::path& file)
{
    const std::filesystem::path name = file.filename();
    return name == kLocalizable ? std::string() : name.native();
}

// The shipped tables are a few hundred kilobytes; a larger file is not a string table.
constexpr std::size_t kMaxTableBytes = 16 * 1024 * 1024;

std::optional<QByteArray> readWholeFile(const std::filesystem::path& file)
{
    const platform::SmallFileRead data = platform::readSmallFile(file, kMaxTableBytes);
    if (!data)
        return std::nullopt;
    return QByteArray(data->data(), qsizetype(data->size()));
}

} // namespace

bool stringsFileOrder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Byte order of UTF-8 names is their code-point order.
    return sortName(a) < sortName(b);
}

LocalizationTable loadLocalizationTable(const std::filesystem::path& lprojFolder)
{
    std::error_code error;
    // The error_code overloads report a failure instead of throwing, so a missing folder gives an
    // empty table and lookups fall back to English.
    if (!std::filesystem::is_directory(lprojFolder, error))
        return {};
    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator it(lprojFolder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path& file = it->path();
        if (file.extension() == ".strings" && file.filename() != kInfoPlist)
            files.push_back(file);
    }
    // A listing that fails part-way counts as an empty folder.
    if (error)
        return {};
    // A directory is listed in no particular order; sorting makes it predictable which file wins a
    // key that several define.
    std::sort(files.begin(), files.end(), stringsFileOrder);

    LocalizationTable table;
    for (const std::filesystem::path& file : files) {
        const std::optional<QByteArray> data = readWholeFile(file);
        // An unreadable or unparsable file is skipped on its own, and the keys of the other files
        // still load.
        if (!data)
            continue;
        const std::optional<LocalizationTable> pairs = parseStringsFile(*data);
        if (!pairs)
            continue;
        // The earlier file keeps a key, so "Localizable.strings" overrides the rest.
        for (auto entry = pairs->constBegin(); entry != pairs->constEnd(); ++entry)
            if (!table.contains(entry.key()))
                table.insert(entry.key(), entry.value());
    }
    // The summaries write " · " between their parts ("Items: 23 · 32.2 MB"). A language that sets
    // them apart otherwise names its separator once, and it stands in every text of the table:
    // in Arabic the middle dot reads as the digit zero, and count and size as one number.
    const QString separator = table.value(QStringLiteral("common.summarySeparator"));
    // The spaces belong to the match, so a dot set tight between two letters is left alone. The
    // separator was copied out of the table, so rewriting the entries below cannot change it
    // midway.
    const QString middleDot = QStringLiteral(" \u00B7 ");
    if (!separator.isEmpty() && separator != middleDot)
        for (QString& text : table)
            text.replace(middleDot, separator);
    return table;
}

LocalizationTables buildLocalizationTables(const std::filesystem::path& resourcesFolder)
{
    // Loads every language up front, unlike LazyLocalizationTables. A language without a folder
    // gets an empty table.
    LocalizationTables tables;
    for (Lang lang : allLangs())
        tables.setTable(lang, loadLocalizationTable(resourcesFolder / (rawValue(lang).toStdString() + ".lproj")));
    return tables;
}

LazyLocalizationTables::LazyLocalizationTables(std::filesystem::path resourcesFolder)
    : m_folder(std::move(resourcesFolder))
{
}

const LocalizationTable& LazyLocalizationTables::table(Lang lang) const
{
    const auto index = static_cast<std::size_t>(lang);
    // Each language has its own once flag, so loading one does not hold up readers of another,
    // while threads wanting the same one wait for it. The table is not written again afterwards,
    // so the returned reference can be read without a lock.
    std::call_once(m_once[index], [&] {
        m_tables[index] = loadLocalizationTable(m_folder / (rawValue(lang).toStdString() + ".lproj"));
        // Set after the table is filled; paired with the acquire load in isLoaded, a true answer
        // means the table is complete.
        m_loaded[index].store(true, std::memory_order_release);
    });
    return m_tables[index];
}

QString LazyLocalizationTables::lookup(Lang lang, const QString& key) const
{
    const LocalizationTable& current = table(lang);
    if (const auto it = current.constFind(key); it != current.constEnd())
        return it.value();
    // English is loaded only once a key is missing from another language. For English itself a
    // second search would find nothing new.
    if (lang != Lang::en) {
        const LocalizationTable& english = table(Lang::en);
        if (const auto it = english.constFind(key); it != english.constEnd())
            return it.value();
    }
    return key;
}

bool LazyLocalizationTables::isLoaded(Lang lang) const
{
    return m_loaded[static_cast<std::size_t>(lang)].load(std::memory_order_acquire);
}

namespace {

std::atomic<const LazyLocalizationTables*> g_tables{nullptr};
std::once_flag g_createOnce;

// Tables replaced by a rebuild stay alive: a reader may still hold a reference to one.
std::mutex g_retiredLock;
// Holds every published set, the current one included, and nothing removes an entry, so each
// rebuild keeps one more set in memory until the program ends.
std::vector<std::unique_ptr<const LazyLocalizationTables>>& retiredTables()
{
    static std::vector<std::unique_ptr<const LazyLocalizationTables>> retired;
    return retired;
}

void publishTables()
{
    // The new set starts empty and reads each language on its first lookup, so publishing reads no
    // string files.
    auto tables = std::make_unique<const LazyLocalizationTables>(platform::resourcesFolder());
    const LazyLocalizationTables* raw = tables.get();
    std::lock_guard guard(g_retiredLock);
    // Ownership is stored before the pointer is published. The other way round, a push_back that
    // throws would free a set readers could already be using.
    retiredTables().push_back(std::move(tables));
    g_tables.store(raw, std::memory_order_release);
}

} // namespace

const LazyLocalizationTables& localizationTables()
{
    std::call_once(g_createOnce, publishTables);
    // call_once returns only after the first publish has finished, so the pointer is not null
    // here.
    return *g_tables.load(std::memory_order_acquire);
}

void rebuildLocalizationTables()
{
    // Uses up the once flag first; otherwise the first lookup after this rebuild would publish yet
    // another set over it.
    localizationTables();
    publishTables();
}

// ---- formatting ----

namespace {

// The length matters only to the unsigned, hex and octal conversions: l, ll and other keep 64
// bits, while none, h and hh all cut to 32.
enum class Length { none, hh, h, l, ll, other };

// Bounds for widths and precisions written in a format: a stray "%999999999d" must not
// allocate gigabytes.
constexpr int kMaxWidth = 1024;
constexpr int kMaxPrecision = 64;

// One parsed specifier: "%-8.2lf" gives leftAlign, width 8, precision 2, length l and conversion
// f.
struct Spec {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plus = false;
    bool space = false;
    bool group = false;
    int width = 0;
    // -1 means no precision was written; a lone "." gives 0, because readNumber then finds no
    // digits.
    int precision = -1;
    Length length = Length::none;
    char16_t conversion = 0;
};

// ASCII digits only: QChar::isDigit also accepts other scripts' digits, for which the subtraction
// in readNumber would give wrong values.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads a run of digits, saturating at `cap`.
int readNumber(const QString& format, qsizetype& i, int cap)
{
    int value = 0;
    while (i < format.size() && isDigit(format[i])) {
        // Clamping at each step rules out overflow: with a cap of 1024, "5000" goes 5, 50, 500,
        // 1024. Digits past the cap are still consumed, so parsing resumes after the whole number.
        value = std::min(cap, value * 10 + (format[i].unicode() - '0'));
        ++i;
    }
    return value;
}

// Gives nothing for a text, a NaN, an infinity or a double beyond the limits below; 2.9 gives 2
// and -2.9 gives -2.
std::optional<qint64> integerOf(const FormatArg& arg)
{
    if (const auto* n = std::get_if<qint64>(&arg.value()))
        return *n;
    if (const auto* d = std::get_if<double>(&arg.value())) {
        // Truncated like a C cast, but only where that is defined.
        if (std::isfinite(*d) && *d >= -9.2e18 && *d <= 9.2e18)
            return static_cast<qint64>(*d);
    }
    return std::nullopt;
}

std::optional<double> doubleOf(const FormatArg& arg)
{
    if (const auto* d = std::get_if<double>(&arg.value()))
        return *d;
    if (const auto* n = std::get_if<qint64>(&arg.value()))
        return static_cast<double>(*n);
    return std::nullopt;
}

QString textOf(const FormatArg& arg, const QLocale& locale)
{
    if (const auto* s = std::get_if<QString>(&arg.value()))
        return *s;
    if (const auto* n = std::get_if<qint64>(&arg.value()))
        return locale.toString(*n);
    // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1".
    return locale.toString(std::get<double>(arg.value()), 'g', QLocale::FloatingPointShortest);
}

QString withSign(QString digits, bool negative, const Spec& spec, const QLocale& locale)
{
    if (negative)
        return digits;   // the locale's own minus is already there
    // Plus wins over space when both flags are written, as in C.
    if (spec.plus)
        return locale.positiveSign() + digits;
    if (spec.space)
        return QLatin1Char(' ') + digits;
    return digits;
}

QString formatOne(const Spec& spec, const FormatArg& arg, const QLocale& baseLocale, bool& numeric)
{
    QLocale locale = baseLocale;
    // Grouping is off unless the quote flag asks for it: in English 1234567 gives "1234567" with
    // "%d" and "1,234,567" with "%'d".
    locale.setNumberOptions(spec.group ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    numeric = true;
    const bool wide = spec.length == Length::l || spec.length == Length::ll || spec.length == Length::other;

    // A text given to a number or character specifier is shown as it is. The dereference of
    // doubleOf in the "%d" case relies on this return, since a text has no number to give.
    if (std::holds_alternative<QString>(arg.value()) &&
        spec.conversion != u'@' && spec.conversion != u's' && spec.conversion != u'S') {
        numeric = false;
        return std::get<QString>(arg.value());
    }

    switch (spec.conversion) {
    case u'@':
    case u's':
    case u'S': {
        numeric = false;
        QString text = textOf(arg, locale);
        // Precision cuts "%s" but not "%@": "%.3s" turns "kilobyte" into "kil". It counts UTF-16
        // units.
        if (spec.conversion != u'@' && spec.precision >= 0)
            text.truncate(spec.precision);
        return text;
    }
    case u'd':
    case u'i':
    case u'D': {
        if (const auto n = integerOf(arg))
            return withSign(locale.toString(*n), *n < 0, spec, locale);
        // Reached by doubles that integerOf refuses, such as 1e19 or an infinity; they are written
        // as doubles without a fraction, since casting them would be undefined.
        const double d = *doubleOf(arg);
        return withSign(locale.toString(d, 'f', 0), d < 0, spec, locale);
    }
    case u'u':
    case u'U': {
        const qint64 n = integerOf(arg).value_or(0);
        // Without a wide length only the low 32 bits count, like C's unsigned int: -1 gives
        // 4294967295 with "%u" and 18446744073709551615 with "%lu".
        const quint64 value = wide ? static_cast<quint64>(n) : static_cast<quint32>(n);
        return locale.toString(value);
    }
    case u'x':
    case u'X':
    case u'o':
    case u'O': {
        const qint64 n = integerOf(arg).value_or(0);
        const quint64 value = wide ? static_cast<quint64>(n) : static_cast<quint32>(n);
        const int base = (spec.conversion == u'o' || spec.conversion == u'O') ? 8 : 16;
        // QString::number ignores the locale, so these digits are ASCII in every language; the
        // sign and grouping flags have no effect on them.
        QString digits = QString::number(value, base);
        return spec.conversion == u'X' ? digits.toUpper() : digits;
    }
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G': {
        const double d = doubleOf(arg).value_or(0.0);
        // C's defaults: six when no precision is written, and "%g" treats 0 as 1.
        int precision = spec.precision < 0 ? 6 : spec.precision;
        if ((spec.conversion == u'g' || spec.conversion == u'G') && precision == 0)
            precision = 1;
        const char form = spec.conversion == u'F' ? 'f' : static_cast<char>(spec.conversion);
        // signbit also sees -0.0 as negative, which d < 0 would miss, so it gets no added plus or
        // space. A NaN counts as not negative whatever its sign bit.
        return withSign(locale.toString(d, form, precision), std::signbit(d) && !std::isnan(d), spec, locale);
    }
    case u'c':
    case u'C': {
        numeric = false;
        const qint64 n = integerOf(arg).value_or(0);
        // Zero, negatives, values past the last code point and lone surrogates give an empty text,
        // which pad still fills to the width.
        if (n <= 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
            return {};
        // Goes through UTF-32 because a code point above U+FFFF needs two UTF-16 units.
        const char32_t code = static_cast<char32_t>(n);
        return QString::fromUcs4(&code, 1);
    }
    default:
        numeric = false;
        return {};
    }
}

// Keep these letters in step with the switch in formatOne: one listed only here would use up a
// number and print nothing for it, and one handled only there would never be reached.
bool isConversion(char16_t c)
{
    switch (c) {
    case u'@': case u's': case u'S': case u'd': case u'i': case u'D': case u'u': case u'U':
    case u'x': case u'X': case u'o': case u'O': case u'f': case u'F': case u'e': case u'E':
    case u'g': case u'G': case u'c': case u'C':
        return true;
    default:
        return false;
    }
}

QString pad(QString piece, const Spec& spec, bool numeric, const QLocale& locale)
{
    // Width is a minimum, counted in UTF-16 units; a longer piece is never cut.
    const qsizetype missing = spec.width - piece.size();
    if (missing <= 0)
        return piece;
    if (spec.leftAlign)
        return piece + QString(missing, QLatin1Char(' '));
    // "%05d" with -42 is two short and gives "-0042". Left alignment was tested first, so it
    // overrides zero padding as in C.
    if (spec.zeroPad && numeric) {
        // Zeros go between the sign and the digits.
        qsizetype signLength = 0;
        for (const QString& sign : {locale.negativeSign(), locale.positiveSign(), QStringLiteral(" ")})
            if (!sign.isEmpty() && piece.startsWith(sign)) {
                // A sign can be longer than one character, as Arabic's minus with its leading
                // mark, so its own length sets where the zeros go.
                signLength = sign.size();
                break;
            }
        const QString zero = locale.zeroDigit();
        QString zeros;
        for (qsizetype k = 0; k < missing; ++k)
            zeros += zero;
        return piece.insert(signLength, zeros);
    }
    return QString(missing, QLatin1Char(' ')) + piece;
}

} // namespace

QString formatLocalized(const QString& format, const QLocale& locale, std::span<const FormatArg> args)
{
    constexpr char16_t kFirstStrongIsolate = 0x2068;
    constexpr char16_t kPopIsolate = 0x2069;
    // Elsewhere the output gets no isolate characters, so it holds just the format's text and the
    // pieces.
    const bool isolatesTexts = locale.textDirection() == Qt::RightToLeft;
    QString out;
    out.reserve(format.size() + 16);
    std::size_t nextArg = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        // Remembers the percent sign, so an unknown specifier can be copied out whole.
        const qsizetype start = i++;
        if (i < n && format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }

        std::optional<std::size_t> position;
        {
            // Reads ahead with its own index, because digits are a position only when "$" follows.
            // "%2$@" takes the second argument, index 1; in "%10d" i stays put and the digits are
            // read again as a width.
            qsizetype j = i;
            const int value = readNumber(format, j, 100000);
            if (j > i && j < n && format[j] == QLatin1Char('$') && value >= 1) {
                position = static_cast<std::size_t>(value - 1);
                i = j + 1;
            }
        }

        Spec spec;
        // Flags may come in any order and repeat; "#" is accepted without effect.
        for (bool flags = true; flags && i < n; ) {
            switch (format[i].unicode()) {
            case '-': spec.leftAlign = true; ++i; break;
            case '0': spec.zeroPad = true; ++i; break;
            case '+': spec.plus = true; ++i; break;
            case ' ': spec.space = true; ++i; break;
            case '\'': spec.group = true; ++i; break;
            case '#': ++i; break;
            default: flags = false;
            }
        }
        spec.width = readNumber(format, i, kMaxWidth);
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            spec.precision = readNumber(format, i, kMaxPrecision);
        }
        if (i < n) {
            switch (format[i].unicode()) {
            case 'h':
                ++i;
                spec.length = Length::h;
                if (i < n && format[i] == QLatin1Char('h')) {
                    ++i;
                    spec.length = Length::hh;
                }
                break;
            case 'l':
                ++i;
                spec.length = Length::l;
                if (i < n && format[i] == QLatin1Char('l')) {
                    ++i;
                    spec.length = Length::ll;
                }
                break;
            case 'q': case 'z': case 't': case 'j': case 'L':
                ++i;
                spec.length = Length::other;
                break;
            default:
                break;
            }
        }
        // A format that ends inside a specifier lands here too: the lone sign closing "50%" is
        // copied as it stands. No argument is used up, so later specifiers keep theirs.
        if (i >= n || !isConversion(format[i].unicode())) {
            // Not a specifier we know: keep what was written, so the mistake shows.
            const qsizetype end = std::min(n, i + 1);
            out += QStringView(format).mid(start, end - start);
            i = end;
            continue;
        }
        spec.conversion = format[i].unicode();
        ++i;

        // A written position does not advance the counter: "%2$@ %@" prints the second argument
        // and then the first.
        const std::size_t index = position ? *position : nextArg++;
        if (index >= args.size())
            continue;   // a missing argument prints nothing
        bool numeric = false;
        const QString formatted = formatOne(spec, args[index], locale, numeric);   // sets `numeric`
        // Padding comes before the isolates are added, so those invisible characters do not count
        // towards the width.
        const QString piece = pad(formatted, spec, numeric, locale);
        // A text filled into a right-to-left sentence (a path, a name, a size with its unit) is
        // set apart as a run of its own, so "~/.cache" cannot come out as "cache./~" and a
        // figure keeps its unit beside it. It takes its direction from its own first letter.
        if (isolatesTexts && std::holds_alternative<QString>(args[index].value()) && !piece.isEmpty())
            out += QChar(kFirstStrongIsolate) + piece + QChar(kPopIsolate);
        else
            out += piece;
    }
    return out;
}
