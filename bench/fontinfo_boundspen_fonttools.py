#!/usr/bin/python3
"""fontTools' BoundsPen over the glyphs the font information benchmark measures
(fontinfo_open_bench): every glyph of DejaVu Sans mapped from the Basic Multilingual Plane
(U+0020 to U+FFFF), glyphs decompiled before the timing, the best of several rounds."""
import sys
import time

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(rounds):
    font = TTFont(FONT)
    glyph_set = font.getGlyphSet()
    names = sorted({name for code, name in font.getBestCmap().items() if 0x20 <= code <= 0xFFFF})
    for name in names:  # decompile once, outside the timing
        glyph_set[name].draw(BoundsPen(glyph_set))
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        for name in names:
            glyph_set[name].draw(BoundsPen(glyph_set))
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print("fontTools BoundsPen: %d glyphs, %.1f ms" % (len(names), best * 1000))


if __name__ == "__main__":
    run(int(sys.argv[1]) if len(sys.argv) > 1 else 5)
