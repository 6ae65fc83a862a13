#!/usr/bin/python3
"""Writes the seed corpus of fontlib_layout_read: small GPOS and GSUB tables compiled by
fontTools' feature compiler from feature texts of ours, each seed as the fuzz target reads it
(flags byte, 16-bit GPOS length, GPOS bytes, GSUB bytes)."""
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont, newTable

GLYPHS = ["a", "b", "c", "f", "i", "l", "f_i", "g7", "a.sc", "g9", "T", "o", "acute"]

FEATURES = {
    "liga_kern": """
        languagesystem DFLT dflt; languagesystem latn dflt; languagesystem latn TRK;
        feature liga { sub f i by f_i; sub f l by f_i; } liga;
        feature smcp { sub a by a.sc; sub [b c] by [g7 g9]; } smcp;
        feature kern { pos T o -80; pos [T f] [a o] -20; pos a' acute' <10 0 0 0>; } kern;
    """,
    "context": """
        feature calt { sub a' b by c; sub [a b] c' [f i] by l; } calt;
        feature ccmp { sub f_i by f i; sub g9 from [a b c]; } ccmp;
        lookup L1 { sub a by b; } L1;
        feature salt { sub c' lookup L1 f; } salt;
    """,
    "marks_cursive": """
        markClass acute <anchor 100 500> @TOP;
        feature mark { pos base [a o] <anchor 250 450> mark @TOP; } mark;
        feature curs { pos cursive f <anchor 0 0> <anchor 300 0>; pos cursive i <anchor NULL> <anchor 200 0>; } curs;
        feature kern { enum pos [T o] [a b c] -15; } kern;
    """,
}


def kern_seed():
    """An Apple 'kern' table with a format 0, a format 2 and a format 3 subtable."""
    def u16(*values):
        return b"".join((v & 0xFFFF).to_bytes(2, "big") for v in values)

    def subtable(fmt, body):
        return (len(body) + 8).to_bytes(4, "big") + u16(fmt, 0) + body

    fmt0 = u16(2, 12, 1, 0) + u16(1, 11, -15) + u16(10, 11, -25)
    left, right, array = 16, 26, 36
    fmt2 = u16(4, left, right, array) + u16(0, 3, array, array + 4, array + 4) + u16(3, 3, 2, 2, 0) + u16(0, -80, -30, 0)
    fmt3 = u16(5) + bytes([3, 3, 3, 0]) + u16(0, -50, -20) + bytes([0, 1, 2, 2, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 1, 0, 0, 0, 2])
    body = subtable(0, fmt0) + subtable(2, fmt2) + subtable(3, fmt3)
    return (0x00010000).to_bytes(4, "big") + (3).to_bytes(4, "big") + body


def main():
    folder = sys.argv[1]
    for name, text in FEATURES.items():
        font = TTFont()
        font.setGlyphOrder(GLYPHS)
        font["post"] = newTable("post")
        font["post"].formatType = 3.0
        addOpenTypeFeaturesFromString(font, text)
        gpos = font["GPOS"].compile(font) if "GPOS" in font else b""
        gsub = font["GSUB"].compile(font) if "GSUB" in font else b""
        for flags in (0, 1):
            with open(f"{folder}/{name}_{flags}", "wb") as f:
                f.write(bytes([flags]) + len(gpos).to_bytes(2, "big") + gpos + gsub)


    for flags in (2, 10):
        with open(f"{folder}/kern_{flags}", "wb") as f:
            f.write(bytes([flags, 0, 0]) + kern_seed())


if __name__ == "__main__":
    main()
