#!/usr/bin/env python3
"""Draws the feedback bar's icons (bitmaps 154 to 171 of the outline window) and writes them
as PNG files next to this script: 31 x 15 pixels, magenta where the bar shows through.

Each icon is a short list of strokes on a pixel grid (x right, y down), so the pictures are
reviewed and changed here, never by hand in an image editor. Run it again after a change and
commit the PNG files it writes; the build takes the files as they are.
"""
import math
import os
import struct
import zlib

WIDTH, HEIGHT = 31, 15
MAGENTA = (255, 0, 255)
INK = (40, 40, 40)
ACCENT = (0, 90, 200)
MARK = (200, 40, 40)


class Icon:
    def __init__(self):
        self.pixels = [[MAGENTA] * WIDTH for _ in range(HEIGHT)]

    def dot(self, x, y, colour=INK):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, colour=INK, dash=0):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            if dash and (i // dash) % 2:
                continue
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def box(self, x0, y0, x1, y1, colour=INK, filled=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if filled or x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, colour)

    def circle(self, cx, cy, r, colour=INK):
        for i in range(64):
            a = 2 * math.pi * i / 64
            self.dot(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), colour)

    def arc(self, cx, cy, r, start, end, colour=INK):
        for i in range(33):
            a = math.radians(start + (end - start) * i / 32)
            self.dot(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), colour)

    def head(self, x, y, dx, dy, colour=INK, size=3):
        """An open arrow head at (x, y) pointing along (dx, dy), one of the four axes."""
        for i in range(1, size + 1):
            if dx:
                self.dot(x - dx * i, y - i, colour)
                self.dot(x - dx * i, y + i, colour)
            else:
                self.dot(x - i, y - dy * i, colour)
                self.dot(x + i, y - dy * i, colour)

    def pointer(self, x, y, colour=INK):
        """The mouse pointer, its tip at (x, y)."""
        rows = ["X", "XX", "X.X", "X..X", "X...X", "X....X", "X..XXX", "X.X", "XX", "X"]
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "X":
                    self.dot(x + i, y + j, colour)
                elif c == ".":
                    self.dot(x + i, y + j, (255, 255, 255))

    def point(self, cx, cy, colour=INK):
        self.box(cx - 2, cy - 2, cx + 2, cy + 2, colour, filled=True)

    def base(self, cx, cy):
        self.circle(cx, cy, 3, MARK)
        self.line(cx - 4, cy, cx + 4, cy, MARK)
        self.line(cx, cy - 4, cx, cy + 4, MARK)

    def centre(self, cx, cy, colour=INK):
        self.circle(cx, cy, 4, colour)
        self.line(cx - 6, cy, cx + 6, cy, colour)
        self.line(cx, cy - 6, cx, cy + 6, colour)

    def axes(self, ox, oy, tilt):
        self.line(ox, oy, ox, oy - 6 - tilt)
        self.head(ox, oy - 6 - tilt, 0, -1, INK, 2)
        self.line(ox, oy, ox + 9, oy)
        self.head(ox + 9, oy, 1, 0, INK, 2)
        self.line(ox, oy, ox - 5 + tilt, oy + 4 - tilt, ACCENT)

    def png(self):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.pixels)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def icon_pointer(i):
    i.pointer(12, 2)


def icon_selected_point(i):
    i.point(15, 7)


def icon_selected_to_pointer(i):
    i.point(5, 9)
    i.line(8, 9, 17, 9, INK, dash=2)
    i.pointer(20, 3)


def icon_base_to_pointer(i):
    i.base(5, 8)
    i.line(10, 8, 17, 8, INK, dash=2)
    i.pointer(20, 3)


def icon_base_to_selected(i):
    i.base(5, 7)
    i.line(10, 7, 21, 7, INK, dash=2)
    i.point(25, 7)


def icon_points(i):
    for x, y in ((8, 4), (15, 10), (22, 4)):
        i.box(x - 2, y - 2, x + 2, y + 2)
    i.line(8, 4, 15, 10, INK, dash=2)
    i.line(15, 10, 22, 4, INK, dash=2)


def icon_selected_points(i):
    for x, y in ((8, 4), (15, 10), (22, 4)):
        i.point(x, y, ACCENT)
    i.line(8, 4, 15, 10, INK, dash=2)
    i.line(15, 10, 22, 4, INK, dash=2)


def icon_spare(i):
    i.point(15, 7)
    i.circle(15, 7, 5)


def icon_centre_mark(i):
    i.centre(15, 7, MARK)


def icon_distance(i):
    i.line(6, 7, 24, 7)
    i.head(6, 7, -1, 0)
    i.head(24, 7, 1, 0)
    i.line(5, 3, 5, 11)
    i.line(25, 3, 25, 11)


def icon_angle(i):
    i.line(7, 12, 25, 12)
    i.line(7, 12, 20, 1)
    i.arc(7, 12, 10, 0, 40, ACCENT)


def icon_centre(i):
    i.centre(15, 7)


def icon_horizontal_scale(i):
    i.box(11, 4, 19, 10)
    i.line(3, 7, 9, 7)
    i.head(3, 7, -1, 0, INK, 2)
    i.line(21, 7, 27, 7)
    i.head(27, 7, 1, 0, INK, 2)


def icon_vertical_scale(i):
    i.box(10, 5, 20, 9)
    i.line(15, 0, 15, 3)
    i.head(15, 0, 0, -1, INK, 2)
    i.line(15, 11, 15, 14)
    i.head(15, 14, 0, 1, INK, 2)


def icon_width(i):
    i.line(5, 2, 5, 12)
    i.line(25, 2, 25, 12)
    i.line(6, 7, 24, 7, ACCENT)
    i.head(6, 7, -1, 0, ACCENT, 2)
    i.head(24, 7, 1, 0, ACCENT, 2)


def icon_height(i):
    i.line(9, 0, 21, 0)
    i.line(9, 14, 21, 14)
    i.line(15, 1, 15, 13, ACCENT)
    i.head(15, 1, 0, -1, ACCENT, 2)
    i.head(15, 13, 0, 1, ACCENT, 2)


def icon_axes(i):
    i.axes(13, 11, 0)


def icon_axes_second(i):
    i.axes(13, 11, 2)
    i.arc(13, 11, 6, 100, 200, MARK)


# In bitmap order: icon n is bitmap 154 + n.
ICONS = [icon_pointer, icon_selected_point, icon_selected_to_pointer, icon_base_to_pointer,
         icon_base_to_selected, icon_points, icon_selected_points, icon_spare, icon_centre_mark,
         icon_distance, icon_angle, icon_centre, icon_horizontal_scale, icon_vertical_scale,
         icon_width, icon_height, icon_axes, icon_axes_second]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for n, draw in enumerate(ICONS):
        icon = Icon()
        draw(icon)
        with open(os.path.join(here, "info_icon_%d.png" % (154 + n)), "wb") as f:
            f.write(icon.png())


if __name__ == "__main__":
    main()
