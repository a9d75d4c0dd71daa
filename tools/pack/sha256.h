// SHA-256 (FIPS 180-4) for the runtime archive digests the launcher checks a
// download against. The packer runs on any build machine, so it carries its
// own implementation rather than a platform hashing service.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct Sha256 {
    uint32_t state[8];
    uint64_t length;  // bytes fed so far
    uint8_t block[64];
    size_t used;      // bytes waiting in block
};

void sha256Start(Sha256 *h);
void sha256Feed(Sha256 *h, const uint8_t *data, size_t length);
// The digest as 64 lower-case hexadecimal digits.
std::string sha256FinishHex(Sha256 *h);

// Digest of a whole file, read in pieces; false with a message when unreadable.
bool sha256File(const std::string &path, std::string *hex, std::string *error);

// True for exactly 64 hexadecimal digits (either case).
bool isSha256Hex(const std::string &text);
