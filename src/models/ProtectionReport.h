#pragma once

#include "models/ProtectionCheck.h"

#include <QDateTime>

#include <vector>

// The security checks of one collection and their score.
struct ProtectionReport {
    int score = 0;                        // 0…100
    std::vector<ProtectionCheck> checks;  // filevault, firewall, gatekeeper, sip, updates, [screenlock], xprotect
    QDateTime checkedAt;

    // The checks with a weight, in report order.
    std::vector<ProtectionCheck> scoredChecks() const;
    // Among the scored checks: on, off, and not unknown.
    int passedCount() const;
    int failedCount() const;
    int knownCount() const;

    friend bool operator==(const ProtectionReport&, const ProtectionReport&) = default;
};

// round(100 × weight passed ÷ weight known) over the weighted checks whose state is known,
// halves away from zero; 0 when nothing weighted is known.
int protectionScore(const std::vector<ProtectionCheck>& checks);
