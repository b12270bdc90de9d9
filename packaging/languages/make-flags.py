#!/usr/bin/env python3
"""Draws the flag pictures of the shipped languages: <Language>.bmp beside each language file.

The options dialog shows a flag in a slot of 48 x 48 pixels and makes the colour of the picture's
bottom-left pixel transparent. Each picture is therefore 48 x 48, 24 bits per pixel, with the flag
(45 x 30, framed by a thin grey line) in the middle of a magenta ground that no flag uses: the
ground vanishes and the flag keeps all its colours. The pictures are drawn here, pixel by pixel,
from plain shapes; run the script again after changing it and commit the pictures it writes.

Usage: make-flags.py [FOLDER]   (default: the folder of this script)
"""
import os
import struct
import sys

SIZE = 48
FLAG_W, FLAG_H = 45, 30
LEFT, TOP = (SIZE - FLAG_W) // 2, (SIZE - FLAG_H) // 2
GROUND = (255, 0, 255)
FRAME = (96, 96, 96)

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED_IT, GREEN_IT = (206, 43, 55), (0, 146, 70)
RED_DE, GOLD_DE = (221, 0, 0), (255, 206, 0)
BLUE_FR, RED_FR = (0, 85, 164), (239, 65, 53)
RED_ES, YELLOW_ES = (170, 21, 27), (241, 191, 0)
BLUE_UK, RED_UK = (1, 33, 105), (200, 16, 46)


def vertical_tricolour(left, middle, right):
    return lambda x, y: (left, middle, right)[min(3 * x // FLAG_W, 2)]


def horizontal_bands(bands):
    """bands: (colour, share) from the top; the shares add up to the flag's height."""
    def colour(x, y):
        top = 0
        for c, share in bands:
            top += share * FLAG_H
            if y < top:
                return c
        return bands[-1][0]
    return colour


def union_flag(x, y):
    # Proportions of a 2:1 flag, squeezed into the picture's 3:2 box: a blue field, the white
    # saltire with a thin red one, the white cross with the red cross over it.
    u = (x + 0.5) / FLAG_W * 60.0
    v = (y + 0.5) / FLAG_H * 30.0
    cx, cy = 30.0, 15.0
    if abs(u - cx) <= 3 or abs(v - cy) <= 3:
        return RED_UK
    if abs(u - cx) <= 5 or abs(v - cy) <= 5:
        return WHITE
    # The two diagonals of the field, measured across them.
    d1 = abs(v - u / 2.0) / 1.118
    d2 = abs(v - (30.0 - u / 2.0)) / 1.118
    if min(d1, d2) <= 1.2:
        return RED_UK
    if min(d1, d2) <= 3.0:
        return WHITE
    return BLUE_UK


FLAGS = {
    "Italiano": vertical_tricolour(GREEN_IT, WHITE, RED_IT),
    "Français": vertical_tricolour(BLUE_FR, WHITE, RED_FR),
    "Deutsch": horizontal_bands([(BLACK, 1 / 3), (RED_DE, 1 / 3), (GOLD_DE, 1 / 3)]),
    "Español": horizontal_bands([(RED_ES, 1 / 4), (YELLOW_ES, 1 / 2), (RED_ES, 1 / 4)]),
    # The built-in texts: the language is offered under its English name.
    "English": union_flag,
}


def picture(flag):
    """Rows of (r, g, b), top row first."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            fx, fy = x - LEFT, y - TOP
            if not (0 <= fx < FLAG_W and 0 <= fy < FLAG_H):
                row.append(GROUND)
            elif fx in (0, FLAG_W - 1) or fy in (0, FLAG_H - 1):
                row.append(FRAME)
            else:
                row.append(flag(fx, fy))
        rows.append(row)
    return rows


def bmp_bytes(rows):
    """An uncompressed Windows bitmap (BITMAPINFOHEADER), 24 bits, rows stored bottom-up."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + bytes(pixels)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, flag in FLAGS.items():
        path = os.path.join(folder, name + ".bmp")
        with open(path, "wb") as f:
            f.write(bmp_bytes(picture(flag)))
        print(path)


if __name__ == "__main__":
    main()
