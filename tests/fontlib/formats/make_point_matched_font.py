#!/usr/bin/python3
"""Builds a small TrueType font with fontTools whose composites place components by point
matching.

Usage: make_point_matched_font.py OUT.ttf

Glyphs: "base" (a square), "dot" (a diamond), "placed" (base at an offset, then dot with its
point 0 on base's point 2), "scaled" (base scaled by one half, dot's point 3 on its point 1)
and "twice" (base, dot on its point 2, base again with its point 0 on the dot's point 1).
"""
import sys

from fontTools.ttLib.tables._g_l_y_f import ARGS_ARE_XY_VALUES

from composite_glyphs import composite, polygon, save_font


def point_matched(glyph, index, first, second):
    component = glyph.components[index]
    del component.x, component.y
    component.firstPt, component.secondPt = first, second
    component.flags &= ~ARGS_ARE_XY_VALUES


def build(path):
    order = [".notdef", "base", "dot", "placed", "scaled", "twice"]
    glyphs = {
        ".notdef": polygon([(0, 0), (0, 700), (500, 700), (500, 0)]),
        "base": polygon([(100, 0), (100, 400), (500, 400), (500, 0)]),
        "dot": polygon([(0, -50), (-50, 0), (0, 50), (50, 0)]),
    }
    glyphs["placed"] = composite(glyphs, [("base", (1, 0, 0, 1, 30, 20)), ("dot", (1, 0, 0, 1, 0, 0))])
    point_matched(glyphs["placed"], 1, 2, 0)
    glyphs["scaled"] = composite(glyphs, [("base", (0.5, 0, 0, 0.5, 0, 0)), ("dot", (1, 0, 0, 1, 0, 0))])
    point_matched(glyphs["scaled"], 1, 1, 3)
    glyphs["twice"] = composite(glyphs, [("base", (1, 0, 0, 1, 0, 0)), ("dot", (1, 0, 0, 1, 0, 0)),
                                         ("base", (1, 0, 0, 1, 0, 0))])
    point_matched(glyphs["twice"], 1, 2, 0)
    point_matched(glyphs["twice"], 2, 5, 0)
    save_font(path, "Quill Point Match Test", order, glyphs, 600)


if __name__ == "__main__":
    build(sys.argv[1])
