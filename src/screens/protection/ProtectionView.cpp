/*
 * Builds the protection screen once and from then on refills it from its view model. The header
 * card's widgets live as long as the view and are updated by render(), while the list of checks is
 * thrown away and built anew by renderChecks(). A click or the first show calls refresh() on the
 * model; its two signals come back, and their handlers read report() and isLoading() again. A
 * finished check arrives as reportChanged while loading is still set, then as isLoadingChanged, so
 * the rows appear first and the buttons are enabled after them.
 */
#include "screens/protection/ProtectionView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/ToneColor.h"
#include "screens/common/ProgressColumn.h"
#include "screens/protection/ProtectionRules.h"
#include "screens/protection/ScoreDial.h"
#include "services/CommandRunner.h"
#include "ui/CapsuleBadge.h"
#include "ui/Card.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/LetterSpacing.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/StatusEyebrow.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSettingsColumn = 120;
// Where a row's texts begin: the left margin of 4, the tile of 36 and the spacing of 12 in
// checkRow() add up to 52. Change one of those and this has to follow, or the dividers no longer
// line up with the titles.
constexpr int kRowDividerInset = 52;

// One tone gives both the words and the capsule behind them; the fill is kept at 14 % so that the
// words stand out from it. The minimum width gives short labels the same chip size, which helps
// the chips of different rows form a column.
CapsuleStyle chipStyle(Tone tone)
{
    CapsuleStyle style;
    style.foreground = toneColor(tone);
    style.fill = toneColor(tone);
    style.fillOpacity = 0.14;
    style.font = Theme::fontCaption();
    style.horizontalPadding = 8;
    style.verticalPadding = 4;
    style.spacing = 5;
    style.dotDiameter = 6;
    style.minimumWidth = 70;
    return style;
}

} // namespace

// An empty function is the sign for "this machine": the constructor below tests it and then picks
// the model's own default collection.
ProtectionView::ProtectionView(QWidget* parent)
    : ProtectionView(ProtectionViewModel::Collect{}, parent)
{
}

// The model must exist before the body runs, because build() connects the recheck button to it.
// The first render comes last, when the widgets and the header button are in place, and draws the
// state without a report unless the model already holds one.
ProtectionView::ProtectionView(ProtectionViewModel::Collect collect, QWidget* parent)
    : QWidget(parent)
    , m_model(collect ? new ProtectionViewModel(std::move(collect), this) : new ProtectionViewModel(this))
    , m_openSettings([](const SettingsPage& page) { CommandRunner::startDetached(page.program, page.arguments); })
{
    build();
    m_refresh = new HeaderButton(HeaderFace::refresh(), this);
    connect(m_refresh, &HeaderButton::clicked, m_model, &ProtectionViewModel::refresh);
    connect(m_model, &ProtectionViewModel::reportChanged, this, [this] {
        render();
        renderChecks();
    });
    connect(m_model, &ProtectionViewModel::isLoadingChanged, this, [this] {
        render();
        // Only the form without a report depends on loading.
        if (!m_model->report())
            renderChecks();
    });
    render();
    renderChecks();
}

// Nothing is deleted by hand: the model is a child of this view and the widgets become children
// through their layouts, so QObject takes them down.
ProtectionView::~ProtectionView() = default;

