#!/usr/bin/python3
"""Builds a small TrueType font with fontTools whose composites hold composites under a flip
or a scale.

Usage: make_nested_composite_font.py OUT.ttf

Glyphs: "bar" (a rectangle away from the origin), "pair" (bar, and bar again moved by
(300, 100)), then composites of "pair": "mirrored" (flipped left to right and moved by
(900, 0)), "upside" (flipped top to bottom and moved by (0, 700)), "half" (scaled by one half
both ways) and "wide" (x scaled by 2, y by 0.5, moved by (40, 60)); "twice" holds "half"
under a flip, a composite two levels deep. "offbar" is "bar" with a left side bearing of 80
where its box starts at 100; "offmirrored" holds it flipped.
"""
import sys

from composite_glyphs import composite, polygon, save_font


def rectangle(left, bottom, right, top):
    return polygon([(left, bottom), (left, top), (right, top), (right, bottom)])


def build(path):
    order = [".notdef", "bar", "pair", "mirrored", "upside", "half", "wide", "twice", "offbar", "offmirrored"]
    glyphs = {
        ".notdef": rectangle(0, 0, 500, 700),
        "bar": rectangle(100, 50, 200, 400),
        "offbar": rectangle(100, 50, 200, 400),
    }
    glyphs["pair"] = composite(glyphs, [("bar", (1, 0, 0, 1, 0, 0)), ("bar", (1, 0, 0, 1, 300, 100))])
    for name, transform in [("mirrored", (-1, 0, 0, 1, 900, 0)), ("upside", (1, 0, 0, -1, 0, 700)),
                            ("half", (0.5, 0, 0, 0.5, 0, 0)), ("wide", (2, 0, 0, 0.5, 40, 60))]:
        glyphs[name] = composite(glyphs, [("pair", transform)])
    glyphs["twice"] = composite(glyphs, [("half", (-1, 0, 0, 1, 600, 0))])
    glyphs["offmirrored"] = composite(glyphs, [("offbar", (-1, 0, 0, 1, 700, 0))])
    save_font(path, "Quill Nested Test", order, glyphs, 1000, {"offbar": 80})


if __name__ == "__main__":
    build(sys.argv[1])
