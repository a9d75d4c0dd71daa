// Reads back the access list of an object made user-only
// (common/user_security.h) and checks it: owned by this user, protected,
// and admitting exactly the user, SYSTEM and Administrators. Shared by the
// tests of the folders and of the single-instance block.
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>

// 1 under Wine, which keeps no access list of a file or folder: it reports
// one made from the Unix mode bits (the owner, SYSTEM, and Everyone where
// others may read), and enforces only those bits.
inline bool runningUnderWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != NULL;
}

// The text form of sid.
inline std::string sidText(PSID sid)
{
    char *text = NULL;
    if (!ConvertSidToStringSidA(sid, &text)) return "?";
    std::string result = text;
    LocalFree(text);
    return result;
}

// The access list of handle as "owner|protected|sid:mask:flags;..." for a
// failure message, with the checks done by EXPECTs; inherit tells whether the
// entries must pass to what is made inside (a folder).
inline void expectUserOnly(HANDLE handle, SE_OBJECT_TYPE type, bool inherit)
{
    PSID owner = NULL;
    PACL dacl = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    ASSERT_EQ((DWORD)ERROR_SUCCESS,
              GetSecurityInfo(handle, type, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, NULL,
                              &dacl, NULL, &descriptor));
    HANDLE token = NULL;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, &info, sizeof info, &size));
    CloseHandle(token);
    std::string user = sidText(info.user.User.Sid);
    EXPECT_EQ(user, sidText(owner)) << "the owner";
    // Under Wine a folder's list is the one made from its mode bits: no
    // protection flag and no inheritance to read back, and only the owner
    // and SYSTEM (never Everyone) show that the others' bits were cleared.
    bool fromModeBits = type == SE_FILE_OBJECT && runningUnderWine();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    if (!fromModeBits) {
        EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the folder above";
    }
    ASSERT_NE((PACL)NULL, dacl);
    std::string seen;
    for (DWORD i = 0; i < dacl->AceCount; i++) {
        ACE_HEADER *header = NULL;
        ASSERT_TRUE(GetAce(dacl, i, (void **)&header));
        ASSERT_EQ(ACCESS_ALLOWED_ACE_TYPE, header->AceType) << "entry " << i;
        ACCESS_ALLOWED_ACE *ace = (ACCESS_ALLOWED_ACE *)header;
        std::string who = sidText((PSID)&ace->SidStart);
        seen += (who == user ? std::string("user") : who) + ";";
        if (!fromModeBits) {
            EXPECT_EQ(inherit, (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
                                   (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
                << who;
        }
        EXPECT_NE(0u, ace->Mask) << who;
    }
    if (fromModeBits) {
        EXPECT_EQ("S-1-5-18;user;", seen) << "the user and SYSTEM only (Wine's list from the mode bits)";
    } else {
        EXPECT_EQ("user;S-1-5-18;S-1-5-32-544;", seen) << "the user, SYSTEM and Administrators only";
    }
    LocalFree(descriptor);
}
