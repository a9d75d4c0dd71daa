/*
 * Defines the download record in its idle state and the locked flag read that receiveBody polls.
 */
#include "download/state.h"

#include <stdio.h>

DownloadState downloadState = {nullptr, nullptr, {nullptr}, 0, 0, -1, nullptr, {nullptr}};

int dlIsRunning()
{
    if (!mutexLock(&downloadState.mutex)) {
        printf("Failed to lock download mutex in dlIsRunning!\n");
        return 0;
    }
    int running = downloadState.running;
    // A failed unlock yields 0 even if running was 1, which receiveBody takes as a stop.
    if (!mutexUnlock(&downloadState.mutex)) {
        printf("Failed to unlock download mutex in dlIsRunning!\n");
        return 0;
    }
    return running;
}
