#!/usr/bin/python3
"""The comparison of bench/fontlib_dkf_bench: every TeX Gyre OpenType font, opened once by
FontForge, then saved as .sfd and opened again from it. Prints the best processor seconds of
the rounds (save and reopen only) and the glyphs seen.

Usage: fontlib_dkf_sfd.py ROUNDS
"""
import glob
import os
import shutil
import sys
import tempfile
import time

FOLDER = "/usr/share/texmf/fonts/opentype/public/tex-gyre"


def main():
    import fontforge

    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    fonts = [fontforge.open(path) for path in sorted(glob.glob(FOLDER + "/*.otf"))]
    best = None
    glyphs = 0
    with tempfile.TemporaryDirectory() as folder:
        for r in range(rounds):
            # A saved font takes the saved file's name, and opening that name again would
            # answer the same font: the files are opened from copies, made outside the timing.
            start = time.process_time()
            for i, font in enumerate(fonts):
                font.save(os.path.join(folder, "%d-%d.sfd" % (r, i)))
            elapsed = time.process_time() - start
            for i in range(len(fonts)):
                shutil.copyfile(os.path.join(folder, "%d-%d.sfd" % (r, i)), os.path.join(folder, "%d-%d-copy.sfd" % (r, i)))
            start = time.process_time()
            glyphs = 0
            for i in range(len(fonts)):
                again = fontforge.open(os.path.join(folder, "%d-%d-copy.sfd" % (r, i)))
                glyphs += sum(1 for _ in again.glyphs())
                again.close()
            elapsed += time.process_time() - start
            best = elapsed if best is None else min(best, elapsed)
    print("%f %d" % (best, glyphs))


if __name__ == "__main__":
    main()
