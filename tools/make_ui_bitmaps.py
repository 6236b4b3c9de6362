#!/usr/bin/env python3
"""Draws the pictures the windows load by number into resource/bitmaps/:

  logo.bmp                 the About box's logo (440 x 98, 24-bit)
  bitmap315.bmp, 316.bmp   the selection marker of a display window, not
                           selected and selected (11 x 9, 24-bit)
  icon352.png .. 354.png   the view buttons' icons: details, list, large
                           icons (32 x 32 with transparency)
  icon128.png              the program's icon (32 x 32), in the run-mode
                           dialog
  toolbar128.bmp           the "标准" toolbar's buttons (new, open, save) and
  toolbar338.bmp           the "实验" toolbar's (start, stop, record, zero,
                           zoom out, zoom in, full view, examine, tangent,
                           select region), 16 x 15 each side by side, 24-bit;
                           0xC0C0C0 is transparent

and the desktop's icons of the program and of its experiment files into
tools/desktop/icons/hicolor/<n>x<n>/{apps,mimetypes}/ (48, 64, 128 and 256
pixels), installed with the program.

    python3 tools/make_ui_bitmaps.py
"""
import os
import struct
import zlib
import math

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'resource', 'bitmaps')
DESKTOP = os.path.join(HERE, 'desktop', 'icons', 'hicolor')

# 5 x 7 capitals, row by row.
GLYPHS = {
    'V': ['10001', '10001', '10001', '10001', '01010', '01010', '00100'],
    'A': ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
    'N': ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
    'T': ['11111', '00100', '00100', '00100', '00100', '00100', '00100'],
    'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
    'E': ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
    'L': ['10000', '10000', '10000', '10000', '10000', '10000', '11111'],
}


def canvas(w, h, c):
    return [[c] * w for _ in range(h)]


def box(px, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px[0]), x1)):
            px[y][x] = c


def write_bmp(path, px):
    h, w = len(px), len(px[0])
    pad = (4 - (w * 3) % 4) % 4
    rows = []
    for row in reversed(px):
        rows.append(bytes(v for p in row for v in (p[2], p[1], p[0])) + b'\0' * pad)
    data = b''.join(rows)
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def write_png(path, px):  # px rows of (r, g, b, a)
    h, w = len(px), len(px[0])
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def logo():
    w, h = 440, 98
    px = canvas(w, h, (255, 255, 255))
    blue, light = (30, 90, 170), (200, 220, 240)
    # a small plot: grid and a damped wave
    box(px, 10, 10, 130, 88, (245, 248, 252))
    for gx in range(10, 131, 20):
        box(px, gx, 10, gx + 1, 88, light)
    for gy in range(10, 89, 13):
        box(px, 10, gy, 130, gy + 1, light)
    last = None
    for x in range(10, 130):
        t = (x - 10) / 120.0
        y = int(49 - 32 * math.exp(-2.2 * t) * math.sin(2 * math.pi * 2.5 * t))
        lo, hi = (y, y) if last is None else (min(y, last), max(y, last))
        box(px, x, lo - 1, x + 2, hi + 2, (220, 60, 40))
        last = y
    box(px, 10, 87, 130, 89, blue)
    box(px, 10, 10, 12, 89, blue)
    # the name
    scale, x = 8, 150
    for ch in 'VANTREL':
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(row):
                if bit == '1':
                    box(px, x + gx * 5, 14 + gy * 8, x + gx * 5 + 5, 14 + gy * 8 + 8, blue)
        x += 5 * 5 + 12
    box(px, 150, 80, 150 + 7 * 37 - 12, 83, (220, 60, 40))
    write_bmp(os.path.join(OUT, 'logo.bmp'), px)


def flags():
    off = canvas(11, 9, (255, 255, 255))
    on = canvas(11, 9, (255, 255, 255))
    for y in range(9):
        for x in range(11):
            edge = x in (0, 10) or y in (0, 8)
            if edge:
                off[y][x] = (128, 128, 128)
                on[y][x] = (160, 0, 0)
            else:
                on[y][x] = (230, 40, 30)
    write_bmp(os.path.join(OUT, 'bitmap315.bmp'), off)
    write_bmp(os.path.join(OUT, 'bitmap316.bmp'), on)


