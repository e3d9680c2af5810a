/*
 * Selects and counts the weighted checks of a report and turns a list of checks into a percentage.
 * The three counters share one helper and differ in the state they accept. The score is computed
 * separately from weights, not from those counts, and is not written into the report here.
 */
#include "models/ProtectionReport.h"

#include <algorithm>
#include <cmath>

std::vector<ProtectionCheck> ProtectionReport::scoredChecks() const
{
    std::vector<ProtectionCheck> scored;
    std::copy_if(checks.begin(), checks.end(), std::back_inserter(scored),
                 [](const ProtectionCheck& check) { return check.weight != 0; });
    return scored;
}

namespace {

int countScored(const std::vector<ProtectionCheck>& checks, bool (*matches)(ProtectionCheck::State))
{
    return int(std::count_if(checks.begin(), checks.end(), [&](const ProtectionCheck& check) {
        return check.weight != 0 && matches(check.state);
    }));
}

} // namespace

int ProtectionReport::passedCount() const
{
    return countScored(checks, [](ProtectionCheck::State s) { return s == ProtectionCheck::State::on; });
}

int ProtectionReport::failedCount() const
{
    return countScored(checks, [](ProtectionCheck::State s) { return s == ProtectionCheck::State::off; });
}

int ProtectionReport::knownCount() const
{
    return countScored(checks, [](ProtectionCheck::State s) { return s != ProtectionCheck::State::unknown; });
}

int protectionScore(const std::vector<ProtectionCheck>& checks)
{
    long long total = 0;
    long long passed = 0;
    for (const ProtectionCheck& check : checks) {
        // An unknown state leaves both sums untouched, so it neither raises nor lowers the score:
        // weights 3 on, 1 off and 2 unknown give 3 of 4, which is 75.
        if (check.weight <= 0 || check.state == ProtectionCheck::State::unknown)
            continue;
        total += check.weight;
        if (check.state == ProtectionCheck::State::on)
            passed += check.weight;
    }
    // Guards the division below when no check contributed a weight.
    if (total < 1)
        return 0;
    // With weight 1 passed out of 8 the quotient is 12.5, which rounds to 13.
    const double score = std::round(100.0 * double(passed) / double(total));   // halves away from zero
    return int(std::clamp(score, 0.0, 100.0));
}
