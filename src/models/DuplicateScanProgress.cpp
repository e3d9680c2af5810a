/*
 * Turns the phase and counters of a duplicate scan into one progress fraction.
 */
#include "models/DuplicateScanProgress.h"

double DuplicateScanProgress::fraction() const
{
    switch (phase) {
    case Phase::collecting:
        return 0.0;
    case Phase::quickHash:
        // Avoids dividing by zero when the stage has nothing to read.
        if (filesToHash <= 0)
            return 0.1;
        return 0.1 + 0.2 * static_cast<double>(filesHashed) / static_cast<double>(filesToHash);
    case Phase::fullHash:
        if (bytesToHash <= 0)
            return 0.3;
        // With half the bytes read this gives 0.3 + 0.35 = 0.65.
        return 0.3 + 0.7 * static_cast<double>(bytesHashed) / static_cast<double>(bytesToHash);
    case Phase::done:
        return 1.0;
    }
    return 0.0;
}
