#!/usr/bin/python3
"""FontForge's removeOverlap() on the glyphs and workloads geometry_overlap_bench measures.

Usage: geometry_fontforge_overlap.py [FONT...]   (the benchmark's five fonts when none is named)
For each font and each workload (each glyph alone, and each glyph united with a copy of itself at
each of the benchmark's five shifts) prints glyphs per second; only the removeOverlap() calls are
timed, in processor time (as the benchmark reports).
"""
import sys
import time

import fontforge
import psMat

FONTS = (
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf",
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf",
)

# The benchmark's workloads, in its order: None is the glyph alone.
SHIFTS = (None, (0.007, 0.001), (0.03, 0.02), (0.1, 0.05), (0.5, 0.25), (-11.5, 0.25))


def glyph_layers(font):
    layers = []
    for glyph in font.glyphs():
        if len(glyph.foreground) == 0 and not glyph.references:
            continue
        # Composites are flattened, as the engine's benchmark loads them through FreeType.
        if glyph.references:
            glyph.unlinkRef()
        layer = glyph.layers[1].dup()
        if len(layer) > 0:
            layers.append(layer)
    return layers


def workload(layers, shift):
    if shift is None:
        return [layer.dup() for layer in layers]
    pairs = []
    for layer in layers:
        pair = layer.dup()
        copy = layer.dup()
        copy.transform(psMat.translate(shift[0], shift[1]))
        pair += copy
        pairs.append(pair)
    return pairs


def measure(path):
    font = fontforge.open(path)
    layers = glyph_layers(font)
    results = []
    for shift in SHIFTS:
        work = workload(layers, shift)
        start = time.process_time()
        for layer in work:
            layer.removeOverlap()
        elapsed = time.process_time() - start
        name = "alone" if shift is None else f"copy({shift[0]:g},{shift[1]:g})"
        results.append((name, len(work), len(work) / elapsed))
    font.close()
    return results


def main(argv):
    for path in argv[1:] or FONTS:
        for name, count, rate in measure(path):
            print(f"{path}: {name}: {count} glyphs, {rate:.0f} glyphs/s", flush=True)


if __name__ == "__main__":
    main(sys.argv)
