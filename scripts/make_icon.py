#!/usr/bin/env python3
"""Draws the project's icon (a feather-blue disc with a white nib) into an
.ico file with 16, 32 and 48 pixel images, 32 bits per pixel."""
import math
import struct
import sys


def pixel(x, y, size):
    c = (size - 1) / 2.0
    r = math.hypot(x - c, y - c) / (size / 2.0)
    if r > 1.0:
        return (0, 0, 0, 0)
    # a slanted nib: a thin band along the diagonal, tapering to a point
    u = ((x - c) + (y - c)) / size      # along the nib
    v = ((x - c) - (y - c)) / size      # across it
    width = 0.16 * (0.55 - u) if u < 0.55 else 0
    if -0.45 < u < 0.55 and abs(v) < width:
        return (255, 255, 255, 255)
    return (0, 128, 192, 255)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b''.join(struct.pack('BBBB', b, g, r, a) for (r, g, b, a) in (pixel(x, y, size) for x in range(size)))
        rows.append(row)
    xor = b''.join(rows)
    mask_row = ((size + 31) // 32) * 4
    andmask = b'\0' * (mask_row * size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    return header + xor + andmask


def main(out):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    data = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    open(out, 'wb').write(data)


if __name__ == '__main__':
    main(sys.argv[1])
