#!/usr/bin/env python3
"""Draws the Geiger-counter window's pictures into resource/bitmaps/:

  bitmap382.bmp   the warning sign shown when a minute counts above 80
                  (48 x 48, 24-bit)
  bitmap383.bmp   the beep switch, sound off (32 x 32, 24-bit)
  bitmap384.bmp   the beep switch, sound on (32 x 32, 24-bit)

    python3 tools/make_special_bitmaps.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ui_bitmaps import OUT, box, canvas, write_bmp  # noqa: E402

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def warning():
    n = 48
    px = canvas(n, n, WHITE)
    # A yellow triangle with a black rim and an exclamation mark.
    for y in range(4, 44):
        half = (y - 4) * 22 // 40
        for x in range(24 - half - 1, 24 + half + 1):
            rim = x <= 24 - half or x >= 24 + half - 1 or y >= 41
            px[y][x] = BLACK if rim else (255, 210, 0)
    box(px, 22, 16, 26, 32, BLACK)
    box(px, 22, 35, 26, 39, BLACK)
    write_bmp(os.path.join(OUT, 'bitmap382.bmp'), px)


def speaker(on):
    n = 32
    px = canvas(n, n, WHITE)
    dark = (40, 40, 40)
    box(px, 5, 12, 11, 20, dark)
    for x in range(11, 18):
        d = x - 11
        box(px, x, 12 - d, x + 1, 20 + d, dark)
    if on:
        green = (0, 150, 0)
        for r in (5, 9):
            for y in range(16 - r, 16 + r + 1):
                dx = int((r * r - (y - 16) ** 2) ** 0.5)
                box(px, 19 + dx, y, 21 + dx, y + 1, green)
    else:
        red = (210, 30, 30)
        for i in range(10):
            box(px, 19 + i, 11 + i, 21 + i, 12 + i, red)
            box(px, 28 - i, 11 + i, 30 - i, 12 + i, red)
    write_bmp(os.path.join(OUT, 'bitmap384.bmp' if on else 'bitmap383.bmp'), px)


if __name__ == '__main__':
    warning()
    speaker(False)
    speaker(True)
