// The SHA-256 known-answer table. The same file is built twice: under Wine
// against the system's hashing (the launcher's) and natively against the
// portable code (the packer's on a build machine).
#include <gtest/gtest.h>

#include <string>

#include "common/sha256.h"

// Runs text through the streaming calls in order, start, feeds, then finish, handing over at most
// piece bytes at a time. The loop advances by piece, so piece must not be zero. An empty text
// never enters the loop, and finish then follows start directly.
static std::string digestOf(const std::string &text, size_t piece)
{
    Sha256 h;
    EXPECT_EQ(1, sha256Start(&h));
    for (size_t at = 0; at < text.size(); at += piece) {
        // The last piece is whatever remains: 1000000 bytes in pieces of 63 end with a feed of 1
        // byte.
        size_t n = text.size() - at < piece ? text.size() - at : piece;
        EXPECT_EQ(1, sha256Feed(&h, text.data() + at, n));
    }
    char hex[SHA256_HEX_CAPACITY];
    EXPECT_EQ(1, sha256Finish(&h, hex));
    return hex;
}

TEST(Sha256, KnownVectors)
{
    struct Case {
        std::string input;
        const char *digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases) {
        // One byte at a time, then one below, at and one above the 64-byte block, so that input is
        // carried over between feeds; the last size takes each input in a single feed.
        for (size_t piece : {(size_t)1, (size_t)63, (size_t)64, (size_t)65, (size_t)1000000}) {
            EXPECT_EQ(digestOf(c.input, piece), c.digest) << "length " << c.input.size() << " piece " << piece;
        }
        char hex[SHA256_HEX_CAPACITY];
        EXPECT_EQ(1, sha256Hex(c.input.data(), c.input.size(), hex));
        EXPECT_STREQ(c.digest, hex) << "length " << c.input.size() << " in one call";
    }
}

TEST(Sha256, PaddingBoundariesAgreeHoweverFed)
{
    // Lengths around the 56-byte padding limit and the 64-byte block.
    for (size_t length : {55, 56, 57, 63, 64, 65, 119, 120, 121, 127, 128}) {
        std::string text(length, 'q');
        // 31 is odd, so the bytes repeat only after 256 positions and all differ within a text: 7,
        // 38, 69 and so on. A byte lost or moved between feeds therefore changes the input hashed.
        for (size_t i = 0; i < length; i++) text[i] = (char)(i * 31 + 7);
        std::string whole = digestOf(text, length ? length : 1);
        EXPECT_EQ(digestOf(text, 1), whole) << length;
        EXPECT_EQ(digestOf(text, 7), whole) << length;
        EXPECT_EQ(whole.size(), 64u);
    }
    // The loop shows only that the feedings agree with each other; these fixed digests tie the
    // results to SHA-256. With the 0x80 byte and the 8-byte length, 55 bytes fill one block
    // exactly, while 56 need a second.
    EXPECT_EQ(digestOf(std::string(55, 'a'), 55), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(digestOf(std::string(56, 'a'), 56), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    EXPECT_EQ(digestOf(std::string(64, 'a'), 64), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}

TEST(Sha256, HexCheck)
{
    const std::string lower(64, 'a');
    struct Case {
        std::string text;
        int ok;
    } cases[] = {
        {"", 0},
        {lower, 1},
        {std::string(64, 'F'), 1},
        {"0123456789abcdefABCDEF" + std::string(42, '0'), 1},
        {"0123456789ABCDEFabcdef0123456789ABCDEFabcdef0123456789abcdef0123", 1},
        {std::string(63, 'a'), 0},
        {std::string(65, 'a'), 0},
        {std::string(63, 'a') + "g", 0},
        {std::string(63, 'a') + " ", 0},
    };
    // No length is passed, so the 63 and 65 character rows depend on the check finding the end of
    // the text itself.
    for (const Case &c : cases) EXPECT_EQ(c.ok, isSha256Hex(c.text.c_str())) << "\"" << c.text << "\"";
}
