#!/usr/bin/python3
"""FontForge's removeOverlap() on the glyphs geometry_overlap_bench measures, for the ratio.

Usage: geometry_fontforge_overlap.py FONT [FONT...]
For each font prints glyphs per second for each glyph alone and for each glyph united with a
copy of itself shifted by (37, 23); only the removeOverlap() calls are timed, in processor time (as the benchmark reports).
"""
import sys
import time

import fontforge
import psMat


def measure(path):
    font = fontforge.open(path)
    alone = []
    shifted = []
    for glyph in font.glyphs():
        layer = glyph.foreground
        if len(layer) == 0 and not glyph.references:
            continue
        # Composites are flattened, as the engine's benchmark loads them through FreeType.
        layer = glyph.layers[1].dup() if not glyph.references else None
        if layer is None:
            glyph.unlinkRef()
            layer = glyph.layers[1].dup()
        if len(layer) == 0:
            continue
        alone.append(layer.dup())
        pair = layer.dup()
        copy = layer.dup()
        copy.transform(psMat.translate(37, 23))
        pair += copy
        shifted.append(pair)
    results = {}
    for name, layers in (("alone", alone), ("with shifted copy", shifted)):
        work = [layer.dup() for layer in layers]
        start = time.process_time()
        for layer in work:
            layer.removeOverlap()
        elapsed = time.process_time() - start
        results[name] = (len(work), len(work) / elapsed)
    font.close()
    return results


def main(argv):
    for path in argv[1:]:
        for name, (count, rate) in measure(path).items():
            print(f"{path}: {name}: {count} glyphs, {rate:.0f} glyphs/s")


if __name__ == "__main__":
    main(sys.argv)
