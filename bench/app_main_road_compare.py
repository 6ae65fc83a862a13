#!/usr/bin/python3
"""Open -> first paint against FontForge's open(), side by side in one run, as a table.

Usage: app_main_road_compare.py [--runs N] [--cid GLYPHS] [--core C] BENCH [LABEL=BENCH ...]

Each round runs every app_main_road_bench binary given (FirstPaint over its fonts, then
FirstOpen alone in a fresh process) and bench/app_main_road_fontforge.py (open, then --fresh),
one after the other on one core; a font's figure is the least CPU time over the rounds. With
--cid a CID-keyed font of that many glyphs is built first with
tests/fontlib/formats/make_cid_font.py and opened as well (QUILL_OPEN_FONTS). Several binaries
(for instance one built before a change, named "before=path") each get a column and a ratio.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "app_main_road_fontforge.py")
MAKE_CID = os.path.join(HERE, "..", "tests", "fontlib", "formats", "make_cid_font.py")
PYTHON = "/usr/bin/python3"

# The benchmark's own fonts: its case name and the file it opens.
FONTS = {
    "texgyreheros_otf": "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
    "dejavusansmono_ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "dejavusans_ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "nimbussans_pfb": "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
}
FRESH = "nimbussans_pfb"


def pinned(core, command, env=None):
    return subprocess.run(["taskset", "-c", str(core)] + command, capture_output=True, text=True,
                          env=env, check=False).stdout


def ours(core, binary, pattern, extra_fonts):
    """CPU ms per case name of one run of the benchmark binary."""
    env = dict(os.environ, QUILL_OPEN_FONTS=":".join(extra_fonts))
    out = pinned(core, [binary, "--benchmark_filter=" + pattern, "--benchmark_format=json"], env)
    times = {}
    for row in json.loads(out[out.index("{"):])["benchmarks"]:
        if row.get("error_occurred"):
            continue
        kind, case = row["name"].split("/")[:2]
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[row["time_unit"]]
        times[(kind, case)] = row["cpu_time"] * scale
    return times


def peer(core, mode, paths):
    """FontForge's CPU ms per font path: the best of its runs, or its one fresh open."""
    out = pinned(core, [PYTHON, PEER] + ([mode] if mode else []) + paths)
    times = {}
    for line in out.splitlines():
        found = re.match(r"(.*): (?:first )?open .* ms CPU mean, ([0-9.]+) ms CPU best", line)
        if found:
            times[found.group(1)] = float(found.group(2))
    return times


def keep_least(best, times):
    for key, value in times.items():
        best[key] = min(value, best.get(key, value))


def main(arguments):
    runs, cid, core = 3, 0, 3
    while arguments and arguments[0].startswith("--"):
        option, value = arguments[0], arguments[1]
        arguments = arguments[2:]
        if option == "--runs":
            runs = int(value)
        elif option == "--cid":
            cid = int(value)
        elif option == "--core":
            core = int(value)
    binaries = []
    for index, given in enumerate(arguments):
        label, _, path = given.rpartition("=")
        binaries.append((label or ("ours" if index == 0 else "ours%d" % index), path))
    if not binaries:
        sys.exit(__doc__)
    fonts = dict(FONTS)
    with tempfile.TemporaryDirectory() as folder:
        extra = []
        if cid:
            path = os.path.join(folder, "cid%d.otf" % cid)
            subprocess.run([PYTHON, MAKE_CID, path, str(cid)], check=True, cwd=os.path.dirname(MAKE_CID))
            fonts[os.path.basename(path)] = path
            extra.append(path)
        best = {label: {} for label, _ in binaries}
        theirs, theirs_fresh = {}, {}
        for _ in range(runs):
            for label, binary in binaries:
                keep_least(best[label], ours(core, binary, "FirstPaint", extra))
                keep_least(best[label], ours(core, binary, "FirstOpen/" + FRESH, []))
            keep_least(theirs, peer(core, None, list(fonts.values())))
            keep_least(theirs_fresh, peer(core, "--fresh", [fonts[FRESH]]))
    header = "%-26s" % "font" + "".join("%12s %7s" % (label + " ms", "ratio") for label, _ in binaries)
    print(header + "%14s" % "FontForge ms")
    rows = [("FirstPaint", case, theirs.get(path)) for case, path in fonts.items()]
    rows.append(("FirstOpen", FRESH, theirs_fresh.get(fonts[FRESH])))
    for kind, case, reference in rows:
        line = "%-26s" % (case + (" (fresh)" if kind == "FirstOpen" else ""))
        for label, _ in binaries:
            mine = best[label].get((kind, case))
            ratio = reference / mine if mine and reference else float("nan")
            line += "%12s %6.2fx" % ("%.1f" % mine if mine else "-", ratio)
        print(line + "%14s" % ("%.1f" % reference if reference else "-"))
    print("ratio: FontForge's CPU time over ours (above 1: ours is faster); least of %d rounds, "
          "core %d" % (runs, core))


if __name__ == "__main__":
    main(sys.argv[1:])