def icons():
    clear, dark, fill = (0, 0, 0, 0), (40, 70, 120, 255), (120, 170, 230, 255)

    def icon():
        return canvas(32, 32, clear)

    def frame(px, x0, y0, x1, y1):
        box(px, x0, y0, x1, y1, dark)
        box(px, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)
    details = icon()  # header row and three rows of columns
    box(details, 3, 4, 29, 9, dark)
    for r in range(3):
        y = 12 + r * 6
        frame(details, 3, y, 8, y + 5)
        box(details, 10, y + 2, 18, y + 3, dark)
        box(details, 20, y + 2, 29, y + 3, dark)
    write_png(os.path.join(OUT, 'icon352.png'), details)
    lst = icon()  # small squares with names, two columns
    for col in range(2):
        for r in range(4):
            x, y = 3 + col * 14, 4 + r * 7
            frame(lst, x, y, x + 5, y + 5)
            box(lst, x + 7, y + 2, x + 13, y + 3, dark)
    write_png(os.path.join(OUT, 'icon353.png'), lst)
    large = icon()  # four large squares
    for col in range(2):
        for r in range(2):
            x, y = 3 + col * 14, 3 + r * 14
            frame(large, x, y, x + 12, y + 12)
    write_png(os.path.join(OUT, 'icon354.png'), large)

MASK = (0xC0, 0xC0, 0xC0)
TB_W, TB_H = 16, 15


def tb_disc(px, cx, cy, r, c):  # pixel corners: the toolbar's small discs
    for y in range(len(px)):
        for x in range(len(px[0])):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = c


def ring(px, cx, cy, r0, r1, c):
    for y in range(len(px)):
        for x in range(len(px[0])):
            if r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1:
                px[y][x] = c


