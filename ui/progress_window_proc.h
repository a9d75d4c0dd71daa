// The progress window's behaviour (progress_window_proc.cpp): worker messages
// move the installer status along, the one button acts on the status shown.
#pragma once

#include <windows.h>

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
