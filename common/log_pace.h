// A log line that comes at most once a second: the installer's workers see
// thousands of receives or entries a second, and a line (and a write of the
// buffered log to its file) for each would cost more than the work itself.
#pragma once

struct LogPace {
    unsigned long lastTick;  // GetTickCount of the last line
    int due;                 // 1 when the next check is due whatever the time
};

// The next logPaceDue gives 1.
void logPaceReset(LogPace *pace);

// 1 when the pace was reset or a second or more has passed since the last 1.
int logPaceDue(LogPace *pace);
