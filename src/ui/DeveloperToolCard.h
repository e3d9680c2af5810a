#pragma once

#include "models/SafetyLevel.h"
#include "ui/Card.h"
#include "ui/CategoryCardFrame.h"
#include "ui/ThemeColor.h"

#include <QDateTime>

#include <functional>
#include <optional>

class FitLabel;
class IconTile;
class QPushButton;
class Spinner;
class SymbolView;
class ThemedLabel;

// One developer-tool cache: its size (or a spinner while it is measured, or "Not measured" when
// no finished scan has measured it), a footnote on how safe it is to clean with the time it
// last changed, and a review button, or, for a location shown for information only, a note in
// its place. The screen hands in new fields whenever its
// results change.
class DeveloperToolCard : public Card {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QString title;
        QString subtitle;
        qint64 sizeBytes = 0;
        std::optional<QDateTime> lastModified;
        SafetyLevel level = SafetyLevel::safe;
        bool isScanning = false;
        // A clean of the screen's is under way: Review waits for it, as for a scan.
        bool isCleaning = false;
        bool displayOnly = false;
        std::function<void()> onReview;   // none: no review button
        // False for a location no scan has measured (never scanned, or the scan was stopped
        // first): the card says so instead of showing a size of zero. Ignored while scanning.
        bool isMeasured = true;
    };

    // The footnote's symbol, text key and colour; first match of display-only, not safe, safe.
    struct Footnote {
        QString symbol;
        QString key;
        ThemeColor color;
    };
    static Footnote footnote(bool displayOnly, SafetyLevel level);
    // Review is offered unless the card is display-only or has no action, and enabled only
    // with something measured.
    static bool reviewShown(bool displayOnly, bool hasAction) { return !displayOnly && hasAction; }
    // (A negative size shows as zero, so it counts as nothing to review.)
    static bool reviewEnabled(bool isScanning, qint64 sizeBytes) { return !isScanning && sizeBytes > 0; }
    // The big size figure of both location cards.
    static QFont sizeFont();

    explicit DeveloperToolCard(Fields fields, QWidget* parent = nullptr);
    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }

    QPushButton* reviewButton() const { return m_review; }
    // The figure, or "Not measured".
    QString sizeText() const;
    QString footnoteText() const;
    // Empty without a date.
    QString dateText() const;
    bool showsSpinner() const;
    bool showsNote() const;
    bool showsNotMeasured() const;

private:
    void refresh();

    Fields m_fields;
    CategoryCardFrame m_frame;
    SymbolView* m_footSymbol = nullptr;
    ThemedLabel* m_footText = nullptr;
    ThemedLabel* m_date = nullptr;
    ThemedLabel* m_note = nullptr;
    ThemedLabel* m_notMeasured = nullptr;
    QPushButton* m_review = nullptr;
};
