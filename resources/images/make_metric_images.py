#!/usr/bin/env python3
"""Draws the metrics window's pictures and writes them as PNG files next to this script:

  - the metric line markers, 9 x 13, drawn centred on the ends of the metric lines: K (the
    kerning line), L and R (the left and right lines) and T and B (the top and bottom lines
    in vertical mode), a small tab with the letter cut out;
  - the toolbar's image buttons, 20 x 17, in their three states (normal grey, hovered blue,
    pressed dark blue): the previous and next line arrows, the vertical toggle and the
    kerning toggle;
  - the button bar's previous and next line arrows, 13 x 13.

The pictures are changed here and the files written again; the build takes the files as they
are (resources/metrics.qres names them).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tool_pictures"))
from make_tool_pictures import Picture  # noqa: E402

MARKER = (96, 96, 96, 255)
STATES = {
    "normal": (127, 127, 127, 255),
    "hovered": (0, 0, 255, 255),
    "pressed": (0, 0, 159, 255),
}
CLEAR = (0, 0, 0, 0)

# 3 x 5 letters, one string per row, "#" inked.
LETTERS = {
    "K": ["#.#", "##.", "#..", "##.", "#.#"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
}


def marker(letter):
    p = Picture(9, height=13)
    p.box(0, 2, 8, 10, MARKER, filled=True)
    for dy, row in enumerate(LETTERS[letter]):
        for dx, c in enumerate(row):
            if c == "#":
                p.dot(3 + dx, 4 + dy, CLEAR)
    return p


def arrow(colour, up):
    p = Picture(20, height=17)
    tip, base = (4, 12) if up else (12, 4)
    p.fill_polygon([(4, base), (15, base), (10, tip)], colour)
    return p


def vertical(colour):
    p = Picture(20, height=17)
    p.line(10, 2, 10, 14, colour)
    p.polyline([(7, 5), (10, 2), (13, 5)], colour)
    p.polyline([(7, 11), (10, 14), (13, 11)], colour)
    return p


def kerning(colour):
    p = Picture(20, height=17)
    p.polyline([(2, 3), (5, 13), (8, 3)], colour)   # V
    p.line(11, 3, 17, 3, colour)                     # T
    p.line(14, 3, 14, 13, colour)
    p.polyline([(9, 8), (7, 10), (9, 12)], colour)   # the pair pulled together
    return p


def small_arrow(up):
    p = Picture(13)
    p.fill_polygon([(2, 9), (10, 9), (6, 3)] if up else [(2, 3), (10, 3), (6, 9)], MARKER)
    return p


def write(name, picture):
    with open(os.path.join(here, name), "wb") as f:
        f.write(picture.png())


def main():
    for letter in LETTERS:
        write("metric_marker_%s.png" % letter.lower(), marker(letter))
    for state, colour in STATES.items():
        write("metric_up_%s.png" % state, arrow(colour, True))
        write("metric_down_%s.png" % state, arrow(colour, False))
        write("metric_vertical_%s.png" % state, vertical(colour))
        write("metric_kerning_%s.png" % state, kerning(colour))
    write("updown_metric_up.png", small_arrow(True))
    write("updown_metric_down.png", small_arrow(False))


if __name__ == "__main__":
    main()
