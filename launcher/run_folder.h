// The folder of one run below the application's temporary folder
// (<temporary folder><program's base name>_<name>\): each run extracts its JAR
// into a folder of its own, <pid>-<n> in hexadecimal, so that two runs at once
// never share or replace each other's file. Beside the folder lies
// <pid>-<n>.lock, held open without sharing for as long as the run lasts:
// while a run is alive nobody can delete its lock, and a folder whose lock
// can be deleted (or is gone) belongs to a run that has ended.
#pragma once

#include <windows.h>

#include <stddef.h>

enum { RUN_FOLDER_PATH_CAPACITY = 32768 };

struct RunFolder {
    char path[RUN_FOLDER_PATH_CAPACITY];      // the run's folder, ending with a backslash
    char lockPath[RUN_FOLDER_PATH_CAPACITY];  // its lock file
    HANDLE lock;                              // INVALID_HANDLE_VALUE when none is held
};

// 1 for a name a run folder is given: 1 to 8 hexadecimal digits, a hyphen,
// 1 to 8 hexadecimal digits.
int isRunFolderName(const char *name);

// 1 when temp (the file name setting) names a file below the run's folder:
// not empty, no drive or colon, no leading separator, no "." or ".."
// component, no empty component.
int tempNameStaysInside(const char *temp);

// Removes the run folders in appFolder (ending with a backslash) that no
// running launcher holds, with everything in them, and lock files whose
// folder is gone. Folders that are links are left alone, and nothing below
// one is touched. Each removal is logged; a folder that cannot be removed is
// logged and left. Returns the number of folders removed.
int removeLeftoverRuns(const char *appFolder);

// Takes the lock and creates a new run folder in appFolder (ending with a
// backslash), whose name is free: the lock is created only when no file of
// its name exists and the folder only when no folder of its name exists.
// 1 with run filled in; 0 with the system error in *error (nothing left
// behind).
int createRunFolder(const char *appFolder, RunFolder *run, DWORD *error);

// Removes the run's folder with everything in it, then releases and deletes
// its lock. 1 when the folder is gone; 0 (logged, with the system error) when
// it stays, to be removed by a later run.
int removeRunFolder(RunFolder *run);
