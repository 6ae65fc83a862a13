#!/usr/bin/python3
"""fontTools' reading of the metrics a TrueType font gives by glyph name.

  truetype_metrics_judge.py FONT    prints "upem N", "c CODE NAME" for every code of the
                                    Macintosh subtable (1, 0), then "w NAME ADVANCE" for every
                                    glyph and
                                    "k LEFT RIGHT VALUE" for every pair of the 'kern' table's
                                    horizontal format 0 subtables (the last value of a pair
                                    listed twice)
"""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
print("upem", font["head"].unitsPerEm)
mac = font["cmap"].getcmap(1, 0)
for code, name in sorted((mac.cmap if mac is not None else {}).items()):
    print("c", code, name)
for name, (advance, _) in font["hmtx"].metrics.items():
    print("w", name, advance)
if "kern" in font:
    pairs = {}
    for table in font["kern"].kernTables:
        if getattr(table, "format", 0) != 0 or table.coverage not in (1, 0x8000):
            continue
        pairs.update(table.kernTable)
    for (left, right), value in pairs.items():
        print("k", left, right, value)
