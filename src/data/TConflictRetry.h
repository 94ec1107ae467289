#pragma once

#include <QtGlobal>

#include <functional>

// How a write's transaction that met another connection's change of the same rows is run again:
// rolled back, then, after a wait, run from its start, until it goes through or the deadline has
// passed. Each wait is drawn at random from the upper half of a window that doubles from try to
// try (FirstWindowMs, twice that, ... up to MaxWindowMs), so that desks that met once do not
// meet again at the same moment; no wait reaches beyond the deadline, counted from the start of
// the first try. A second try is always made, however long the first took.
struct TConflictRetry
{
    int DeadlineMs = 2000;
    int FirstWindowMs = 2;
    int MaxWindowMs = 32;

    // The program's monotonic clock (ms), its sleep and its random numbers in [0, ABound) unless
    // a test sets its own: a test's sleep moves its clock instead of waiting.
    std::function<qint64()> Clock;
    std::function<void(int AMilliseconds)> Sleep;
    std::function<int(int ABound)> Random;

    // The window of the wait before try ATry (2, 3, ...).
    int WindowMs(int ATry) const
    {
        qint64 window = FirstWindowMs;
        for (int i = 2; i < ATry && window < MaxWindowMs; ++i)
            window *= 2;
        return int(qMin<qint64>(window, MaxWindowMs));
    }
};
