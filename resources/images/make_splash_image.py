#!/usr/bin/env python3
"""Draws the picture of the splash window and About box (600 x 300): a quill across a ring on
the left, a frame, and the empty panel on the right where the program writes its version and
credits (330..580 across, 135..280 down). Writes splash.png next to this script; the build
takes the file as it is (resources/quillamander.qres names it as bitmap 1001).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tool_pictures"))
from make_tool_pictures import ACCENT, INK, Picture  # noqa: E402

WIDTH, HEIGHT = 600, 300
PAPER = (250, 249, 244, 255)
PANEL = (255, 255, 255, 255)
RULE = (200, 196, 184, 255)


def thick_arc(p, cx, cy, r0, r1, colour):
    for y in range(cy - r1, cy + r1 + 1):
        for x in range(cx - r1, cx + r1 + 1):
            if r0 <= math.hypot(x - cx, y - cy) <= r1:
                p.dot(x, y, colour)


def splash():
    p = Picture(WIDTH, PAPER, HEIGHT)
    p.box(0, 0, WIDTH - 1, HEIGHT - 1, RULE)
    p.box(320, 125, 590, 288, PANEL, filled=True)
    p.box(320, 125, 590, 288, RULE)
    # The ring of a Q, its tail a quill's nib.
    thick_arc(p, 160, 150, 70, 86, ACCENT)
    p.fill_polygon([(205, 195), (275, 265), (262, 272), (196, 206)], ACCENT)
    # The quill: a vane across the ring and its shaft.
    p.fill_polygon([(95, 235), (250, 45), (262, 58), (120, 230)], INK)
    p.line(80, 255, 100, 232, INK)
    return p


if __name__ == "__main__":
    with open(os.path.join(here, "splash.png"), "wb") as out:
        out.write(splash().png())
