"""FontForge writing every URW base 35 Type 1 font as PFB: the fonts are opened first, then
the best processor seconds of the rounds of generate() over all of them are printed (the comparison of
bench/bridge_type1_write_bench)."""
import glob
import os
import sys
import tempfile
import time

import fontforge

FOLDER = "/usr/share/fonts/type1/urw-base35"


def run(rounds):
    fonts = [fontforge.open(p) for p in sorted(glob.glob(FOLDER + "/*.t1"))]
    best = None
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(rounds):
            start = time.process_time()
            for k, font in enumerate(fonts):
                font.generate(os.path.join(folder, "%d.pfb" % k))
            elapsed = time.process_time() - start
            best = elapsed if best is None else min(best, elapsed)
    print("%.6f %d" % (best, len(fonts)))


if __name__ == "__main__":
    run(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
