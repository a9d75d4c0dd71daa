/*
 * Hashes a memory block through Windows CNG and writes the digest as hexadecimal text. One status
 * value carries the first failure past the remaining steps, so an opened provider and a created
 * hash are released on success and failure alike.
 */
#include "download/archive_digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdio.h>

int archiveSha256(const unsigned char *data, int size, char hex[65])
{
    // Every failure return leaves the caller an empty string.
    hex[0] = '\0';
    BCRYPT_ALG_HANDLE algorithm = NULL;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, NULL, 0);
    if (status != 0) {
        printf("BCryptOpenAlgorithmProvider failed (0x%lx)!\n", (unsigned long)status);
        return 0;
    }
    BCRYPT_HASH_HANDLE hash = NULL;
    unsigned char digest[32];
    // With no object buffer given, CNG allocates the hash object's memory itself;
    // BCryptDestroyHash releases it.
    status = BCryptCreateHash(algorithm, &hash, NULL, 0, NULL, 0, 0);
    if (status != 0) {
        printf("BCryptCreateHash failed (0x%lx)!\n", (unsigned long)status);
    } else {
        // BCryptHashData takes a count of at most ULONG_MAX: one call per
        // gigabyte keeps every count small.
        const int piece = 1 << 30;
        for (int done = 0; status == 0 && done < size; done += piece) {
            ULONG count = (ULONG)(size - done < piece ? size - done : piece);
            status = BCryptHashData(hash, const_cast<PUCHAR>(data + done), count, 0);
            if (status != 0) printf("BCryptHashData failed (0x%lx)!\n", (unsigned long)status);
        }
        if (status == 0) {
            status = BCryptFinishHash(hash, digest, sizeof digest, 0);
            if (status != 0) printf("BCryptFinishHash failed (0x%lx)!\n", (unsigned long)status);
        }
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    // digest is filled only when status is still 0.
    if (status != 0) return 0;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++) {
        // High nibble first: byte 0x3f becomes "3f".
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    hex[64] = '\0';
    return 1;
}
