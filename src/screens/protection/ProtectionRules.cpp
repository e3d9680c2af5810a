/*
 * Turns a protection report into what a screen shows: text keys, localized strings, tones, icon
 * names and a dial score. The functions keep no state and only read their arguments. The
 * report-level ones share one order of cases: no report yet, nothing known, no failures, then the
 * score. The check-level ones work from a single state or id and fall back to a neutral result.
 */
#include "screens/protection/ProtectionRules.h"

#include "common/Localized.h"

namespace ProtectionRules {

namespace {

bool hasKnownChecks(const ProtectionReport& report) { return report.knownCount() > 0; }
bool hasFailures(const ProtectionReport& report) { return report.failedCount() > 0; }

} // namespace

// With 7 scored checks of which 5 are known, this gives 2. It relies on knownCount() counting only
// scored checks.
int unknownCount(const ProtectionReport& report)
{
    return int(report.scoredChecks().size()) - report.knownCount();
}

QString verdictKey(const std::optional<ProtectionReport>& report)
{
    if (!report)
        return QStringLiteral("protect.checking");
    // Has to come before the failure test: a report with nothing known and no failures would
    // otherwise read as incomplete or good.
    if (!hasKnownChecks(*report))
        return QStringLiteral("protect.verdict.unknown");
    if (!hasFailures(*report))
        return unknownCount(*report) > 0 ? QStringLiteral("protect.verdict.incomplete")
                                         : QStringLiteral("protect.verdict.good");
    // Reached only with at least one failure, so a score of 70 or more still reads as fair, never
    // good.
    if (report->score < 70)
        return QStringLiteral("protect.verdict.poor");
    return QStringLiteral("protect.verdict.fair");
}

QString verdictText(const std::optional<ProtectionReport>& report)
{
    const QString key = verdictKey(report);
    // Only a present report yields this key, so dereferencing it here holds.
    if (key == QLatin1String("protect.verdict.incomplete"))
        return localizedFormat(key, {static_cast<long long>(unknownCount(*report))});
    return localized(key);
}

Tone verdictTone(const std::optional<ProtectionReport>& report)
{
    if (!report || !hasKnownChecks(*report))
        return Tone::secondary;
    if (!hasFailures(*report))
        return unknownCount(*report) > 0 ? Tone::secondary : Tone::success;
    // These bands differ from the wording's split at 70: with a failure, 60 reads poor in the
    // warning tone, and 85 reads fair in the success tone.
    if (report->score <= 49)
        return Tone::danger;
    if (report->score >= 80)
        return Tone::success;
    return Tone::warning;
}

std::optional<int> dialScore(const std::optional<ProtectionReport>& report)
{
    // An empty result keeps "no score" distinct from a real score of 0.
    if (!report || !hasKnownChecks(*report))
        return std::nullopt;
    return report->score;
}

bool dialLoading(const std::optional<ProtectionReport>& report, bool isLoading)
{
    // A reload with a report already present returns false.
    return isLoading && !report;
}

std::optional<QString> scoreCaption(const std::optional<ProtectionReport>& report)
{
    if (!report || !hasKnownChecks(*report))
        return std::nullopt;
    return localizedFormat(QStringLiteral("protect.score.caption"),
                           {static_cast<long long>(report->passedCount()),
                            static_cast<long long>(report->scoredChecks().size())});
}

QString chipLabelKey(ProtectionCheck::State state, bool informational)
{
    switch (state) {
    case ProtectionCheck::State::on:
        return informational ? QStringLiteral("protect.state.info") : QStringLiteral("protect.state.on");
    case ProtectionCheck::State::off:
        return QStringLiteral("protect.state.off");
    case ProtectionCheck::State::unknown:
        return QStringLiteral("protect.state.unknown");
    }
    return QStringLiteral("protect.state.unknown");
}

Tone chipTone(ProtectionCheck::State state, bool informational)
{
    // An informational check that is off gets the accent, not the danger tone.
    if (informational)
        return state == ProtectionCheck::State::unknown ? Tone::secondary : Tone::accent;
    switch (state) {
    case ProtectionCheck::State::on:
        return Tone::success;
    case ProtectionCheck::State::off:
        return Tone::danger;
    case ProtectionCheck::State::unknown:
        return Tone::secondary;
    }
    return Tone::secondary;
}

QString checkIcon(const QString& id)
{
    struct Entry {
        const char* id;
        const char16_t* symbol;
    };
    static constexpr Entry kIcons[] = {
        {"filevault", u"lock.doc.fill"},
        {"firewall", u"flame.fill"},
        {"gatekeeper", u"checkmark.seal.fill"},
        {"sip", u"cpu.fill"},
        {"updates", u"arrow.triangle.2.circlepath"},
        {"screenlock", u"lock.display"},
        {"xprotect", u"shield.lefthalf.filled"},
    };
    // The match is exact and case-sensitive; an id not in the table gets the plain shield.
    for (const Entry& entry : kIcons) {
        if (id == QLatin1String(entry.id))
            return QString::fromUtf16(entry.symbol);
    }
    return QStringLiteral("shield.fill");
}

TileLook tileLook(ProtectionCheck::State state)
{
    switch (state) {
    case ProtectionCheck::State::on:
        return {Tone::accent, true};
    case ProtectionCheck::State::off:
        return {Tone::danger, false};
    case ProtectionCheck::State::unknown:
        return {Tone::secondary, false};
    }
    return {Tone::secondary, false};
}

} // namespace ProtectionRules
