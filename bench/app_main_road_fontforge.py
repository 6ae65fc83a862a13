#!/usr/bin/python3
"""FontForge's scripted open() and save() of the fonts app_main_road_bench opens, for the ratio.

Usage: app_main_road_fontforge.py [--save | --fresh] [FONT...]   (default: the benchmark's fonts)
  (no option)  open: fontforge.open() over twenty runs, the font closed between runs: the mean
               wall and CPU time (the benchmark's FirstPaint reports process CPU time) and the
               best, and the resident memory the first open added;
  --save       save: the font opened once, then font.save() to an .sfd file over twenty runs;
  --fresh      one open in this process, its first: run the script once per measurement.
"""
import os
import sys
import tempfile
import time

import fontforge

RUNS = 20

OPEN_FONTS = [
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
]
SAVE_FONTS = [
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
]


def resident_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def timed(action):
    wall, cpu = time.perf_counter(), time.process_time()
    result = action()
    return result, time.perf_counter() - wall, time.process_time() - cpu


def report(path, what, walls, cpus, extra=""):
    print(f"{path}: {what} {sum(walls) / len(walls) * 1000:.1f} ms wall mean, "
          f"{sum(cpus) / len(cpus) * 1000:.1f} ms CPU mean, {min(cpus) * 1000:.1f} ms CPU best of "
          f"{len(cpus)}{extra}")


def measure_open(path):
    before = resident_mb()
    growth = None
    walls, cpus = [], []
    for _ in range(RUNS):
        font, wall, cpu = timed(lambda: fontforge.open(path))
        walls.append(wall)
        cpus.append(cpu)
        if growth is None:
            growth = resident_mb() - before
        font.close()
    report(path, "open", walls, cpus, f", resident growth {growth:.1f} MB")


def measure_save(path):
    font = fontforge.open(path)
    walls, cpus = [], []
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "saved.sfd")
        for _ in range(RUNS):
            _, wall, cpu = timed(lambda: font.save(target))
            walls.append(wall)
            cpus.append(cpu)
        size = os.path.getsize(target) / 1024.0
    font.close()
    report(path, "save", walls, cpus, f", {size:.0f} KB")


def measure_fresh(path):
    font, wall, cpu = timed(lambda: fontforge.open(path))
    font.close()
    report(path, "first open", [wall], [cpu])


arguments = sys.argv[1:]
mode = arguments.pop(0) if arguments and arguments[0].startswith("--") else "--open"
measure = {"--open": measure_open, "--save": measure_save, "--fresh": measure_fresh}[mode]
for font_path in arguments or (SAVE_FONTS if mode == "--save" else OPEN_FONTS):
    measure(font_path)
