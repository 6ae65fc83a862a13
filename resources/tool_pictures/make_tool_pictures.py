#!/usr/bin/env python3
"""Draws the outline window's tool cursors (32 x 32, each with its hot spot), the lock bar's
icons 306 to 312 (14 x 14) and the tool palettes' pictures (26 x 26, one per tool display
number n: bitmap n + 1 as a raised button, bitmap n + 101 pressed), and writes them as PNG
files next to this script.

Every picture is a short list of strokes on a pixel grid (x right, y down), inked black; the
cursors get a one-pixel white rim so that they show on any background. The pictures are
reviewed and changed here, never by hand in an image editor. Run it again after a change and
commit the PNG files it writes; the build takes the files as they are (resources/cursors.qres
names them with their hot spots).
"""
import math
import os
import struct
import zlib

CLEAR = (0, 0, 0, 0)
INK = (0, 0, 0, 255)
RIM = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
ACCENT = (0, 90, 200, 255)


class Picture:
    """A square picture of `size` pixels, or `size` wide and `height` high."""

    def __init__(self, size, background=CLEAR, height=None):
        self.size = size
        self.height = size if height is None else height
        self.pixels = [[background] * size for _ in range(self.height)]

    def dot(self, x, y, colour=INK):
        if 0 <= x < self.size and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, colour=INK):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def polyline(self, points, colour=INK, closed=False):
        ends = list(zip(points, points[1:] + (points[:1] if closed else [])))
        for (x0, y0), (x1, y1) in ends:
            self.line(x0, y0, x1, y1, colour)

    def box(self, x0, y0, x1, y1, colour=INK, filled=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if filled or x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, colour)

    def arc(self, cx, cy, r, start, end, colour=INK):
        """Degrees counter-clockwise from +x, y up on the screen."""
        for i in range(65):
            a = math.radians(start + (end - start) * i / 64)
            self.dot(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), colour)

    def fill_polygon(self, points, colour=INK):
        for y in range(self.height):
            for x in range(self.size):
                inside = False
                for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                    if (y0 > y + 0.5) != (y1 > y + 0.5):
                        cross = x0 + (y + 0.5 - y0) * (x1 - x0) / (y1 - y0)
                        if cross > x + 0.5:
                            inside = not inside
                if inside:
                    self.dot(x, y, colour)
        self.polyline(points, colour, closed=True)

    def rim(self):
        """White around the ink, so that the cursor shows on black as on white."""
        inked = {(x, y) for y in range(self.height) for x in range(self.size) if self.pixels[y][x] != CLEAR}
        for x, y in inked:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if (nx, ny) not in inked and 0 <= nx < self.size and 0 <= ny < self.height:
                        self.pixels[ny][nx] = RIM

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


# Cursors: name -> (hot spot, drawing). Each drawing puts its working point on the hot spot.
def arrow(p):
    p.fill_polygon([(1, 1), (1, 17), (5, 13), (8, 20), (10, 19), (7, 12), (12, 12)])


def cross(p):
    p.line(0, 5, 10, 5)
    p.line(5, 0, 5, 10)


def chainsaw(p):
    # A knife blade whose edge starts at the hot spot, with its handle up and right.
    p.fill_polygon([(8, 16), (20, 9), (22, 12)])
    p.box(21, 6, 29, 9, filled=True)


def star(p):
    for k in range(4):
        a = math.radians(45 * k)
        dx, dy = round(6 * math.cos(a)), round(6 * math.sin(a))
        p.line(7 - dx, 7 - dy, 7 + dx, 7 + dy)


def hand(p):
    p.box(4, 8, 13, 16, filled=True)
    for x in (4, 7, 10, 13):
        p.line(x, 2, x, 8)
    p.line(1, 9, 4, 12)


def lens(p):
    p.arc(6, 6, 5, 0, 360)
    p.line(10, 10, 16, 16)
    p.line(11, 10, 17, 16)


def magnify_plus(p):
    lens(p)
    p.line(4, 6, 8, 6)
    p.line(6, 4, 6, 8)


