#!/usr/bin/env python3
"""Draws the font window's plus button (13 x 13: a ring with a plus inside) in its three
states, normal grey, hovered blue and pressed dark blue, and writes them as PNG files next to
this script. The pictures are changed here and the files written again; the build takes the
files as they are (resources/fontwindow.qres names them).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tool_pictures"))
from make_tool_pictures import Picture  # noqa: E402

STATES = {
    "normal": (127, 127, 127, 255),
    "hovered": (0, 0, 255, 255),
    "pressed": (0, 0, 159, 255),
}


def plus(colour):
    p = Picture(13)
    for y in range(13):
        for x in range(13):
            d = math.hypot(x - 6, y - 6)
            if 5.0 <= d < 6.4:
                p.dot(x, y, colour)
    p.line(3, 6, 9, 6, colour)
    p.line(6, 3, 6, 9, colour)
    return p


def main():
    for state, colour in STATES.items():
        with open(os.path.join(here, "selection_info_plus_%s.png" % state), "wb") as f:
            f.write(plus(colour).png())


if __name__ == "__main__":
    main()
