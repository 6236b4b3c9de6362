#!/usr/bin/env python3
"""Draws the sensor pictures resource/bitmaps/<code>.bmp (48 x 48, 24-bit,
white background, which the sensor list treats as transparent): a probe in
the colour of the type's interface class with the type code on it. The
classes are read from resource/settings/sensors.kcfg.

    python3 tools/make_sensor_bitmaps.py
"""
import os
import struct

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
SIZE = 48
CLASS_COLOURS = {0: (150, 150, 150), 1: (40, 100, 200), 2: (40, 150, 70),
                 3: (220, 130, 30), 4: (200, 50, 50), 5: (30, 150, 150),
                 6: (130, 60, 170)}
DIGITS = ['111101101101111', '010110010010111', '111001111100111', '111001111001111',
          '101101111001001', '111100111001111', '111100111101111', '111001001001001',
          '111101111101111', '111101111001111']  # 3 x 5, row by row


def picture(code, cls):
    px = [[(255, 255, 255)] * SIZE for _ in range(SIZE)]

    def box(x0, y0, x1, y1, c, round_corner=False):
        for y in range(y0, y1):
            for x in range(x0, x1):
                corner = round_corner and (x in (x0, x1 - 1)) and (y in (y0, y1 - 1))
                if not corner:
                    px[y][x] = c
    body = CLASS_COLOURS.get(cls, CLASS_COLOURS[0])
    dark = tuple(v // 2 for v in body)
    box(7, 5, 41, 31, dark, True)        # outline
    box(8, 6, 40, 30, body, True)        # probe body
    box(22, 31, 26, 40, (70, 70, 70))    # cable
    box(18, 40, 30, 45, (40, 40, 40))    # plug
    text = str(code)
    width = len(text) * 12 - 3
    x = (SIZE - width) // 2
    for ch in text:
        glyph = DIGITS[int(ch)]
        for gy in range(5):
            for gx in range(3):
                if glyph[gy * 3 + gx] == '1':
                    box(x + gx * 3, 10 + gy * 3, x + gx * 3 + 3, 10 + gy * 3 + 3, (255, 255, 255))
        x += 12
    return px


def write_bmp(path, px):
    row = SIZE * 3  # 144 bytes, already a multiple of 4
    data = b''.join(bytes(v for p in reversed_row for v in (p[2], p[1], p[0]))
                    for reversed_row in reversed(px))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    assert len(data) == row * SIZE
    with open(path, 'wb') as f:
        f.write(header + info + data)


def main():
    classes = {}
    with open(os.path.join(TOP, 'resource', 'settings', 'sensors.kcfg'), encoding='utf-8-sig') as f:
        for line in f:
            fields = line.rstrip('\r\n').split('\t')
            if len(fields) > 3 and fields[0].lstrip('-').isdigit() and int(fields[0]) >= 0:
                classes[len(classes)] = int(fields[3] or 0)
    out = os.path.join(TOP, 'resource', 'bitmaps')
    os.makedirs(out, exist_ok=True)
    for code in range(1, 82):
        write_bmp(os.path.join(out, '%d.bmp' % code), picture(code, classes.get(code, 0)))


if __name__ == '__main__':
    main()
