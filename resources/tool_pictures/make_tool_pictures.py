#!/usr/bin/env python3
"""Draws the outline window's tool cursors (32 x 32, each with its hot spot) and the lock
bar's icons 306 to 312 (14 x 14), and writes them as PNG files with an alpha channel next to
this script.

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
    def __init__(self, size):
        self.size = size
        self.pixels = [[CLEAR] * size for _ in range(size)]

    def dot(self, x, y, colour=INK):
        if 0 <= x < self.size and 0 <= y < self.size:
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
        for y in range(self.size):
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
        inked = {(x, y) for y in range(self.size) for x in range(self.size) if self.pixels[y][x] != CLEAR}
        for x, y in inked:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if (nx, ny) not in inked and 0 <= nx < self.size and 0 <= ny < self.size:
                        self.pixels[ny][nx] = RIM

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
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


if __name__ == "__main__":
    main()
