#pragma once

#include "models/SafetyLevel.h"
#include "ui/Card.h"
#include "ui/CategoryCardFrame.h"
#include "ui/ThemeColor.h"

#include <functional>

class FitLabel;
class IconTile;
class QPushButton;
class RiskBadge;
class Spinner;
class ThemedLabel;

// One storage category: its risk badge, its size and item count (or a spinner while it is
// scanned, or "Not measured" when no scan has measured it), a review button at the end of the
// size row and, last, where it lives on disk with the middle elided. The screen hands in new
// fields whenever its results change.
class StorageCategoryCard : public Card {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        ThemeColor tint;
        QString title;
        QString description;
        QString locationDescription;
        qint64 sizeBytes = 0;
        SafetyLevel level = SafetyLevel::caution;
        int itemCount = 0;
        bool isScanning = false;
        // False for a folder no scan has measured (never scanned, or the scan was stopped
        // first): the card says so instead of showing a size of zero.
        bool isMeasured = true;
        std::function<void()> onReview;
    };

    explicit StorageCategoryCard(Fields fields, QWidget* parent = nullptr);
    void setFields(Fields fields);

    QPushButton* reviewButton() const { return m_review; }
    RiskBadge* badge() const { return m_badge; }
    // The figure, or "Not measured".
    QString sizeText() const;
    bool showsNotMeasured() const;
    // Empty while nothing is counted, the card is scanning or nothing was measured.
    QString itemCountText() const;
    bool showsSpinner() const;

private:
    void refresh();

    Fields m_fields;
    CategoryCardFrame m_frame;
    RiskBadge* m_badge = nullptr;
    ThemedLabel* m_count = nullptr;
    ThemedLabel* m_notMeasured = nullptr;
    QPushButton* m_review = nullptr;
    FitLabel* m_location = nullptr;
};
