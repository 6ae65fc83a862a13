#!/usr/bin/env python3
"""Draws the pictures of the outline window's dialogs and writes them as PNG files next to
this script: the arc kinds on the radio buttons of Arc Tool Setup (bitmaps 300 to 305, 14 x 14,
magenta standing for transparent), the two ends of the corner radius slider of Rounded Corner
Rectangle Tool Setup (icons 325, a square corner, and 326, a round one; 16 x 16) and Point
Information's steps to the previous and next point (bitmaps 327 and 328, 16 x 16), and Glyph
Information's line caps and joins (bitmaps 313 to 318, greyed 319 to 324, 16 x 16). Change the
pictures here and run it again; the build takes the files as they are (resources/path_tools.qres
and resources/outline.qres name them).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tool_pictures"))
from make_tool_pictures import GREY, INK, Picture  # noqa: E402

MAGENTA = (255, 0, 255, 255)

# Bitmap number: (flipped, concave, closed), in the order of the dialog's radio buttons.
ARCS = {
    300: (False, False, True),
    301: (True, False, True),
    302: (False, False, False),
    303: (True, False, False),
    304: (False, True, True),
    305: (True, True, True),
}


def arc(flipped, concave, closed):
    """A quarter ellipse across 1..12 in the manner of the palette's arc pictures."""
    p = Picture(14, MAGENTA)
    cx, cy = (12, 1) if concave != flipped else (1, 12)
    if flipped:
        cx = 13 - cx
    start = {(1, 12): 0, (12, 1): 180, (12, 12): 90, (1, 1): 270}[(cx, cy)]
    for i in range(31):
        a = math.radians(start + 90 * i / 30)
        p.dot(round(cx + 11 * math.cos(a)), round(cy - 11 * math.sin(a)), INK)
    if closed:
        for end in ((cx + 11 * (1 if cx < 7 else -1), cy), (cx, cy + 11 * (1 if cy < 7 else -1))):
            p.line(cx, cy, round(end[0]), round(end[1]), INK)
    return p


def corner(round_corner):
    p = Picture(16)
    if round_corner:
        p.line(2, 14, 2, 9)
        p.line(9, 2, 14, 2)
        for i in range(21):
            a = math.radians(90 + 90 * i / 20)
            p.dot(round(9 + 7 * math.cos(a)), round(9 - 7 * math.sin(a)))
    else:
        p.line(2, 14, 2, 2)
        p.line(2, 2, 14, 2)
    return p


def step(forward):
    """A solid triangle pointing right (the next point) or left (the previous one)."""
    p = Picture(16, MAGENTA)
    tip, back = (11, 5) if forward else (4, 10)
    p.fill_polygon([(back, 3), (back, 12), (tip, 8) if forward else (tip, 7)])
    return p


def cap(kind, colour):
    """A thick stroke ending at the middle: butt, round or projecting square cap."""
    p = Picture(16, MAGENTA)
    end = 8 if kind != 2 else 11
    p.box(2, 5, end, 10, colour, filled=True)
    if kind == 1:
        for y in range(5, 11):
            for x in range(8, 12):
                if math.hypot(x - 8, y - 7.5) <= 3:
                    p.dot(x, y, colour)
    p.line(8, 2, 8, 13, GREY if colour == INK else colour)
    return p


def join(kind, colour):
    """Two thick strokes meeting at a corner: mitre, round or bevel join."""
    p = Picture(16, MAGENTA)
    p.box(2, 9, 10, 13, colour, filled=True)
    p.box(6, 2, 10, 13, colour, filled=True)
    if kind == 0:
        p.box(10, 9, 13, 13, colour, filled=True)
        p.box(6, 13, 13, 13, colour, filled=True)
    elif kind == 1:
        for y in range(9, 15):
            for x in range(10, 14):
                if math.hypot(x - 10, y - 11) <= 3:
                    p.dot(x, y, colour)
    return p


def main():
    for number, kind in ARCS.items():
        with open(os.path.join(here, "arc_setup_%d.png" % number), "wb") as f:
            f.write(arc(*kind).png())
    for number, round_corner in ((325, False), (326, True)):
        with open(os.path.join(here, "corner_radius_%d.png" % number), "wb") as f:
            f.write(corner(round_corner).png())
    for i in range(3):
        for number, colour in ((313 + i, INK), (319 + i, GREY)):
            with open(os.path.join(here, "line_cap_%d.png" % number), "wb") as f:
                f.write(cap(i, colour).png())
        for number, colour in ((316 + i, INK), (322 + i, GREY)):
            with open(os.path.join(here, "line_join_%d.png" % number), "wb") as f:
                f.write(join(i, colour).png())
    for number, forward in ((327, False), (328, True)):
        with open(os.path.join(here, "point_step_%d.png" % number), "wb") as f:
            f.write(step(forward).png())


if __name__ == "__main__":
    main()
