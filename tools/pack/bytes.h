// Byte buffers and little-endian field access, the way every PE and resource
// structure is stored. Readers check bounds; callers check them first.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// True when [offset, offset + length) lies inside a buffer of size bytes.
inline bool inBounds(size_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

inline uint16_t readU16(const Bytes &b, size_t at)
{
    return (uint16_t)(b[at] | (b[at + 1] << 8));
}

inline uint32_t readU32(const Bytes &b, size_t at)
{
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) |
           ((uint32_t)b[at + 3] << 24);
}

inline void writeU16(Bytes &b, size_t at, uint16_t v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

inline void writeU32(Bytes &b, size_t at, uint32_t v)
{
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
    b[at + 2] = (uint8_t)(v >> 16);
    b[at + 3] = (uint8_t)(v >> 24);
}

inline void appendU16(Bytes &b, uint16_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

inline void appendU32(Bytes &b, uint32_t v)
{
    appendU16(b, (uint16_t)v);
    appendU16(b, (uint16_t)(v >> 16));
}

inline void appendBytes(Bytes &b, const uint8_t *data, size_t length)
{
    b.insert(b.end(), data, data + length);
}

// Pads with zero bytes up to the next multiple of alignment (a power of two).
inline void padTo(Bytes &b, size_t alignment)
{
    while (b.size() % alignment != 0) b.push_back(0);
}

inline uint64_t alignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// UTF-16 text as stored in resources (no terminator unless appended).
typedef std::u16string Utf16;

inline void appendUtf16(Bytes &b, const Utf16 &text)
{
    for (char16_t c : text) appendU16(b, (uint16_t)c);
}
