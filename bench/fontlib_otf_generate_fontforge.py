"""FontForge generating fonts: each font named on the command line is opened first, then the
best seconds of the rounds of generate() are printed, one line per font. The format is the
extension given before the fonts (".otf", ".ttf", ".pfb"), OpenType (CFF) when none is: the
comparison of bench/fontlib_otf_generate_bench and of the Generate runs of
bench/app_main_road_bench.

Usage: fontlib_otf_generate_fontforge.py ROUNDS [.EXTENSION] FONT..."""
import os
import sys
import tempfile
import time

import fontforge


def run(rounds, paths, extension=".otf"):
    with tempfile.TemporaryDirectory() as folder:
        for path in paths:
            font = fontforge.open(path)
            best = None
            for _ in range(rounds):
                start = time.perf_counter()
                font.generate(os.path.join(folder, "out" + extension))
                elapsed = time.perf_counter() - start
                best = elapsed if best is None else min(best, elapsed)
            print("%.6f" % best)


if __name__ == "__main__":
    arguments = sys.argv[2:]
    if arguments and arguments[0].startswith("."):
        run(int(sys.argv[1]), arguments[1:], arguments[0])
    else:
        run(int(sys.argv[1]), arguments)
