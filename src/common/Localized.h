#pragma once

#include <QString>

#include <initializer_list>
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
