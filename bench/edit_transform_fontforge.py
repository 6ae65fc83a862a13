#!/usr/bin/python3
"""FontForge's font.transform() of the rotation edit_transform_command_bench measures.

Usage: edit_transform_fontforge.py [FONT]   (DejaVuSans when none is named)
Selects every glyph with an outline and turns it by 30 degrees about the origin with
font.transform(), as the benchmark's Transform command does glyph by glyph; prints glyphs per
second in processor time (as the benchmark reports), each round undone by the inverse rotation.
"""
import math
import sys
import time

import fontforge
import psMat

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ROUNDS = 20


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else FONT
    font = fontforge.open(path)
    font.selection.none()
    count = 0
    for glyph in font.glyphs():
        if len(glyph.foreground) > 0 or glyph.references:
            font.selection.select(("more",), glyph.glyphname)
            count += 1
    turn = psMat.rotate(math.radians(30))
    back = psMat.rotate(math.radians(-30))
    elapsed = 0.0
    for _ in range(ROUNDS):
        start = time.process_time()
        font.transform(turn)
        elapsed += time.process_time() - start
        font.transform(back)
    print(f"{path}: {count} glyphs, {count * ROUNDS / elapsed:.0f} glyphs per second")


if __name__ == "__main__":
    main()
