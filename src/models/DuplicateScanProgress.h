#pragma once

#include <QtGlobal>

// Where a running duplicate scan stands. The starting value (collecting, every counter 0) is
// also what the screen shows before a scan.
struct DuplicateScanProgress {
    enum class Phase { collecting, quickHash, fullHash, done };

    Phase phase = Phase::collecting;
    qint64 filesFound = 0;    // candidates collected so far; final once collection ends
    qint64 filesHashed = 0;   // files of the current stage finished, readable or not
    qint64 filesToHash = 0;   // files the current stage reads
    qint64 bytesHashed = 0;   // bytes read in the full stage; 0 before it
    qint64 bytesToHash = 0;   // collected sizes of the full stage's files; 0 before it

    // 0 while collecting, 0.1 to 0.3 over the quick stage by files, 0.3 to 1 over the full stage
    // by bytes, 1 when done. Not clamped: a file that grew can push it past 1 until the end.
    double fraction() const;

    friend bool operator==(const DuplicateScanProgress&, const DuplicateScanProgress&) = default;
};