def magnify_minus(p):
    lens(p)
    p.line(4, 6, 8, 6)


def ruler(p):
    p.polyline([(1, 30), (25, 6), (29, 10), (5, 30)], closed=True)
    for k in range(1, 6):
        x, y = 3 + 4 * k, 28 - 4 * k
        p.line(x, y, x + 2, y + 2)


def pencil(p):
    p.fill_polygon([(2, 30), (4, 24), (8, 28)])
    p.polyline([(4, 24), (22, 6), (26, 10), (8, 28)], closed=True)
    p.line(20, 8, 24, 12)


def eraser(p):
    p.fill_polygon([(7, 21), (15, 13), (20, 18), (12, 26)])
    p.polyline([(15, 13), (22, 6), (27, 11), (20, 18)], closed=True)


def transpose(p):
    p.line(0, 0, 12, 12)
    p.line(0, 0, 5, 0)
    p.line(0, 0, 0, 5)
    p.line(12, 12, 7, 12)
    p.line(12, 12, 12, 7)


CURSORS = {
    "arrow": ((1, 1), arrow),
    "cross": ((5, 5), cross),
    "chainsaw": ((8, 16), chainsaw),
    "star": ((7, 7), star),
    "Hand": ((8, 8), hand),
    "MagnifyPlus": ((6, 6), magnify_plus),
    "MagnifyMinus": ((6, 6), magnify_minus),
    "MagnifyEmpty": ((6, 6), lens),
    "Ruler": ((1, 30), ruler),
    "Pencil": ((2, 30), pencil),
    "Eraser": ((7, 21), eraser),
    "Transpose": ((0, 0), transpose),
}


# Lock bar icons, 14 x 14: path direction (clockwise, counter-clockwise, unknown), keyboard
# lock (locked, unlocked), info bar (shown, hidden).
def turning(p, clockwise, colour=INK):
    p.arc(7, 7, 5, 100, 360 + 60, colour)
    if clockwise is None:
        return
    # The head at the arc's end (60 degrees) for counter-clockwise, at its start for clockwise.
    if clockwise:
        x, y = round(7 + 5 * math.cos(math.radians(100))), round(7 - 5 * math.sin(math.radians(100)))
        p.line(x, y, x + 3, y - 1, colour)
        p.line(x, y, x + 2, y + 2, colour)
    else:
        x, y = round(7 + 5 * math.cos(math.radians(60))), round(7 - 5 * math.sin(math.radians(60)))
        p.line(x, y, x - 3, y - 1, colour)
        p.line(x, y, x - 1, y + 3, colour)


def padlock(p, locked):
    p.box(3, 7, 10, 12, filled=True)
    if locked:
        p.arc(7, 7, 3, 0, 180)
    else:
        p.arc(10, 6, 3, 0, 180)


def info_bar(p, shown):
    p.box(1, 3, 12, 10, ACCENT if shown else GREY, filled=shown)
    if shown:
        p.line(6, 5, 6, 5, RIM)
        p.line(6, 7, 6, 8, RIM)


ICONS = {
    306: lambda p: turning(p, True),
    307: lambda p: turning(p, False),
    308: lambda p: turning(p, None, GREY),
    309: lambda p: padlock(p, True),
    310: lambda p: padlock(p, False),
    311: lambda p: info_bar(p, True),
    312: lambda p: info_bar(p, False),
}


# Tool palette pictures, 26 x 26: the drawing goes within 4..21 on both axes, inked with the
# colour given; the button's face and edges are drawn around it.
FACE = (192, 192, 192, 255)
LIGHT = (255, 255, 255, 255)
SHADOW = (128, 128, 128, 255)
DARK = (64, 64, 64, 255)


def button(draw, pressed):
    p = Picture(26, SHADOW if pressed else FACE)
    top_left, bottom_right = (DARK, LIGHT) if pressed else (LIGHT, DARK)
    p.line(0, 0, 25, 0, top_left)
    p.line(0, 0, 0, 25, top_left)
    p.line(25, 1, 25, 25, bottom_right)
    p.line(1, 25, 25, 25, bottom_right)
    draw(p, LIGHT if pressed else INK)
    return p


