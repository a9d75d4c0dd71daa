// SHA-256 through the system's hashing service (CNG), so that the launcher
// carries no hashing code of its own to get wrong.
#include "common/sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdio.h>

// Closes whatever is open, the hash before the provider it came from. Both pointers end up null,
// so a repeated call does nothing, and a null hash is how sha256Feed and sha256Finish recognise a
// digest that has failed.
static void release(Sha256 *h)
{
    if (h->hash) BCryptDestroyHash((BCRYPT_HASH_HANDLE)h->hash);
    if (h->algorithm) BCryptCloseAlgorithmProvider((BCRYPT_ALG_HANDLE)h->algorithm, 0);
    h->hash = nullptr;
    h->algorithm = nullptr;
}

int sha256Start(Sha256 *h)
{
    // The caller's struct may be uninitialised, as in sha256Hex; release must not find stray
    // pointers in it.
    h->algorithm = nullptr;
    h->hash = nullptr;
    BCRYPT_ALG_HANDLE algorithm = NULL;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, NULL, 0);
    if (status != 0) {
        printf("BCryptOpenAlgorithmProvider failed (0x%lx)!\n", (unsigned long)status);
        return 0;
    }
    // Stored before the hash is created, so that release closes the provider if that step fails.
    h->algorithm = algorithm;
    BCRYPT_HASH_HANDLE hash = NULL;
    status = BCryptCreateHash(algorithm, &hash, NULL, 0, NULL, 0, 0);
    if (status != 0) {
        printf("BCryptCreateHash failed (0x%lx)!\n", (unsigned long)status);
        release(h);
        return 0;
    }
    h->hash = hash;
    return 1;
}

int sha256Feed(Sha256 *h, const void *data, size_t size)
{
    if (!h->hash) return 0;
    // BCryptHashData takes a ULONG count: one call per gigabyte keeps every
    // count small.
    const size_t piece = (size_t)1 << 30;
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    for (size_t done = 0; done < size; done += piece) {
        // The last piece is the remainder: 2.5 GB goes in as 1, 1 and 0.5. With size 0 the loop
        // makes no call and the feed succeeds.
        ULONG count = (ULONG)(size - done < piece ? size - done : piece);
        NTSTATUS status = BCryptHashData((BCRYPT_HASH_HANDLE)h->hash, const_cast<PUCHAR>(bytes + done), count, 0);
        if (status != 0) {
            printf("BCryptHashData failed (0x%lx)!\n", (unsigned long)status);
            release(h);
            return 0;
        }
    }
    return 1;
}

int sha256Finish(Sha256 *h, char hex[SHA256_HEX_CAPACITY])
{
    hex[0] = '\0';
    if (!h->hash) {
        release(h);
        return 0;
    }
    uint8_t digest[SHA256_DIGEST_SIZE];
    NTSTATUS status = BCryptFinishHash((BCRYPT_HASH_HANDLE)h->hash, digest, sizeof digest, 0);
    // Released before the status is looked at, so both outcomes leave nothing open.
    release(h);
    if (status != 0) {
        printf("BCryptFinishHash failed (0x%lx)!\n", (unsigned long)status);
        return 0;
    }
    sha256DigestToHex(digest, hex);
    return 1;
}
