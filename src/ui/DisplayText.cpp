#include "ui/DisplayText.h"

#include "platform/HomeFolder.h"

#include <QWidget>

#include <vector>

namespace {

// Embeddings, overrides and isolates: they reorder everything up to their end.
bool isDirectionControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool opensIsolate(char16_t c)
{
    return c >= 0x2066 && c <= 0x2068;
}

constexpr char16_t kPopIsolate = 0x2069;

// The positions of isolates that are closed again: a path or a figure set apart inside a
// translated sentence. A closed isolate cannot reorder anything outside it, so those stay.
std::vector<bool> closedIsolates(const QString& text)
{
    std::vector<bool> closed(std::size_t(text.size()), false);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (opensIsolate(u)) {
            open.push_back(i);
        } else if (u == kPopIsolate && !open.empty()) {
            closed[std::size_t(open.back())] = true;
            closed[std::size_t(i)] = true;
            open.pop_back();
        } else if (u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029) {
            open.clear();   // a paragraph's end closes every isolate: a later one pairs with nothing
        }
    }
    return closed;
}

// The Arabic letter mark and the left-to-right and right-to-left marks: invisible letters that
// the locale's own number formats carry (an Arabic percentage ends in one).
bool isDirectionMark(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F;
}

} // namespace

QString safeDisplayText(const QString& text, qsizetype maxLength)
{
    QString shown = text;
    if (maxLength > 1 && shown.size() > maxLength) {
        const qsizetype head = maxLength / 2;
        const qsizetype tail = maxLength - head - 1;
        // Never cut between the two halves of a surrogate pair.
        qsizetype headEnd = head;
        if (shown.at(headEnd - 1).isHighSurrogate())
            --headEnd;
        qsizetype tailStart = shown.size() - tail;
        if (shown.at(tailStart).isLowSurrogate())
            ++tailStart;
        shown = shown.left(headEnd) + QChar(0x2026) + shown.mid(tailStart);
    }
    // A mark only steers the characters beside it; dropped, it steers nothing, and a figure
    // formatted for Arabic shows no stray sign.
    shown.removeIf([](QChar c) { return isDirectionMark(c.unicode()); });
    const std::vector<bool> keep = closedIsolates(shown);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QChar& c = shown[i];
        const char16_t u = c.unicode();
        if (keep[std::size_t(i)])
            continue;
        if (u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029)
            c = QChar(char16_t(0x21B5));   // ↵
        else if (u == '\t')
            c = QLatin1Char(' ');
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || isDirectionControl(u))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

QString safeDisplayPath(const std::filesystem::path& path, qsizetype maxLength)
{
    return safeDisplayText(QString::fromUtf8(path.native()), maxLength);
}

QString plainToolTip(const QString& text)
{
    QString escaped = safeDisplayText(text, 4096).toHtmlEscaped();
    // A break opportunity after each separator, so a long path wraps inside the tooltip.
    escaped.replace(QLatin1Char('/'), QStringLiteral("/&#8203;"));
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget& widget, const QStringList& lines)
{
    QString tip;
    QStringList spoken;
    for (const QString& line : lines) {
        tip += plainToolTip(line);
        spoken << safeDisplayText(line, 4096);
    }
    widget.setToolTip(tip);
    widget.setAccessibleDescription(spoken.join(QLatin1Char('\n')));
}

QString abbreviatedPath(const std::filesystem::path& path, const std::filesystem::path& home)
{
    // Compared as bytes: names that are not UTF-8 must not match by their replacement marks.
    const std::string& shown = path.native();
    const auto decoded = [](const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); };
    if (home.empty() || !home.is_absolute())
        return decoded(shown);
    const std::string prefix = platform::standardized(home).native();
    if (prefix == "/")
        return decoded(shown);
    if (shown == prefix)
        return QStringLiteral("~");
    if (shown.size() > prefix.size() && shown.compare(0, prefix.size(), prefix) == 0 && shown[prefix.size()] == '/')
        return QLatin1Char('~') + decoded(shown.substr(prefix.size()));
    return decoded(shown);
}
