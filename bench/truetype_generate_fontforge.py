#!/usr/bin/python3
"""The comparison of bench/truetype_generate_bench: DejaVuSans opened by FontForge once and
generated as a TrueType font, without hinting and with the font's own instructions. Prints the
best processor seconds of the rounds for each.

Usage: truetype_generate_fontforge.py FONT ROUNDS
"""
import os
import sys
import tempfile
import time


def run(path, rounds):
    import fontforge

    font = fontforge.open(path)
    folder = tempfile.mkdtemp()
    out = os.path.join(folder, "out.ttf")
    results = []
    for flags in (("omit-instructions",), ()):
        best = None
        for _ in range(rounds):
            start = time.process_time()
            font.generate(out, flags=flags)
            elapsed = time.process_time() - start
            best = elapsed if best is None else min(best, elapsed)
        results.append(best)
    font.close()
    os.remove(out)
    os.rmdir(folder)
    print("%.6f %.6f" % tuple(results))


if __name__ == "__main__":
    run(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1)
