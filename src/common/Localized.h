#pragma once

#include "common/Lang.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QString>

#include <array>
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <span>
#include <variant>

// One argument of a localized format: a text or a number, kept as the caller passed it so the
// format's specifier (%@, %lld, %f …) decides how it prints.
class FormatArg {
public:
    FormatArg(const QString& text) : m_value(text) {}
    FormatArg(const char* text) : m_value(QString::fromUtf8(text)) {}
    FormatArg(int number) : m_value(static_cast<qint64>(number)) {}
    FormatArg(long number) : m_value(static_cast<qint64>(number)) {}
    FormatArg(long long number) : m_value(static_cast<qint64>(number)) {}
    FormatArg(unsigned number) : m_value(static_cast<qint64>(number)) {}
    FormatArg(unsigned long number) : m_value(static_cast<qint64>(number)) {}
    FormatArg(unsigned long long number) : m_value(static_cast<qint64>(number)) {}
    FormatArg(double number) : m_value(number) {}

    const std::variant<QString, qint64, double>& value() const { return m_value; }

private:
    std::variant<QString, qint64, double> m_value;
};

// The text of `key` in the current language, else in English, else the key itself.
// Safe on any thread.
QString localized(const QString& key);

// Looks `key` up as `localized` does and fills the arguments into it, with numbers in the
// current language's locale. Specifiers: %@ %d %i %ld %lld %u %lu %llu %f (with precision) %%,
// and positional forms such as %2$@. A missing argument prints nothing.
QString localizedFormat(const QString& key, std::initializer_list<FormatArg> args);

// Orders texts as the current language sorts them, letter case ignored. Safe on any thread;
// each caller gets its own collator.
QCollator localizedCollator();

// The printf-style filling behind `localizedFormat`, for a given format and locale. Numbers
// use the locale's digits and decimal sign and no grouping unless the ' flag asks for it.
// Also understood: %i %x %X %o %c %s %e %g, flags - + space 0 ', a width and the length
// modifiers h hh l ll q z t j L. A text given to a numeric specifier prints as the text;
// an unknown specifier is copied as written. Never fails.
QString formatLocalized(const QString& format, const QLocale& locale, std::span<const FormatArg> args);

// ---- the string tables ----

using LocalizationTable = QHash<QString, QString>;

// One table per language; a language without a folder has an empty table.
class LocalizationTables {
public:
    const LocalizationTable& table(Lang lang) const { return m_tables[static_cast<std::size_t>(lang)]; }
    void setTable(Lang lang, LocalizationTable table) { m_tables[static_cast<std::size_t>(lang)] = std::move(table); }

    // The text in `lang`, else the English text, else the key unchanged.
    QString lookup(Lang lang, const QString& key) const;

private:
    std::array<LocalizationTable, 10> m_tables;
};

// Order of the table files of one folder: by name in code-point order, except that
// "Localizable.strings" sorts as the empty name and so always comes first.
bool stringsFileOrder(const std::filesystem::path& a, const std::filesystem::path& b);

// The merged table of one "<code>.lproj" folder: every "*.strings" file but
// "InfoPlist.strings", in `stringsFileOrder`, the first file defining a key winning. Files
// that cannot be read or are no dictionary of texts are skipped; a missing folder gives an
// empty table. Where the table's "common.summarySeparator" is not " · ", it replaces every
// " · " of the table's texts.
LocalizationTable loadLocalizationTable(const std::filesystem::path& lprojFolder);

// All ten tables from "<resourcesFolder>/<code>.lproj".
LocalizationTables buildLocalizationTables(const std::filesystem::path& resourcesFolder);

// Tables read from "<resourcesFolder>/<code>.lproj" one language at a time, the first time that
// language is asked for: a run reads the language it shows (and English where that lacks a key),
// not all ten. Every thread asking for a language at that moment waits for its one read; a table
// once read never changes.
class LazyLocalizationTables {
public:
    explicit LazyLocalizationTables(std::filesystem::path resourcesFolder);

    const LocalizationTable& table(Lang lang) const;
    // As LocalizationTables::lookup; English is read only when `lang` lacks the key.
    QString lookup(Lang lang, const QString& key) const;
    // Whether the table of `lang` has been read yet.
    bool isLoaded(Lang lang) const;

private:
    std::filesystem::path m_folder;
    mutable std::array<std::once_flag, 10> m_once;
    mutable std::array<std::atomic<bool>, 10> m_loaded{};
    mutable std::array<LocalizationTable, 10> m_tables;
};

// The process-wide tables, over platform::resourcesFolder() as it was at first use.
const LazyLocalizationTables& localizationTables();

// For tests: starts the process-wide tables afresh over the current resources folder, so each
// language is read again when next asked for. Tables handed out before stay valid.
void rebuildLocalizationTables();
