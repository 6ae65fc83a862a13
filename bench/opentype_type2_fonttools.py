"""fontTools' Type 2 decompiler over every charstring of the font the library's benchmark
interprets (opentype_type2_bench), drawn into a RecordingPen: glyphs per second."""
import sys
import time

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

FONT = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-italic.otf"


def run(rounds):
    best = None
    for _ in range(rounds):
        font = TTFont(FONT)  # fresh charstrings, so each round decompiles them again
        charstrings = font["CFF "].cff.topDictIndex[0].CharStrings
        names = font.getGlyphOrder()
        start = time.perf_counter()
        for name in names:
            charstrings[name].draw(RecordingPen())
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("fontTools: %d glyphs in %.1f ms: %.0f glyphs/s" % (len(names), best * 1000, len(names) / best))


if __name__ == "__main__":
    run(int(sys.argv[1]) if len(sys.argv) > 1 else 5)
