#!/usr/bin/python3
"""The transform tools' judge: fontTools' TransformPen applies a matrix to glyphs of a font.

Usage: transform_judge.py FONT XX XY YX YY DX DY GID...
Prints one line per glyph: its glyph index, then every point the pen receives (on-curve and
control points), x and y, transformed by the matrix (x' = XX x + YX y + DX,
y' = XY x + YY y + DY).
"""
import sys

from fontTools.misc.transform import Transform
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    matrix = Transform(*(float(v) for v in sys.argv[2:8]))
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    for gid in sys.argv[8:]:
        recording = RecordingPen()
        glyphs[order[int(gid)]].draw(TransformPen(recording, matrix))
        points = []
        for _, args in recording.value:
            for p in args:
                points.extend(p)
        print(gid, " ".join(f"{v:.4f}" for v in points))


if __name__ == "__main__":
    main()
