"""fontTools' T1Font over every URW base 35 Type 1 font, every glyph drawn through a pen:
prints the best seconds per round (the comparison of bench/fontlib_type1_bench)."""
import glob
import sys
import time

from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font

FOLDER = "/usr/share/fonts/type1/urw-base35"


def one_round(paths):
    glyphs = 0
    for path in paths:
        font = T1Font(path)
        glyph_set = font.getGlyphSet()
        for name in glyph_set.keys():
            glyph_set[name].draw(RecordingPen())
            glyphs += 1
    return glyphs


def run(rounds):
    paths = sorted(glob.glob(FOLDER + "/*.t1"))
    best = None
    glyphs = 0
    for _ in range(rounds):
        start = time.perf_counter()
        glyphs = one_round(paths)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("%.6f %d" % (best, glyphs))


if __name__ == "__main__":
    run(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
