#!/usr/bin/python3
"""fontTools' view of the TrueType data a font keeps for later regeneration, in the text form
the reader's test builds from a library font.

Usage: truetype_data_dump.py FONT.ttf
"""
import struct
import sys

from fontTools.ttLib import TTFont


def main(path):
    font = TTFont(path)
    order = font.getGlyphOrder()
    maxp = font["maxp"]
    print("maxp", maxp.maxZones, maxp.maxTwilightPoints, maxp.maxStorage, maxp.maxFunctionDefs,
          maxp.maxInstructionDefs, maxp.maxStackElements)
    cvt = font["cvt "].values if "cvt " in font else []
    print("cvt", struct.pack(">%dh" % len(cvt), *cvt).hex())
    if "gasp" in font:
        print("gasp", " ".join("%d:%d" % item for item in sorted(font["gasp"].gaspRange.items())))
    if "VDMX" in font:
        vdmx = font["VDMX"]
        ratio = next(r for r in vdmx.ratRanges if r["xRatio"] == r["yStartRatio"] == r["yEndRatio"] == 1)
        group = vdmx.groups[ratio["groupIndex"]]
        print("vdmx", " ".join("%d:%d:%d" % (size, *group[size]) for size in sorted(group)))
    sizes = sorted(font["hdmx"].hdmx) if "hdmx" in font else []
    print("hdmx", " ".join(str(s) for s in sizes))
    for name in order:
        glyph = font["glyf"][name]
        if glyph.numberOfContours == 0:
            continue
        widths = " ".join(str(font["hdmx"].hdmx[s][name]) for s in sizes)
        threshold = font["LTSH"].yPels[name] if "LTSH" in font else 1
        print("glyph %s %d %d %d %d %d %s" % (name, glyph.numberOfContours, glyph.xMin, glyph.yMin, glyph.xMax,
                                            threshold, widths))


if __name__ == "__main__":
    main(sys.argv[1])
