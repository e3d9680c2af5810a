// The theme itself: colour tokens, gradients, fonts and the symbol table.
#include "gallery/GalleryPage.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace themepages {
namespace {

// Four bands lie at fixed heights: colour tokens from y 0, gradient pairs at 150, wide gradients
// at 210 and group tints at 262. Eleven tokens take two rows, whose captions end at 134; a third
// row would start at 140 and run into the pairs, so a thirteenth token means moving the lower
// bands.
class Swatches : public QWidget {
public:
    // Six columns end at 5 * 92 + 84 = 544 and the last band at 262 + 30 = 292, so both fit.
    Swatches() { setMinimumSize(560, 300); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Read on every paint, so a repaint follows the scheme then in force.
        const ColorScheme scheme = schemeOf(*this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const std::pair<const char*, const ThemeColor*> tokens[] = {
            {"background", &Theme::background()}, {"surface", &Theme::surface()},
            {"sidebar", &Theme::sidebarBackground()}, {"stroke", &Theme::stroke()},
            {"accent", &Theme::accent()}, {"success", &Theme::success()},
            {"warning", &Theme::warning()}, {"danger", &Theme::danger()},
            {"textPrimary", &Theme::textPrimary()}, {"textSecondary", &Theme::textSecondary()},
            {"info", &Theme::info()},
        };
        p.setFont(Theme::fontCaption());
        int i = 0;
        for (const auto& [name, color] : tokens) {
            // Token 7 lands in column 1, row 1, that is at x 92, y 70.
            const QRectF cell((i % 6) * 92, (i / 6) * 70, 84, 40);
            p.setPen(Theme::stroke().resolve(scheme));
            p.setBrush(color->resolve(scheme));
            p.drawRoundedRect(cell, 8, 8);
            p.setPen(Theme::textSecondary().resolve(scheme));
            // The caption box starts 4 px under the 40 px swatch and is cut to 20 px, ending 6 px
            // above the next row.
            p.drawText(cell.translated(0, 44).adjusted(0, 0, 0, -20), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(name));
            ++i;
        }
        const GradientPair* pairs[] = {&Theme::gradientRed(), &Theme::gradientGreen(), &Theme::gradientIndigo(),
                                       &Theme::gradientBlue(), &Theme::gradientOrange(), &Theme::gradientTeal()};
        i = 0;
        for (const GradientPair* pair : pairs) {
            const QRectF cell(i * 92, 150, 84, 40);
            // The gradient's end points are in the widget's coordinates, not relative to the
            // shape, so each cell needs its own.
            QLinearGradient g(cell.topLeft(), cell.bottomRight());
            g.setColorAt(0, (*pair)[0]);
            g.setColorAt(1, (*pair)[1]);
            // Stays in force for the two bands below, which set only the brush.
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(cell, 8, 8);
            ++i;
        }
        const ThemeGradient* gradients[] = {&Theme::heroGradient(), &Theme::brandGradient(), &Theme::reclaimGradient()};
        i = 0;
        for (const ThemeGradient* gradient : gradients) {
            const QRectF cell(i * 184, 210, 176, 40);
            p.setBrush(gradient->in(cell, layoutDirection()));
            p.drawRoundedRect(cell, 8, 8);
            ++i;
        }
        i = 0;
        for (CleanGroup group : allCleanGroups()) {
            // This band doesn't wrap: a seventh group would start at x 552 and pass the minimum
            // width.
            const QRectF cell(i * 92, 262, 84, 30);
            p.setBrush(Theme::tint(group).resolve(scheme));
            p.drawRoundedRect(cell, 8, 8);
            ++i;
        }
    }
};

QWidget* fonts()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QFont> fonts[] = {
        {"Display 28 heavy", Theme::fontDisplay()}, {"Title 22 semibold", Theme::fontTitle()},
        {"Headline 18 semibold", Theme::fontHeadline()}, {"Body 15", Theme::fontBody()},
        {"Body medium 15", Theme::fontBodyMedium()}, {"Callout 13", Theme::fontCallout()},
        {"Caption 11 medium", Theme::fontCaption()}, {"Caption bold 11", Theme::fontCaptionBold()},
    };
    for (const auto& [name, font] : fonts)
        layout->addWidget(new ThemedLabel(QStringLiteral("%1 · Fernsby 한국어 日本語 简体 العربية").arg(QLatin1String(name)),
                                          font, Theme::textPrimary()));
    return box;
}

// Draws each symbol of the table beside its name, six to a row, and closes with one cell in the
// danger colour for the name "(unknown)".
class SymbolSheet : public QWidget {
public:
    // The 1 counts the closing "(unknown)" cell and the 5 rounds up to whole rows: 12 symbols give
    // 18 / 6 = 3 rows, 132 px.
    SymbolSheet() { setMinimumSize(760, ((int(Symbols::table().size()) + 1 + 5) / 6) * 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = schemeOf(*this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int i = 0;
        // Advances the shared index itself, so the order of the calls is the order of the cells.
        const auto cell = [&](const QString& name, bool unknown) {
            const QRectF box((i % 6) * 126, (i / 6) * 44, 122, 40);
            Symbols::draw(p, QRectF(box.left(), box.top(), 28, 28), name,
                          (unknown ? Theme::danger() : Theme::accent()).resolve(scheme), 22, layoutDirection());
            p.setPen(Theme::textSecondary().resolve(scheme));
            p.setFont(Theme::font(9));
            // Breaks inside words too, since a long symbol name without spaces would otherwise
            // overrun its 92 px.
            p.drawText(QRectF(box.left() + 30, box.top(), 92, 28), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWrapAnywhere, name);
            ++i;
        };
        for (const Symbols::Entry& entry : Symbols::table())
            cell(QString::fromUtf16(entry.name), false);
        cell(QStringLiteral("(unknown)"), true);
    }
};

// Registration is a side effect of initialising this constant, before the pages are asked for;
// each factory call builds a new widget.
const bool registered = registerGalleryPages({
    {QStringLiteral("theme-colors"), [] { return new Swatches; }},
    {QStringLiteral("theme-fonts"), fonts},
    {QStringLiteral("theme-symbols"), [] { return new SymbolSheet; }},
});

} // namespace
} // namespace themepages
