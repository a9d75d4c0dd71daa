#include "common/log_pace.h"

#include <windows.h>

namespace {
const unsigned long LOG_PACE_MS = 1000;
}

void logPaceReset(LogPace *pace)
{
    pace->due = 1;
}

int logPaceDue(LogPace *pace)
{
    unsigned long now = GetTickCount();
    // Unsigned subtraction: the tick count's wrap after 49 days is harmless.
    if (!pace->due && now - pace->lastTick < LOG_PACE_MS) return 0;
    pace->due = 0;
    pace->lastTick = now;
    return 1;
}