def line(px, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        x = round(x0 + (x1 - x0) * i / n)
        y = round(y0 + (y1 - y0) * i / n)
        if 0 <= y < len(px) and 0 <= x < len(px[0]):
            px[y][x] = c


def toolbars():
    black, white = (0, 0, 0), (255, 255, 255)
    blue, navy = (40, 100, 200), (20, 40, 110)
    green, red, dark_red = (20, 160, 40), (220, 30, 30), (150, 0, 0)
    yellow = (240, 200, 60)

    def button():
        return canvas(TB_W, TB_H, MASK)

    def new():
        b = button()
        box(b, 3, 1, 12, 14, black)
        box(b, 4, 2, 11, 13, white)
        box(b, 9, 1, 12, 4, MASK)
        line(b, 9, 1, 12, 4, black)
        return b

    def open_():
        b = button()
        box(b, 1, 4, 7, 6, black)
        box(b, 1, 5, 14, 13, black)
        box(b, 2, 6, 13, 12, yellow)
        return b

    def save():
        b = button()
        box(b, 1, 1, 15, 14, navy)
        box(b, 3, 2, 13, 7, white)
        box(b, 4, 9, 12, 14, (200, 200, 200))
        box(b, 9, 10, 11, 13, navy)
        return b

    def start():
        b = button()
        for x in range(4, 13):
            h = (12 - x) * 6 // 8
            box(b, x, 7 - h, x + 1, 8 + h, green)
        return b

    def stop():
        b = button()
        box(b, 3, 3, 13, 13, red)
        return b

    def record():
        b = button()
        tb_disc(b, 7.5, 7, 5, dark_red)
        tb_disc(b, 7.5, 7, 3, red)
        return b

    def zero():
        b = button()
        ring(b, 7.5, 7, 3.5, 5.5, blue)
        line(b, 2, 13, 13, 13, black)
        return b

    def magnifier(sign):
        b = button()
        ring(b, 6, 6, 3.5, 5, black)
        tb_disc(b, 6, 6, 3.4, white)
        for i in range(4):
            box(b, 9 + i, 9 + i, 11 + i, 11 + i, navy)
        box(b, 4, 6, 9, 7, black)
        if sign == '+':
            box(b, 6, 4, 7, 9, black)
        return b

    def full_view():
        b = button()
        box(b, 2, 2, 14, 13, black)
        box(b, 3, 3, 13, 12, white)
        line(b, 4, 10, 7, 6, blue)
        line(b, 7, 6, 9, 8, blue)
        line(b, 9, 8, 12, 4, blue)
        return b

    def examine():
        b = button()
        box(b, 7, 1, 8, 14, black)
        box(b, 1, 7, 15, 8, black)
        ring(b, 7.5, 7.5, 2.5, 3.5, red)
        return b

    def tangent():
        b = button()
        for x in range(1, 15):  # a hill, touched on its right flank
            y = round(3 + (x - 6) ** 2 / 5)
            box(b, x, y, x + 1, y + 1, blue)
        line(b, 5, 2, 14, 13, red)
        return b

    def select_region():
        b = button()
        for x in range(2, 14):
            if x % 2 == 0:
                b[2][x] = black
                b[12][x] = black
        for y in range(2, 13):
            if y % 2 == 0:
                b[y][2] = black
                b[y][13] = black
        box(b, 4, 4, 12, 11, (170, 200, 240))
        return b

    def strip(buttons):
        px = canvas(TB_W * len(buttons), TB_H, MASK)
        for i, b in enumerate(buttons):
            for y in range(TB_H):
                px[y][i * TB_W:(i + 1) * TB_W] = b[y]
        return px

    write_bmp(os.path.join(OUT, 'toolbar128.bmp'), strip([new(), open_(), save()]))
    write_bmp(os.path.join(OUT, 'toolbar338.bmp'),
              strip([start(), stop(), record(), zero(), magnifier('-'), magnifier('+'),
                     full_view(), examine(), tangent(), select_region()]))


def disc(px, cx, cy, r, c):
    for y in range(len(px)):
        for x in range(len(px[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                px[y][x] = c


def rounded(px, x0, y0, x1, y1, r, c):
    box(px, x0 + r, y0, x1 - r, y1, c)
    box(px, x0, y0 + r, x1, y1 - r, c)
    for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
        for y in range(cy - r, cy + r):
            for x in range(cx - r, cx + r):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    if 0 <= y < len(px) and 0 <= x < len(px[0]):
                        px[y][x] = c


def wave(px, x0, x1, mid, amp, thick, c):
    """The logo's damped wave between x0 and x1 around the row `mid`."""
    last = None
    for x in range(x0, x1):
        t = (x - x0) / float(x1 - x0)
        y = int(round(mid - amp * math.exp(-2.2 * t) * math.sin(2 * math.pi * 2.0 * t)))
        lo, hi = (y, y) if last is None else (min(y, last), max(y, last))
        box(px, x, lo - thick // 2, x + thick, hi + (thick + 1) // 2, c)
        last = y


BLUE = (30, 90, 170, 255)
RED = (220, 60, 40, 255)
WHITE = (255, 255, 255, 255)
GRID = (200, 220, 240, 255)


def program_icon(n):
    """A blue tile with a white plot area, its axes and the red wave."""
    px = canvas(n, n, (0, 0, 0, 0))
    u = n / 32.0
    rounded(px, 0, 0, n, n, max(2, int(5 * u)), BLUE)
    box(px, int(4 * u), int(4 * u), n - int(4 * u), n - int(4 * u), WHITE)
    for g in range(1, 4):
        gx = int(4 * u + g * (n - 8 * u) / 4)
        box(px, gx, int(4 * u), gx + max(1, int(u / 2)), n - int(4 * u), GRID)
    axis = max(1, int(1.5 * u))
    box(px, int(6 * u), int(6 * u), int(6 * u) + axis, n - int(6 * u), BLUE)
    box(px, int(6 * u), n - int(6 * u) - axis, n - int(6 * u), n - int(6 * u), BLUE)
    wave(px, int(7 * u), n - int(6 * u), n // 2, 9 * u, max(2, int(2 * u)), RED)
    return px


def document_icon(n):
    """An experiment file: a page with a folded corner, a small plot and the
    program's tile in the lower corner."""
    px = canvas(n, n, (0, 0, 0, 0))
    u = n / 32.0
    x0, x1, y0, y1 = int(5 * u), n - int(5 * u), int(2 * u), n - int(2 * u)
    fold = int(8 * u)
    edge = (90, 100, 120, 255)
    box(px, x0, y0, x1, y1, edge)
    box(px, x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE)
    for k in range(fold):  # the folded corner
        box(px, x1 - fold + k, y0, x1, y0 + k, (0, 0, 0, 0))
        box(px, x1 - fold + k, y0 + k, x1 - fold + k + 1, y0 + k + 1, edge)
    box(px, x1 - fold, y0, x1 - fold + 1, y0 + fold, edge)
    box(px, x1 - fold, y0 + fold - 1, x1, y0 + fold, edge)
    for r in range(3):  # text lines
        y = int((12 + r * 3) * u)
        box(px, x0 + int(3 * u), y, x1 - int(3 * u), y + max(1, int(u)), GRID)
    wave(px, x0 + int(3 * u), x1 - int(3 * u), int(24 * u), 3.5 * u, max(1, int(1.5 * u)), RED)
    return px


def desktop_icons():
    for n in (48, 64, 128, 256):
        for kind, name, draw in (('apps', 'vantrel', program_icon),
                                 ('mimetypes', 'application-x-vantrel-experiment', document_icon)):
            folder = os.path.join(DESKTOP, '%dx%d' % (n, n), kind)
            os.makedirs(folder, exist_ok=True)
            write_png(os.path.join(folder, name + '.png'), draw(n))
    write_png(os.path.join(OUT, 'icon128.png'), program_icon(32))


if __name__ == '__main__':
    logo()
    flags()
    icons()
    desktop_icons()
    toolbars()
