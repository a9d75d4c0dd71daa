// The progress window's behaviour (progress_window_proc.cpp): worker messages
// move the installer status along, the one button acts on the status shown.
#pragma once

#include <windows.h>

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A lost connection (DL_DISCONNECTED) is resumed by the window itself up to
// RECONNECT_LIMIT times after each start, Resume or Retry, the n-th time
// (from 0) after reconnectDelayMs(n): 1, 2 and 4 seconds. Only then does the
// window show "Disconnected!" with Retry.
enum { RECONNECT_LIMIT = 3, RECONNECT_TIMER_ID = 1 };

// Download progress is shown at most once per PROGRESS_REDRAW_MS; a progress
// message that comes sooner waits for the redraw timer, and the worker posts
// no other meanwhile.
enum { PROGRESS_REDRAW_MS = 50, PROGRESS_REDRAW_TIMER_ID = 2 };

int reconnectDelayMs(int reconnectsDone);