// Creates the fixed part of the screen; texts that depend on the report stay empty until render().
// Widgets are made without a parent and receive one when their layout is attached to a widget, so
// a layout left out of the page would leave its widgets unowned. The checks get only an empty
// holder here, placed above the closing stretch, which renderChecks() fills.
void ProtectionView::build()
{
    QVBoxLayout* page = screenPage(this);

    // The header card: dial, verdict, caption, note and the recheck line.
    auto* header = new Card(20, true);
    auto* row = new QHBoxLayout(header);
    row->setSpacing(32);
    m_dial = new ScoreDial(168);
    m_dial->setObjectName(QStringLiteral("dial"));
    row->addWidget(m_dial, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    m_eyebrow = new StatusEyebrow(localized(QStringLiteral("protect.eyebrow")), Theme::textSecondary());
    column->addWidget(m_eyebrow);
    m_verdict = new ThemedLabel({}, Theme::fontHeadline(), Theme::textPrimary());
    m_verdict->setObjectName(QStringLiteral("verdict"));
    m_verdict->setWordWrap(true);
    column->addWidget(m_verdict);
    m_caption = new ThemedLabel({}, Theme::fontBody(), Theme::textSecondary());
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);

    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(new SymbolView(u"info.circle"_sym, Theme::textSecondary(), Symbols::glyphSizeForText(13)), 0,
                    Qt::AlignTop);
    auto* noteText = new ThemedLabel(localized(QStringLiteral("protect.note")), Theme::fontCallout(), Theme::textSecondary());
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);
    column->addLayout(note);

    column->addSpacing(4);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_recheck = new PrimaryGradientButton(localized(QStringLiteral("protect.recheck")), u"arrow.clockwise"_sym);
    m_recheck->setObjectName(QStringLiteral("recheck"));
    connect(m_recheck, &QAbstractButton::clicked, m_model, &ProtectionViewModel::refresh);
    actions->addWidget(m_recheck);
    m_lastChecked = new ThemedLabel({}, Theme::monospaceFont(11), Theme::textSecondary());
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    actions->addWidget(m_lastChecked, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    column->addLayout(actions);
    row->addLayout(column, 1);
    page->addWidget(header);

    m_checksHolder = new QVBoxLayout;
    m_checksHolder->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_checksHolder);
    page->addStretch(1);
}

// The button belongs to m_refresh, which is made in the constructor, so this may be called on any
// finished view.
QWidget* ProtectionView::headerActions()
{
    return m_refresh->button();
}

// Starts the first check. The flag is set before refresh(), which emits isLoadingChanged at once
// and so renders within this call. Hiding and showing the screen again finds the flag set and
// starts nothing.
void ProtectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A view model that already holds a report keeps it until the user asks again.
    if (!m_appeared) {
        m_appeared = true;
        if (!m_model->report())
            m_model->refresh();
    }
}

// Brings the header card in line with the model. It sets every changing property on each call, so
// it can run after either signal, in any order and as often as needed.
void ProtectionView::render()
{
    const std::optional<ProtectionReport>& report = m_model->report();
    const bool loading = m_model->isLoading();

    // Loading goes before the score: the dial rolls its figure only when it is not loading, so the
    // other way round the first score would replace the dash without the roll.
    m_dial->setLoading(ProtectionRules::dialLoading(report, loading));
    m_dial->setScore(ProtectionRules::dialScore(report));
    m_eyebrow->setColor(toneColor(ProtectionRules::verdictTone(report)));
    m_verdict->setText(ProtectionRules::verdictText(report));
    const std::optional<QString> caption = ProtectionRules::scoreCaption(report);
    m_caption->setText(caption.value_or(QString()));
    // Hidden as well as emptied, since an empty label that stays visible still takes its place and
    // spacing in the column.
    m_caption->setVisible(caption.has_value());

    m_recheck->setText(localized(loading ? QStringLiteral("protect.checking") : QStringLiteral("protect.recheck")));
    m_recheck->setEnabled(!loading);
    if (m_refresh)
        m_refresh->setEnabled(!loading);
    if (report) {
        const QString text = localizedFormat(QStringLiteral("protect.lastChecked"), {formatTime(report->checkedAt)});
        // Fixed-width faces carry no Arabic letters: joined scripts keep the interface face.
        m_lastChecked->setFont(usesJoiningScript(text) ? Theme::font(11) : Theme::monospaceFont(11));
        m_lastChecked->setText(text);
        m_lastChecked->show();
    } else {
        m_lastChecked->clear();
        m_lastChecked->hide();
    }
}

