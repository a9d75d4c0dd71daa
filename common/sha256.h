// SHA-256 digests as 64 lower-case hexadecimal digits: the runtime archive is
// checked against one before anything of it is unpacked, and the packer
// computes the one it stores. On Windows the hashing is the system's (CNG);
// elsewhere (the packer on a build machine) it is portable code. Both pass the
// same known-answer table.
//
// Implemented by sha256_hex.cpp together with sha256_cng.cpp (Windows) or
// sha256_portable.cpp (other systems).
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { SHA256_DIGEST_SIZE = 32, SHA256_HEX_CAPACITY = 65 };

struct Sha256 {
#ifdef _WIN32
    void *algorithm;  // the CNG algorithm provider, null when not open
    void *hash;       // the CNG hash object, null when not open
#else
    uint32_t state[8];
    uint64_t length;  // bytes fed so far
    uint8_t block[64];
    size_t used;      // bytes waiting in block
#endif
};

// Starts a digest. 1 on success; 0 after a logged failure of the system's
// hashing (nothing is left open).
int sha256Start(Sha256 *h);

// Feeds size bytes. 0 after a logged failure; the digest is then abandoned
// (released) and sha256Finish answers 0.
int sha256Feed(Sha256 *h, const void *data, size_t size);

// Ends the digest, writing 64 lower-case hexadecimal digits and a NUL into
// hex, and releases it. 0 (hex empty) when the digest failed.
int sha256Finish(Sha256 *h, char hex[SHA256_HEX_CAPACITY]);

// The digest of size bytes at data in one call. 0 after a logged failure.
int sha256Hex(const void *data, size_t size, char hex[SHA256_HEX_CAPACITY]);

// 1 when text is exactly 64 hexadecimal digits (either case).
int isSha256Hex(const char *text);

// The 32 digest bytes as hexadecimal text (used by both implementations).
void sha256DigestToHex(const uint8_t digest[SHA256_DIGEST_SIZE], char hex[SHA256_HEX_CAPACITY]);
