"""FontForge generating fonts: each font named on the command line is opened first, then the
best seconds of the rounds of generate() are printed, one line per font. The format is the
extension given before the fonts (".otf", ".ttf", ".pfb", ".bdf"), OpenType (CFF) when none
is: the comparison of bench/fontlib_otf_generate_bench and of the Generate runs of
bench/app_main_road_bench.

".bdf" writes bitmap strikes of the pixel sizes that --sizes lists (12 and 24 when it is not
given): each round first renders every glyph of each strike from the outlines again, then
writes one BDF file per size, so both halves of the work are timed.

Usage: fontlib_otf_generate_fontforge.py ROUNDS [.EXTENSION] [--sizes=N,N...] FONT..."""
import os
import sys
import tempfile
import time

import fontforge

DEFAULT_SIZES = (12, 24)


def outline_round(font, folder, extension):
    font.generate(os.path.join(folder, "out" + extension))


def bitmap_round(font, folder, sizes):
    for size in sizes:
        # This binding's regenBitmaps takes one size per call: a longer tuple is refused.
        font.regenBitmaps((size,))
    # An empty outline extension: the strikes alone, as out-<size>.bdf.
    font.generate(os.path.join(folder, "out."), bitmap_type="bdf")


def prepare_strikes(font, sizes):
    # The strikes exist before the first round (this binding takes each size as a 1-tuple);
    # every glyph is selected, as regenBitmaps renders the selected glyphs.
    font.bitmapSizes = tuple((size,) for size in sizes)
    font.selection.all()


def run(rounds, paths, extension=".otf", sizes=DEFAULT_SIZES):
    with tempfile.TemporaryDirectory() as folder:
        for path in paths:
            font = fontforge.open(path)
            if extension == ".bdf":
                prepare_strikes(font, sizes)
                one = lambda: bitmap_round(font, folder, sizes)
            else:
                one = lambda: outline_round(font, folder, extension)
            best = None
            for _ in range(rounds):
                start = time.perf_counter()
                one()
                elapsed = time.perf_counter() - start
                best = elapsed if best is None else min(best, elapsed)
            print("%.6f" % best)


if __name__ == "__main__":
    arguments = sys.argv[2:]
    options = {}
    if arguments and arguments[0].startswith("."):
        options["extension"] = arguments.pop(0)
    if arguments and arguments[0].startswith("--sizes="):
        options["sizes"] = tuple(int(size) for size in arguments.pop(0)[len("--sizes="):].split(","))
    run(int(sys.argv[1]), arguments, **options)
