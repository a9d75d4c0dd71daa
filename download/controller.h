#pragma once

#include "download/state.h"

int dlStart(WorkerCallback callback, const char *host, const char *path);
int dlResume(WorkerCallback callback);
int dlStop();
int dlCleanup(int discard);
