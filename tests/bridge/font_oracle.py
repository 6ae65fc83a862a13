#!/usr/bin/python3
"""fontTools' reading of what an opened sfnt font must carry: its 'head' revision and every
code of its character map.

  font_oracle.py FONT...    prints, per font: "font PATH", "revision MAJOR MINOR", then one
                            "code CODE GLYPH_INDEX" line per mapped code, sorted by code,
                            and for a TrueType font one "shift GLYPH_INDEX DX" line per
                            composite glyph that FreeType moves DX units left

FreeType moves every TrueType glyph by its left phantom point: a simple glyph so that it starts
at its 'hmtx' left side bearing (the 'glyf' xMin, stale in some fonts, standing for where it
starts), a composite by its own phantom point or by that of the component whose metrics it
uses. The library moves a simple glyph alike, but places a composite's components where 'glyf'
puts them: its box is FreeType's moved by DX.

The revision is major.minor with the minor in thousandths (the fraction of 65536 rounded,
halves down) and its trailing zeros dropped. The codes are those of the Unicode subtables
((3,10), (0,x) and (3,1) together); a font without them gives those of its symbol subtable
(3,0) as they stand.
"""
import math
import struct
import sys

from fontTools.ttLib import TTFont


def revision(raw):
    major = raw >> 16
    minor = math.ceil((raw & 0xFFFF) / 65.535 - 0.5)
    for _ in range(3):
        if minor == 0 or minor % 10:
            break
        minor //= 10
    return major, minor


def codes(font):
    cmap = font["cmap"]
    mapped = dict(cmap.getBestCmap() or {})
    unicode_bmp = cmap.getcmap(3, 1)
    if unicode_bmp is not None:
        mapped.update(unicode_bmp.cmap)
    if not mapped:
        symbol = cmap.getcmap(3, 0)
        mapped = dict(symbol.cmap) if symbol is not None else {}
    return mapped


# A component flag: the composite takes this component's metrics.
USE_MY_METRICS = 0x0200


def left_phantom(font, name, depth=0):
    """Where FreeType's left phantom point of a glyph stands: a simple glyph's 'glyf' xMin less
    its 'hmtx' left side bearing; a composite's own, or that of the component whose metrics it
    uses, as it stands in that component's own glyph."""
    glyph = font["glyf"][name]
    if glyph.isComposite() and depth < 8:
        for component in glyph.components:
            if component.flags & USE_MY_METRICS:
                return left_phantom(font, component.glyphName, depth + 1)
    return getattr(glyph, "xMin", 0) - font["hmtx"].metrics[name][1]


def shifts(font):
    """(glyph index, DX) of every composite glyph that FreeType moves."""
    if "glyf" not in font.reader:
        return []
    glyf = font.reader["glyf"]
    loca = font["loca"]
    found = []
    for index, name in enumerate(font.getGlyphOrder()):
        start, end = loca[index], loca[index + 1]
        if end - start < 10:
            continue
        contours = struct.unpack(">h", glyf[start:start + 2])[0]
        if contours < 0:
            dx = left_phantom(font, name)
            if dx != 0:
                found.append((index, round(dx)))
    return found


def main(paths):
    for path in paths:
        font = TTFont(path, lazy=True)
        # The revision as the file stores it: a 16.16 fixed-point number after the version.
        raw = struct.unpack(">I", font.reader["head"][4:8])[0]
        order = {name: index for index, name in enumerate(font.getGlyphOrder())}
        print("font %s" % path)
        print("revision %d %d" % revision(raw))
        for code, name in sorted(codes(font).items()):
            print("code %d %d" % (code, order[name]))
        for index, dx in shifts(font):
            print("shift %d %d" % (index, dx))


if __name__ == "__main__":
    main(sys.argv[1:])
