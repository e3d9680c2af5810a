// The protection screen's rules: verdict, eyebrow colour, dial, caption, chips and symbols.
#include "common/Localized.h"
#include "screens/protection/ProtectionRules.h"
#include "services/SecurityChecks.h"
#include "ui/Symbols.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace protectionrulestest {
namespace {

using State = ProtectionCheck::State;
namespace R = ProtectionRules;

// Six scored checks with the usual weights and the informational signature check.
ProtectionReport report(std::initializer_list<State> scored, State info = State::on)
{
    // The order here is what report() relies on: the n-th state of its list goes to the n-th pair.
    // The weights sum to 110, not 100, so a score is a share of the known weight and not a plain
    // sum. A list longer than six states would read past the end of the table.
    static const std::pair<const char*, int> kScored[] = {
        {"filevault", 25}, {"firewall", 20}, {"gatekeeper", 20}, {"sip", 20}, {"updates", 15}, {"screenlock", 10}};
    ProtectionReport r;
    std::size_t i = 0;
    for (State state : scored) {
        r.checks.push_back(SecurityChecks::check(QString::fromLatin1(kScored[i].first), kScored[i].second, state));
        ++i;
    }
    // The check is built from a version string, then its state is overwritten, so a test can pair
    // any state with the informational check.
    ProtectionCheck signatures = SecurityChecks::malwareSignatureCheck(QStringLiteral("27125"));
    signatures.state = info;
    r.checks.push_back(signatures);
    // The score comes from the checks just built, so the expected dial values below also exercise
    // protectionScore.
    r.score = protectionScore(r.checks);
    return r;
}

// A report with failures and a chosen score, to probe the thresholds.
ProtectionReport failingWithScore(int score)
{
    // Only the first check fails, so the computed score would be 85 of 110, which is 77.
    // Overwriting it leaves a report whose checks and score need not agree, which lets a test sit
    // exactly on either side of a threshold while a failure is still present.
    ProtectionReport r = report({State::off, State::on, State::on, State::on, State::on, State::on});
    r.score = score;
    return r;
}

// A null report stands for the time before any check has finished. A null dial means there is no
// score to show, which also happens with a report in which every scored check is unknown; in these
// cases the caption is absent exactly when the dial is null.
struct VerdictCase {
    const char* name;
    std::optional<ProtectionReport> report;
    const char* key;
    Tone tone;
    std::optional<int> dial;
    bool caption;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

// All four rules run on the same report, so a case fails when the text, colour, dial and caption
// stop agreeing with each other.
TEST_P(Verdicts, TextColourDialAndCaption)
{
    const VerdictCase& c = GetParam();
    EXPECT_EQ(R::verdictKey(c.report), QString::fromLatin1(c.key));
    EXPECT_EQ(R::verdictTone(c.report), c.tone);
    EXPECT_EQ(R::dialScore(c.report), c.dial);
    EXPECT_EQ(R::scoreCaption(c.report).has_value(), c.caption);
}

constexpr State on = State::on, off = State::off, unknown = State::unknown;

// With failures present, text and colour change at different scores. The text is "fair" from 70
// and "poor" below it, while the colour is success from 80, warning from 50 to 79 and danger below
// 50. So 79 and 80 share a text but not a colour, and 69 and 70 share a colour but not a text. In
// the last case 35 of the 60 known points pass, giving 58. The case names become part of the test
// names, so they must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Protection, Verdicts, ::testing::Values(
    VerdictCase{"NoReport", std::nullopt, "protect.checking", Tone::secondary, std::nullopt, false},
    VerdictCase{"AllOn", report({on, on, on, on, on, on}), "protect.verdict.good", Tone::success, 100, true},
    // One readable passing check among six scores 100: without the others it is not "good".
    VerdictCase{"OneKnownPassing", report({unknown, unknown, unknown, on, unknown, unknown}), "protect.verdict.incomplete",
                Tone::secondary, 100, true},
    VerdictCase{"UnknownsWithoutFailures", report({unknown, on, on, on, on, on}), "protect.verdict.incomplete",
                Tone::secondary, 100, true},
    VerdictCase{"AllUnknown", report({unknown, unknown, unknown, unknown, unknown, unknown}), "protect.verdict.unknown",
                Tone::secondary, std::nullopt, false},
    // The informational check is never known or failing for the verdict.
    VerdictCase{"AllUnknownButTheSignatures", report({unknown, unknown, unknown, unknown, unknown, unknown}, on),
                "protect.verdict.unknown", Tone::secondary, std::nullopt, false},
    VerdictCase{"AllOnSignaturesUnknown", report({on, on, on, on, on, on}, unknown), "protect.verdict.good", Tone::success,
                100, true},
    VerdictCase{"Failures91", failingWithScore(91), "protect.verdict.fair", Tone::success, 91, true},
    VerdictCase{"Failures77", failingWithScore(77), "protect.verdict.fair", Tone::warning, 77, true},
    VerdictCase{"Failures59", failingWithScore(59), "protect.verdict.poor", Tone::warning, 59, true},
    VerdictCase{"Failures41", failingWithScore(41), "protect.verdict.poor", Tone::danger, 41, true},
    VerdictCase{"Failures70", failingWithScore(70), "protect.verdict.fair", Tone::warning, 70, true},
    VerdictCase{"Failures69", failingWithScore(69), "protect.verdict.poor", Tone::warning, 69, true},
    VerdictCase{"Failures49", failingWithScore(49), "protect.verdict.poor", Tone::danger, 49, true},
    VerdictCase{"Failures50", failingWithScore(50), "protect.verdict.poor", Tone::warning, 50, true},
    VerdictCase{"Failures79", failingWithScore(79), "protect.verdict.fair", Tone::warning, 79, true},
    VerdictCase{"Failures80", failingWithScore(80), "protect.verdict.fair", Tone::success, 80, true},
    // With failures the unknowns change nothing: the score of the known checks decides.
    VerdictCase{"FailuresWithUnknowns", report({off, unknown, unknown, on, on, unknown}), "protect.verdict.poor",
                Tone::warning, 58, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtectionRules, IncompleteVerdictCountsTheUnreadScoredChecks)
{
    // Two scored checks and the signature check are unknown, yet the count is 2, because
    // informational checks are left out of it.
    const ProtectionReport r = report({unknown, on, unknown, on, on, on}, unknown);
    EXPECT_EQ(R::unknownCount(r), 2);
    EXPECT_EQ(R::verdictText(r), localizedFormat(QStringLiteral("protect.verdict.incomplete"), {2LL}));
    // The literal English text pins the wording and the place of the number, which the comparison
    // through the key above cannot do. It holds only while the interface language is English.
    EXPECT_EQ(R::verdictText(r), QStringLiteral("Some checks couldn’t be read (2)"));
    // Unread checks stay in the total, so the caption says 4 of 6 although only four results are
    // known and the score for the same report is 100.
    EXPECT_EQ(*R::scoreCaption(r), QStringLiteral("4 of 6 checks passed"));
    EXPECT_EQ(R::verdictText(report({on, on, on, on, on, on})), localized(QStringLiteral("protect.verdict.good")));
}

TEST(ProtectionRules, DialSpinsOnlyForTheFirstRun)
{
    // Both conditions are needed: a collection is running and there is no earlier report. Once a
    // report exists, its score stays on the dial during a recheck.
    EXPECT_TRUE(R::dialLoading(std::nullopt, true));
    EXPECT_FALSE(R::dialLoading(std::nullopt, false));
    EXPECT_FALSE(R::dialLoading(report({on, on, on, on, on, on}), true));
}

struct ChipCase {
    State state;
    bool informational;
    const char* key;
    Tone tone;
};

// The informational flag changes the chip for two of the three states: on gets its own label and
// the accent colour, and off keeps its label but is accent instead of danger. Unknown looks the
// same either way.
TEST(ProtectionRules, StateChips)
{
    const ChipCase cases[] = {
        {on, false, "protect.state.on", Tone::success},
        {off, false, "protect.state.off", Tone::danger},
        {unknown, false, "protect.state.unknown", Tone::secondary},
        {on, true, "protect.state.info", Tone::accent},
        {off, true, "protect.state.off", Tone::accent},
        {unknown, true, "protect.state.unknown", Tone::secondary},
    };
    for (const ChipCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(R::chipLabelKey(c.state, c.informational), QString::fromLatin1(c.key));
        EXPECT_EQ(R::chipTone(c.state, c.informational), c.tone);
    }
    // The tile depends on the state alone. The flag is true just for a check that is on; off and
    // unknown differ from each other by tone.
    EXPECT_EQ(R::tileLook(on), (R::TileLook{Tone::accent, true}));
    EXPECT_EQ(R::tileLook(off), (R::TileLook{Tone::danger, false}));
    EXPECT_EQ(R::tileLook(unknown), (R::TileLook{Tone::secondary, false}));
}

TEST(ProtectionRules, CheckSymbolsExistAndUnknownIdsGetTheShield)
{
    // Ids match exactly, including case, so "Firewall" falls back to the shield just like an
    // unlisted or empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"filevault", "lock.doc.fill"}, {"firewall", "flame.fill"}, {"gatekeeper", "checkmark.seal.fill"},
        {"sip", "cpu.fill"}, {"updates", "arrow.triangle.2.circlepath"}, {"screenlock", "lock.display"},
        {"xprotect", "shield.lefthalf.filled"}, {"antivirus", "shield.fill"}, {"Firewall", "shield.fill"}, {"", "shield.fill"},
    };
    for (const auto& [id, symbol] : cases) {
        EXPECT_EQ(R::checkIcon(QString::fromLatin1(id)), QString::fromLatin1(symbol)) << id;
        // A symbol name is only a string, so a misspelt one would still compile. Looking up its
        // codepoint proves that the symbol table has an entry for it.
        EXPECT_TRUE(Symbols::codepoint(R::checkIcon(QString::fromLatin1(id))).has_value()) << symbol;
    }
}

} // namespace
} // namespace protectionrulestest
