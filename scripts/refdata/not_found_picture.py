#!/usr/bin/env python3
"""Draws Graphics/PictureNotFoundPicture.bmp: the picture shown where a named picture
file is missing. A 24-bit BMP written byte by byte, so nothing beyond Python is needed.

Usage: scripts/refdata/not_found_picture.py [output file]
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.join(HERE, "..", "..", "appdata", "Graphics", "PictureNotFoundPicture.bmp")
SIZE = 96
BACK = (236, 233, 226)
FRAME = (128, 128, 128)
MARK = (190, 40, 40)


def pixel(x, y):
    """A grey frame around a pale field crossed by a red X: plainly "no picture"."""
    edge = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
    if edge < 3:
        return FRAME
    inner = SIZE // 4
    if inner <= x < SIZE - inner and inner <= y < SIZE - inner:
        if abs(x - y) <= 3 or abs(x + y - (SIZE - 1)) <= 3:
            return MARK
    return BACK


def bmp_bytes():
    row_size = (SIZE * 3 + 3) // 4 * 4
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def write(path=DEFAULT):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bmp_bytes())


if __name__ == "__main__":
    write(sys.argv[1] if len(sys.argv) > 1 else DEFAULT)
