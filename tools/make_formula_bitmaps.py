#!/usr/bin/env python3
"""Draws the formula editor's examples picture into resource/bitmaps/:

  bitmap372.bmp      the examples of the formula panel's "示例" window
  bitmap372_en.bmp   the same in English (the English interface loads it)

Each is a 24-bit picture of a few formulas with what they compute and the
rules a formula follows. The texts are set by Pango (pango-view, Debian
package pango1.0-tools) in the font the program ships with
(fonts-wqy-microhei); the rest is stdlib.

    python3 tools/make_formula_bitmaps.py
"""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'resource', 'bitmaps')

FONT = 'WenQuanYi Micro Hei'
WHITE = (255, 255, 255)
INK = (0, 0, 0)
FORMULA = (0, 0, 160)
RULE = (128, 128, 128)
HEAD = (236, 240, 248)

# (formula, what it computes) in each language; the formulas are the same
# but for the history group's name.
EXAMPLES = {
    'zh': {
        'title': '表达式示例',
        'head': ('表达式', '计算'),
        'rows': [
            ('"V"*"I"', '功率：电压乘以电流'),
            ('"U"/"I"', '电阻：电压除以电流'),
            ('0.5*"m"*power("v",2)', '动能'),
            ('sqrt("x"^2+"y"^2)', '到原点的距离'),
            ('-log10("c")', '由氢离子浓度求pH'),
            ('sin("a"*_PI/180)', '角度（度）的正弦'),
            ('if("T">30,1,0)', '条件：T高于30时为1，否则为0'),
            ('"历史1:V"-"V"', '历史1组的V与当前组的V之差'),
            ('derivate("x","t")', 'x对t的导数（速度）'),
        ],
        'notes': [
            '数据列的名称（符号）写在英文双引号中；其他数据组的数据列带组名。',
            '导数只能单独成式：derivate("数据项1","数据项2")。',
        ],
    },
    'en': {
        'title': 'Expression examples',
        'head': ('Expression', 'Computes'),
        'rows': [
            ('"V"*"I"', 'Power: voltage times current'),
            ('"U"/"I"', 'Resistance: voltage over current'),
            ('0.5*"m"*power("v",2)', 'Kinetic energy'),
            ('sqrt("x"^2+"y"^2)', 'Distance from the origin'),
            ('-log10("c")', 'pH from the hydrogen ion concentration'),
            ('sin("a"*_PI/180)', 'Sine of an angle in degrees'),
            ('if("T">30,1,0)', 'Condition: 1 where T is above 30, else 0'),
            ('"History1:V"-"V"', 'V of the group History1 less the current V'),
            ('derivate("x","t")', 'Derivative of x against t (speed)'),
        ],
        'notes': [
            'Data columns are named by their symbols in straight double quotes;',
            'a column of another data group carries the group\'s name.',
            'A derivative stands alone: derivate("column 1","column 2").',
        ],
    },
}


def escape(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')


def read_png(path):
    """Rows of (r, g, b) of an 8-bit RGB or RGBA PNG, over white."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, (depth, ctype)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        row = []
        for x in range(w):
            px = line[x * bpp:(x + 1) * bpp]
            alpha = px[3] if bpp == 4 else 255
            row.append(tuple((v * alpha + 255 * (255 - alpha)) // 255 for v in px[:3]))
        rows.append(row)
    return rows


def render(text, size, colour, bold=False, mono=False):
    """The text set by Pango in black on white, as rows of grey levels
    (0 ink, 255 paper), tinted later."""
    weight = ' Bold' if bold else ''
    family = FONT + (' Mono' if mono else '')
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'text.png')
        subprocess.run(['pango-view', '-q', '--markup', '--font=%s%s %d' % (family, weight, size),
                        '--dpi=96', '--margin=0', '--hinting=full', '--antialias=gray',
                        '--background=#ffffff', '--foreground=#000000', '-o', out,
                        '--text=' + escape(text)], check=True)
        rows = read_png(out)
    return [[sum(p) // 3 for p in row] for row in rows], colour


def blit(px, glyphs, x0, y0):
    grey, colour = glyphs
    for y, row in enumerate(grey):
        for x, v in enumerate(row):
            if v == 255 or not (0 <= y0 + y < len(px) and 0 <= x0 + x < len(px[0])):
                continue
            bg = px[y0 + y][x0 + x]
            k = v / 255.0
            px[y0 + y][x0 + x] = tuple(int(round(c * (1 - k) + b * k)) for c, b in zip(colour, bg))


def box(px, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px[0]), x1)):
            px[y][x] = c


def picture(lang):
    t = EXAMPLES[lang]
    title = render(t['title'], 11, INK, bold=True)
    heads = [render(h, 9, INK, bold=True) for h in t['head']]
    rows = [(render(f, 9, FORMULA, mono=True), render(m, 9, INK)) for f, m in t['rows']]
    notes = [render(n, 9, INK) for n in t['notes']]
    pad, gap = 12, 16
    line = max(len(g[0]) for pair in rows for g in pair) + 6
    col = max(len(f[0][0]) for f, _ in rows + [(heads[0], None)]) + gap
    width = pad + col + max(len(m[0][0]) for _, m in rows + [(None, heads[1])]) + pad
    width = max(width, pad + max(len(n[0][0]) for n in notes) + pad, 2 * pad + len(title[0][0]))
    height = pad + len(title[0]) + 10 + line * (len(rows) + 1) + 10 + sum(len(n[0]) + 3 for n in notes) + pad
    px = [[WHITE] * width for _ in range(height)]
    y = pad
    blit(px, title, pad, y)
    y += len(title[0]) + 10
    box(px, pad - 4, y, width - pad + 4, y + line, HEAD)
    blit(px, heads[0], pad, y + 3)
    blit(px, heads[1], pad + col, y + 3)
    y += line
    for formula, meaning in rows:
        blit(px, formula, pad, y + 3)
        blit(px, meaning, pad + col, y + 3)
        y += line
        box(px, pad - 4, y - 1, width - pad + 4, y, (220, 220, 220))
    box(px, pad + col - gap // 2, y - line * (len(rows) + 1), pad + col - gap // 2 + 1, y, (220, 220, 220))
    y += 10
    for note in notes:
        blit(px, note, pad, y)
        y += len(note[0]) + 3
    # A thin frame.
    box(px, 0, 0, width, 1, RULE)
    box(px, 0, height - 1, width, height, RULE)
    box(px, 0, 0, 1, height, RULE)
    box(px, width - 1, 0, width, height, RULE)
    return px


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


if __name__ == '__main__':
    write_bmp(os.path.join(OUT, 'bitmap372.bmp'), picture('zh'))
    write_bmp(os.path.join(OUT, 'bitmap372_en.bmp'), picture('en'))
