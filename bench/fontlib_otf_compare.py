#!/usr/bin/python3
"""The comparison of bench/fontlib_otf_bench: every TeX Gyre OpenType font read by another
program. Prints the best processor seconds of the rounds and the glyphs seen.

Usage: fontlib_otf_compare.py fonttools|fontforge ROUNDS
  fonttools: TTFont with every glyph drawn through a pen;
  fontforge: fontforge.open() of each font (closed again).
"""
import glob
import sys
import time

FOLDER = "/usr/share/texmf/fonts/opentype/public/tex-gyre"


def fonttools_round(paths):
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.ttLib import TTFont

    glyphs = 0
    for path in paths:
        font = TTFont(path)
        glyph_set = font.getGlyphSet()
        for name in font.getGlyphOrder():
            glyph_set[name].draw(RecordingPen())
            glyphs += 1
        font.close()
    return glyphs


def fontforge_round(paths):
    import fontforge

    glyphs = 0
    for path in paths:
        font = fontforge.open(path)
        glyphs += sum(1 for _ in font.glyphs())
        font.close()
    return glyphs


def run(kind, rounds):
    paths = sorted(glob.glob(FOLDER + "/*.otf"))
    one_round = fonttools_round if kind == "fonttools" else fontforge_round
    best = None
    glyphs = 0
    for _ in range(rounds):
        start = time.process_time()
        glyphs = one_round(paths)
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    print("%.6f %d" % (best, glyphs))


if __name__ == "__main__":
    run(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