def wave(p, c, thick=False):
    for x in range(4, 22):
        y = round(13 - 5 * math.sin((x - 4) * math.pi / 9))
        p.dot(x, y, c)
        if thick and 8 <= x <= 17:
            p.dot(x, y + 1, c)
            p.dot(x, y - 1, c)


def quarter(p, c, flipped, concave, closed):
    """A quarter ellipse from the top-left to the bottom-right corner of 5..20."""
    cx, cy = (20, 5) if concave != flipped else (5, 20)
    if flipped:
        cx = 25 - cx
    start = {(5, 20): 0, (20, 5): 180, (20, 20): 90, (5, 5): 270}[(cx, cy)]
    for i in range(41):
        a = math.radians(start + 90 * i / 40)
        p.dot(round(cx + 15 * math.cos(a)), round(cy - 15 * math.sin(a)), c)
    if closed:
        for end in ((cx + 15 * (1 if cx < 13 else -1), cy), (cx, cy + 15 * (1 if cy < 13 else -1))):
            p.line(cx, cy, round(end[0]), round(end[1]), c)


def point_tool(p, c, mark):
    p.arc(12, 14, 8, 20, 160, c)
    if mark == "curve":
        p.arc(12, 6, 2, 0, 360, c)
    elif mark == "corner":
        p.box(10, 4, 14, 8, c)
    else:
        p.polyline([(12, 4), (15, 9), (9, 9)], c, closed=True)


def arrow_head(p, c, x, y, dx, dy):
    p.line(x, y, x - 3 * dx + 2 * dy, y - 3 * dy + 2 * dx, c)
    p.line(x, y, x - 3 * dx - 2 * dy, y - 3 * dy - 2 * dx, c)


