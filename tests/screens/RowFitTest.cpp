#include "screens/applications/ApplicationsList.h"
#include "screens/smartscan/SmartGroupCard.h"
#include "ui/LanguageFonts.h"
#include "ui/ProcessTable.h"
#include "ui/SegmentedControl.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace rowfittest {
namespace {

// One drawn line of a row: where the row puts it and the font it is drawn in.
struct Line {
    QRectF rect;
    QFont font;
};

struct RowLayout {
    QRectF row;
    std::vector<Line> lines;
};

struct RowCase {
    const char* name;
    std::function<RowLayout()> layout;   // in the fonts of the moment
};

const RowCase kRows[] = {
    {"SmartScanEntry",
     [] {
         SmartEntry entry;
         entry.name = QStringLiteral("Thumbnails");
         entry.detail = QStringLiteral("~/.cache/thumbnails");
         const QRectF row(0, 0, 640, SmartEntryRow::rowHeight());
         const SmartEntryRow::Geometry g = SmartEntryRow::geometry(row, entry, Qt::LeftToRight);
         return RowLayout{row, {{g.name, Theme::fontBody()}, {g.detail, Theme::fontCaption()}}};
     }},
    {"Application",
     [] {
         const QRectF row(0, 0, 820, AppRowDelegate::rowHeight());
         const AppRowDelegate::Geometry g = AppRowDelegate::geometry(row, AppRowDelegate::buttonWidth(), Qt::LeftToRight);
         return RowLayout{row,
                          {{g.name, Theme::fontHeadline()},
                           {g.version, Theme::fontCallout()},
                           {g.size, Theme::fontBody()},
                           {g.date, Theme::fontCaption()}}};
     }},
    {"Process",
     [] {
         ProcessTable table(240);
         const QRectF row(0, 0, 600, table.verticalHeader()->defaultSectionSize());
         // The name over its detail, one pixel apart, centred on the row.
         const qreal name = QFontMetricsF(Theme::font(13)).height();
         const qreal detail = QFontMetricsF(Theme::fontCaption()).height();
         const qreal top = row.center().y() - (name + 1 + detail) / 2;
         return RowLayout{row,
                          {{QRectF(0, top, 200, name), Theme::font(13)},
                           {QRectF(0, top + name + 1, 200, detail), Theme::fontCaption()}}};
     }},
    {"SegmentedControl",
     [] {
         SegmentedControl control({QStringLiteral("One"), QStringLiteral("Two")});
         const QRectF row(QPointF(0, 0), QSizeF(control.sizeHint()));
         const qreal line = QFontMetricsF(control.font()).height();
         return RowLayout{row, {{QRectF(0, row.center().y() - line / 2, row.width(), line), control.font()}}};
     }},
};

class RowFit : public ::testing::TestWithParam<RowCase> {
protected:
    void TearDown() override { LanguageFonts::apply(Lang::en); }
};

// Every line lies inside its row and is as tall as its font in each language's face, so no line
// runs across the divider into the next row.
TEST_P(RowFit, EachLineStaysInsideItsRowInEveryLanguagesFace)
{
    const RowCase& c = GetParam();
    for (Lang lang : allLangs()) {
        LanguageFonts::apply(lang);
        const RowLayout layout = c.layout();
        const std::string where = std::string(c.name) + " in " + rawValue(lang).toStdString();
        ASSERT_FALSE(layout.lines.empty()) << where;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const Line& line = layout.lines[i];
            EXPECT_GE(line.rect.top(), layout.row.top()) << where << ", line " << i;
            EXPECT_LE(line.rect.bottom(), layout.row.bottom()) << where << ", line " << i;
            EXPECT_GE(line.rect.height() + 0.01, QFontMetricsF(line.font).height()) << where << ", line " << i;
            if (i > 0 && line.rect.left() == layout.lines[i - 1].rect.left()) {
                EXPECT_GE(line.rect.top() + 0.01, layout.lines[i - 1].rect.bottom()) << where << ": lines overlap";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RowFit, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace rowfittest
