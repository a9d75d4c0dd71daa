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
    HANDLE folder;                            // the folder held open while the run lasts (or INVALID_HANDLE_VALUE)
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
// folder is gone. Each folder is opened without following a link and judged
// by its handle, listed and emptied through handles and deleted through its
// own: folders that are links (or are swapped for one at any moment) are left
// alone, and nothing below one is touched. Each removal is logged; a folder that cannot be removed is
// logged and left. Returns the number of folders removed.
int removeLeftoverRuns(const char *appFolder);

// The step of the clean-up at which a test acts (it swaps a folder for a
// link there): when set, called with the path of each leftover run folder
// after the listing has named it and before it is opened. Null in the
// program.
typedef void (*LeftoverStepHook)(const char *folderPath);
extern LeftoverStepHook leftoverStepHook;

// Creates the folder at path (ending with a backslash) with the access list
// of security when it is missing, then opens it without following a link and
// judges the handle: a plain folder owned by the user. 1 with the handle in
// *pin, which holds the folder in place (nobody can rename or delete it while
// it is open); 0 with why it is not used in why (capacity bytes).
int openOwnFolder(const char *path, SECURITY_ATTRIBUTES *security, HANDLE *pin, char *why, size_t capacity);

// Takes the lock and creates a new run folder in appFolder (ending with a
// backslash), whose name is free: the lock is created only when no file of
// its name exists and the folder only when no folder of its name exists,
// both with the access list of security; the folder is then judged as
// openOwnFolder judges it and held open. 1 with run filled in; 0 with the
// system error in *error (nothing left behind).
int createRunFolder(const char *appFolder, RunFolder *run, SECURITY_ATTRIBUTES *security, DWORD *error);

// Removes the run's folder with everything in it, then releases and deletes
// its lock. 1 when the folder is gone; 0 (logged, with the system error) when
// it stays, to be removed by a later run.
int removeRunFolder(RunFolder *run);