PALETTE = {
    100: lambda p, c: p.fill_polygon([(8, 4), (8, 18), (11, 15), (13, 20), (15, 19), (13, 14), (17, 14)], c),
    101: lambda p, c: (p.box(7, 11, 17, 19, c, filled=True), [p.line(x, 5, x, 11, c) for x in (7, 10, 13, 16)],
                       p.line(4, 12, 7, 15, c)),
    103: lambda p, c: (p.line(7, 5, 18, 5, c), p.line(7, 20, 18, 20, c), p.line(4, 8, 4, 17, c),
                       p.line(21, 8, 21, 17, c), p.arc(7, 8, 3, 90, 180, c), p.arc(18, 8, 3, 0, 90, c),
                       p.arc(7, 17, 3, 180, 270, c), p.arc(18, 17, 3, 270, 360, c)),
    139: lambda p, c: p.polyline([(round(13 + (8 if k % 2 == 0 else 4) * math.sin(math.radians(36 * k))),
                                   round(13 - (8 if k % 2 == 0 else 4) * math.cos(math.radians(36 * k))))
                                  for k in range(10)], c, closed=True),
    104: lambda p, c: [p.dot(round(13 + 9 * math.cos(math.radians(a))), round(13 - 6 * math.sin(math.radians(a))), c)
                       for a in range(0, 360, 4)],
    105: lambda p, c: (p.line(5, 20, 20, 5, c), p.box(4, 19, 6, 21, c, filled=True), p.box(19, 4, 21, 6, c, filled=True)),
    106: lambda p, c: wave(p, c),
    137: lambda p, c: wave(p, c, thick=True),
    138: lambda p, c: [p.line(6 + k, 18 - k, 10 + k, 14 - k, c) for k in range(0, 10, 2)],
    107: lambda p, c: (p.polyline([(13, 4), (18, 12), (13, 21), (8, 12)], c, closed=True), p.line(13, 12, 13, 21, c),
                       p.dot(13, 11, c)),
    108: lambda p, c: (p.fill_polygon([(4, 19), (15, 10), (17, 13)], c), p.box(16, 6, 21, 9, c, filled=True)),
    109: lambda p, c: point_tool(p, c, "curve"),
    110: lambda p, c: point_tool(p, c, "corner"),
    111: lambda p, c: point_tool(p, c, "tangent"),
    112: lambda p, c: (p.arc(13, 13, 7, 30, 330, c), arrow_head(p, c, 19, 9, 0, -1)),
    113: lambda p, c: (p.line(13, 4, 13, 21, c), p.polyline([(11, 6), (11, 19), (4, 19)], c, closed=True),
                       p.fill_polygon([(15, 6), (15, 19), (22, 19)], c)),
    114: lambda p, c: (p.box(4, 13, 11, 20, c), p.box(4, 5, 20, 20, c), p.line(9, 15, 17, 8, c), arrow_head(p, c, 17, 8, 1, -1)),
    115: lambda p, c: p.polyline([(9, 6), (21, 6), (16, 19), (4, 19)], c, closed=True),
    116: lambda p, c: (p.polyline([(4, 17), (17, 4), (21, 8), (8, 21)], c, closed=True),
                       [p.line(6 + 3 * k, 15 - 3 * k, 8 + 3 * k, 17 - 3 * k, c) for k in range(1, 5)]),
    117: lambda p, c: (p.arc(10, 10, 6, 0, 360, c), p.line(14, 14, 20, 20, c), p.line(15, 14, 21, 20, c)),
    140: lambda p, c: p.polyline([(9, 6), (16, 6), (21, 19), (4, 19)], c, closed=True),
    141: lambda p, c: quarter(p, c, False, False, True),
    142: lambda p, c: quarter(p, c, True, False, True),
    143: lambda p, c: quarter(p, c, False, True, True),
    144: lambda p, c: quarter(p, c, True, True, True),
    145: lambda p, c: quarter(p, c, False, False, False),
    146: lambda p, c: quarter(p, c, True, False, False),
    # The bitmap tools: pixels drawn as 2 x 2 squares.
    128: lambda p, c: [p.box(4 + 2 * k, 20 - 2 * k - (k % 2), 5 + 2 * k, 21 - 2 * k - (k % 2), c, filled=True)
                       for k in range(9)],
    136: lambda p, c: PALETTE[101](p, c),
    129: lambda p, c: (p.fill_polygon([(4, 21), (5, 17), (8, 20)], c), p.polyline([(5, 17), (16, 6), (19, 9), (8, 20)], c, closed=True)),
    130: lambda p, c: (p.fill_polygon([(5, 16), (11, 10), (16, 15), (10, 21)], c),
                       p.polyline([(11, 10), (16, 5), (21, 10), (16, 15)], c, closed=True)),
    131: lambda p, c: [p.dot(x, y, c) for x in range(4, 22) for y in range(5, 21)
                       if (x in (4, 21) or y in (5, 20)) and (x + y) % 4 < 2],
    133: lambda p, c: (p.line(13, 4, 13, 21, c), p.line(4, 13, 21, 13, c), arrow_head(p, c, 13, 4, 0, -1),
                       arrow_head(p, c, 13, 21, 0, 1), arrow_head(p, c, 4, 13, -1, 0), arrow_head(p, c, 21, 13, 1, 0)),
    134: lambda p, c: PALETTE[116](p, c),
    135: lambda p, c: PALETTE[117](p, c),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (_, draw) in CURSORS.items():
        p = Picture(32)
        draw(p)
        p.rim()
        with open(os.path.join(here, "cursor_%s.png" % name.lower()), "wb") as f:
            f.write(p.png())
    for number, draw in ICONS.items():
        p = Picture(14)
        draw(p)
        with open(os.path.join(here, "lock_icon_%d.png" % number), "wb") as f:
            f.write(p.png())
    for number, draw in PALETTE.items():
        for pressed, offset in ((False, 1), (True, 101)):
            with open(os.path.join(here, "palette_%d.png" % (number + offset)), "wb") as f:
                f.write(button(draw, pressed).png())


if __name__ == "__main__":
    main()
