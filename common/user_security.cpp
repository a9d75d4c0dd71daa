/*
 * Builds an access list from the SID in the process's token, and compares user SIDs to tell whose
 * an object or a process is. makeUserOnlySecurity works with the SID as text, which it puts into a
 * descriptor string for Windows to parse; the two owner checks compare binary SIDs. A filled
 * UserOnlySecurity owns memory until freeUserOnlySecurity is called.
 */
#include "common/user_security.h"

#include <sddl.h>

#include <stdio.h>
#include <string.h>

#include "common/console_mode.h"
#include "common/text.h"

namespace {

// The user SID of the process's token into out. 0 with the system error in
// *error.
int readProcessUser(HANDLE process, PSID out, DWORD capacity, DWORD *error)
{
    HANDLE token = NULL;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        *error = GetLastError();
        return 0;
    }
    // Windows writes the TOKEN_USER and, behind it, the SID it points to, so the buffer has room
    // for the longest SID. The union also aligns the bytes for the structure.
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD size = 0;
    BOOL known = GetTokenInformation(token, TokenUser, &info, sizeof info, &size);
    *error = GetLastError();
    // CloseHandle may change the last error, so that is saved first. The saved value means
    // something only when the query failed.
    CloseHandle(token);
    if (!known) return 0;
    // The SID lies inside info, which ends with this function, so it is copied out to the caller.
    if (!CopySid(capacity, out, info.user.User.Sid)) {
        *error = GetLastError();
        return 0;
    }
    return 1;
}

// The user's SID as the token holds it. 0 after a logged failure.
int readUserSid(PSID out, DWORD capacity)
{
    DWORD error = 0;
    if (readProcessUser(GetCurrentProcess(), out, capacity, &error)) return 1;
    logError("The user's SID cannot be read (0x%lx)!\n", (unsigned long)error);
    return 0;
}

}  // namespace

int currentUserSid(char *out, size_t capacity)
{
    unsigned char sid[SECURITY_MAX_SID_SIZE];
    if (!readUserSid(sid, sizeof sid)) return 0;
    char *text = NULL;
    if (!ConvertSidToStringSidA(sid, &text)) {
        logError("ConvertSidToStringSid failed (0x%lx)!\n", (unsigned long)GetLastError());
        return 0;
    }
    // Measured now because the message below is logged after text has been freed.
    size_t length = strlen(text);
    int fits = textCopy(out, capacity, text);
    LocalFree(text);
    if (!fits) logError("The user's SID is too long (%u characters)!\n", (unsigned)length);
    return fits;
}

int makeUserOnlySecurity(int kind, UserOnlySecurity *security)
{
    // Cleared first, so that freeUserOnlySecurity does no harm after a failure at any step below.
    memset(security, 0, sizeof *security);
    char sid[256];
    if (!currentUserSid(sid, sizeof sid)) return 0;
    // P: protected, so that nothing of the parent's list (a shared C:\Temp
    // that lets everyone in) is inherited; OICI: what is made inside gets the
    // same list.
    const char *inherit = kind == USER_ONLY_FOLDER ? "OICI" : "";
    char text[512];
    // With SID S-1-5-21-7 a folder gets
    // O:S-1-5-21-7D:P(A;OICI;GA;;;S-1-5-21-7)(A;OICI;GA;;;SY)(A;OICI;GA;;;BA), while an object's
    // flags stay empty, as in (A;;GA;;;SY). GA grants full access.
    if (!textFormat(text, sizeof text, "O:%sD:P(A;%s;GA;;;%s)(A;%s;GA;;;SY)(A;%s;GA;;;BA)", sid, inherit, sid, inherit,
                    inherit)) {
        logError("The user's SID is too long (%u characters)!\n", (unsigned)strlen(sid));
        return 0;
    }
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &security->descriptor, NULL)) {
        logError("ConvertStringSecurityDescriptorToSecurityDescriptor failed (0x%lx)!\n",
                 (unsigned long)GetLastError());
        security->descriptor = NULL;
        return 0;
    }
    security->attributes.nLength = sizeof security->attributes;
    // The attributes only point to the descriptor, so it must not be freed before the Create call
    // that uses them has returned.
    security->attributes.lpSecurityDescriptor = security->descriptor;
    security->attributes.bInheritHandle = FALSE;
    return 1;
}

void freeUserOnlySecurity(UserOnlySecurity *security)
{
    if (security->descriptor) LocalFree(security->descriptor);
    memset(security, 0, sizeof *security);
}

int ownerOfHandle(HANDLE handle, SE_OBJECT_TYPE type, DWORD *error)
{
    *error = 0;
    unsigned char user[SECURITY_MAX_SID_SIZE];
    if (!readUserSid(user, sizeof user)) {
        *error = ERROR_NO_TOKEN;
        return OWNER_UNKNOWN;
    }
    PSID owner = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    DWORD read = GetSecurityInfo(handle, type, OWNER_SECURITY_INFORMATION, &owner, NULL, NULL, NULL, &descriptor);
    if (read != ERROR_SUCCESS) {
        *error = read;
        return OWNER_UNKNOWN;
    }
    // owner points into descriptor, so the comparison comes before LocalFree. An object without an
    // owner counts as another's.
    int verdict = owner && EqualSid(owner, user) ? OWNER_IS_USER : OWNER_IS_OTHER;
    LocalFree(descriptor);
    return verdict;
}

int ownerOfProcess(HANDLE process, DWORD *error)
{
    unsigned char user[SECURITY_MAX_SID_SIZE];
    unsigned char theirs[SECURITY_MAX_SID_SIZE];
    if (!readUserSid(user, sizeof user)) {
        *error = ERROR_NO_TOKEN;
        return OWNER_UNKNOWN;
    }
    if (!readProcessUser(process, theirs, sizeof theirs, error)) return OWNER_UNKNOWN;
    *error = 0;
    return EqualSid(user, theirs) ? OWNER_IS_USER : OWNER_IS_OTHER;
}
