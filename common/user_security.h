// Objects that only this process's user may touch: the access list given to
// the folders the launcher makes below %TEMP% and to the single-instance
// block, and the owner check of one that exists already (a name anyone can
// predict may have been taken first by another account).
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <stddef.h>

// The text form of this process's user SID ("S-1-5-21-..."). 0 after a
// logged failure.
int currentUserSid(char *out, size_t capacity);

enum UserOnlyKind {
    USER_ONLY_OBJECT,  // a kernel object (a named shared memory block)
    USER_ONLY_FOLDER,  // a folder, whose files and folders inherit the list
};

// A security descriptor owned by the user whose protected access list admits
// the user, SYSTEM and Administrators only (nothing inherited from above),
// ready as attributes (not inheritable) for a Create function.
struct UserOnlySecurity {
    SECURITY_ATTRIBUTES attributes;
    PSECURITY_DESCRIPTOR descriptor;  // LocalAlloc'd; null when none was made
};

// 1 with security filled in; 0 after a logged failure.
int makeUserOnlySecurity(int kind, UserOnlySecurity *security);
void freeUserOnlySecurity(UserOnlySecurity *security);

enum OwnerVerdict {
    OWNER_IS_USER = 1,
    OWNER_IS_OTHER = 0,
    OWNER_UNKNOWN = -1,  // the owner cannot be read; *error says why
};

// Whose the open object is (the handle needs READ_CONTROL), as an
// OwnerVerdict.
int ownerOfHandle(HANDLE handle, SE_OBJECT_TYPE type, DWORD *error);

// Whose the running process is (its token's user), as an OwnerVerdict; the
// handle needs PROCESS_QUERY_LIMITED_INFORMATION.
int ownerOfProcess(HANDLE process, DWORD *error);
