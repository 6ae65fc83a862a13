#!/usr/bin/python3
"""FontForge's scripted open() of the fonts app_main_road_bench opens, for the ratio.

Usage: app_main_road_fontforge.py [FONT...]   (default: the benchmark's two fonts)
For each font prints the wall time of fontforge.open() over twenty runs, the font closed between
runs: the mean (the statistic app_main_road_bench reports) and the best, and the resident memory
the first open added.
"""
import sys
import time

import fontforge

RUNS = 20

FONTS = [
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
]


def resident_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def measure(path):
    before = resident_mb()
    growth = None
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        font = fontforge.open(path)
        times.append(time.perf_counter() - start)
        if growth is None:
            growth = resident_mb() - before
        font.close()
    mean = sum(times) / len(times)
    print(f"{path}: open {mean * 1000:.1f} ms mean, {min(times) * 1000:.1f} ms best of {RUNS}, "
          f"resident growth {growth:.1f} MB")


for font in sys.argv[1:] or FONTS:
    measure(font)
