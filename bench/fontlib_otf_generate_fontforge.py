"""FontForge generating OpenType (CFF) fonts: each font named on the command line is opened
first, then the best seconds of the rounds of generate() to .otf are printed, one line per
font (the comparison of bench/fontlib_otf_generate_bench)."""
import os
import sys
import tempfile
import time

import fontforge


def run(rounds, paths):
    with tempfile.TemporaryDirectory() as folder:
        for path in paths:
            font = fontforge.open(path)
            best = None
            for _ in range(rounds):
                start = time.perf_counter()
                font.generate(os.path.join(folder, "out.otf"))
                elapsed = time.perf_counter() - start
                best = elapsed if best is None else min(best, elapsed)
            print("%.6f" % best)


if __name__ == "__main__":
    run(int(sys.argv[1]), sys.argv[2:])