// Replaces the whole list below the header. Without a report it shows the progress column while
// loading and nothing otherwise; with one it builds the title and a card of rows.
void ProtectionView::renderChecks()
{
    if (m_checks) {
        // deleteLater() leaves the old list in the layout until the event loop runs. Hiding it
        // first keeps it from being shown, or taking up room, beside its replacement.
        m_checks->hide();
        m_checks->deleteLater();
        m_checks = nullptr;
    }
    const std::optional<ProtectionReport>& report = m_model->report();
    if (!report) {
        if (m_model->isLoading()) {
            m_checks = progressColumn(localized(QStringLiteral("protect.checking")));
            m_checksHolder->addWidget(m_checks);
            m_checks->show();   // at once, not when the layout gets round to it
        }
        return;
    }

    m_checks = new QWidget;
    m_checks->setObjectName(QStringLiteral("checks"));
    auto* column = new QVBoxLayout(m_checks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionTitle(localized(QStringLiteral("protect.checks.title"))));
    auto* card = new Card(12, false);
    auto* rows = new QVBoxLayout(card);
    rows->setSpacing(0);
    // The settings column is kept only when some check has a page, so the chips line up. It is
    // as wide as the button's words need where a language says more than "Open settings".
    const bool settingsColumn = std::any_of(report->checks.begin(), report->checks.end(),
                                            [](const ProtectionCheck& check) { return check.settingsPage.has_value(); });
    // The temporary button exists only to be measured. If its words need 150, each slot becomes
    // 150 wide; if they need 90, the slots stay at 120; without a settings page the width is 0 and
    // checkRow() makes no slot.
    const int columnWidth =
        settingsColumn
            ? std::max(kSettingsColumn, SoftCapsuleButton(localized(QStringLiteral("protect.openSettings"))).sizeHint().width())
            : 0;
    // Dividers go between rows only: three checks give two, a single check gives none, and a
    // report without checks leaves the card empty.
    for (std::size_t i = 0; i < report->checks.size(); ++i) {
        rows->addWidget(checkRow(report->checks[i], columnWidth));
        if (i + 1 < report->checks.size())
            rows->addWidget(new Divider(1.0, kRowDividerInset));
    }
    column->addWidget(card);
    m_checksHolder->addWidget(m_checks);
    m_checks->show();
}

// Builds one row from left to right: tile, title over detail, state chip and, when the width is
// above 0, the settings slot. The texts alone stretch, so the chip and the slot keep to the far
// end. The caller must put the row in a layout, which then owns it.
QWidget* ProtectionView::checkRow(const ProtectionCheck& check, int settingsColumn)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("checkRow"));
    row->setProperty("checkId", check.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    line->setSpacing(12);

    const ProtectionRules::TileLook look = ProtectionRules::tileLook(check.state);
    line->addWidget(new IconTile(ProtectionRules::checkIcon(check.id), toneColor(look.tint), 36,
                                 look.indigoGradient ? std::optional<GradientPair>(Theme::gradientIndigo()) : std::nullopt),
                    0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ThemedLabel(localized(check.titleKey), Theme::fontBodyMedium(), Theme::textPrimary());
    title->setObjectName(QStringLiteral("checkTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* detail = new ThemedLabel(check.detail, Theme::fontCallout(), Theme::textSecondary());
    detail->setObjectName(QStringLiteral("checkDetail"));
    // Shown letter for letter; with automatic format detection, a detail that happens to contain
    // tags would be drawn as rich text.
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    line->addSpacing(8);

    // A weight of 0 marks a check that does not count towards the score, and its chip may get
    // another label and tone for the same state.
    const bool informational = check.weight == 0;
    auto* chip = new CapsuleBadge(chipStyle(ProtectionRules::chipTone(check.state, informational)), {},
                                  localized(ProtectionRules::chipLabelKey(check.state, informational)));
    chip->setObjectName(QStringLiteral("stateChip"));
    line->addWidget(chip, 0, Qt::AlignVCenter);

    // The slot is made even for a check without a page. Left out there, that row's chip would
    // slide to the edge and out of line with the others.
    if (settingsColumn > 0) {
        auto* slot = new QWidget;
        slot->setObjectName(QStringLiteral("settingsSlot"));
        slot->setFixedWidth(settingsColumn);
        auto* slotLine = new QHBoxLayout(slot);
        slotLine->setContentsMargins(0, 0, 0, 0);
        slotLine->addStretch(1);
        if (check.settingsPage) {
            auto* open = new SoftCapsuleButton(localized(QStringLiteral("protect.openSettings")));
            open->setObjectName(QStringLiteral("openSettings"));
            // The page is copied into the handler because the model overwrites its report on the
            // next check, while this row may still be alive. The opener is looked up at the click,
            // so one set later also serves rows already built.
            connect(open, &QAbstractButton::clicked, this, [this, page = *check.settingsPage] {
                if (m_openSettings)
                    m_openSettings(page);   // a failure to start shows nothing, as the desktop reports none
            });
            slotLine->addWidget(open);
        }
        line->addWidget(slot, 0, Qt::AlignVCenter);
    }
    return row;
}
