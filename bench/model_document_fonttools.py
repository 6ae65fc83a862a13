#!/usr/bin/python3
"""fontTools saving and loading the font whose outlines the document benchmark uses
(model_document_bench): DejaVu Sans with every table decompiled, written to memory and read
back with every table decompiled again."""
import io
import sys
import time

from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(rounds):
    font = TTFont(FONT)
    font.ensureDecompiled()
    glyphs = len(font.getGlyphOrder())
    best_save = best_load = None
    for _ in range(rounds):
        out = io.BytesIO()
        start = time.perf_counter()
        font.save(out)
        save = time.perf_counter() - start
        out.seek(0)
        start = time.perf_counter()
        TTFont(out).ensureDecompiled()
        load = time.perf_counter() - start
        best_save = save if best_save is None else min(best_save, save)
        best_load = load if best_load is None else min(best_load, load)
    print("fontTools: %d glyphs, save %.1f ms, load %.1f ms" % (glyphs, best_save * 1000, best_load * 1000))


if __name__ == "__main__":
    run(int(sys.argv[1]) if len(sys.argv) > 1 else 3)
