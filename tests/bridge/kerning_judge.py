#!/usr/bin/python3
"""fontTools' reading of a font's horizontal kerning, as glyph-name pairs.

  kerning_judge.py pairs FONT          prints "left right value" per pair, sorted: the pairs of
                                       the 'kern' table's format 0 subtables, then those of the
                                       pair-adjustment lookups of every 'kern' feature (format 1
                                       pairs and format 2 class pairs expanded to glyphs; XAdvance
                                       of the first value plus XPlacement of the second), which
                                       replace a 'kern' table pair of the same glyphs; within
                                       the lookups the first value given for a pair counts; zero
                                       values are left out
  kerning_judge.py strip TAG IN OUT    writes IN without its table TAG

Glyph names of a 'post' table of format 2 that refer to the standard Macintosh order take
the library's spellings of that order where they differ from fontTools'.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder

LIBRARY_SPELLINGS = {1: "null", 2: "CR", 168: "increment", 172: "nbspace", 195: "middot", 218: "overscore",
                     250: "Idot", 257: "dslash"}


def spelling(font):
    names = {}
    if "post" in font and font["post"].formatType == 2.0:
        for index, name in LIBRARY_SPELLINGS.items():
            names[standardGlyphOrder[index]] = name
    return lambda glyph: names.get(glyph, glyph)


def value(v1, v2):
    a = (getattr(v1, "XAdvance", 0) or 0) if v1 is not None else 0
    b = (getattr(v2, "XPlacement", 0) or 0) if v2 is not None else 0
    return a + b


def gpos_pairs(font):
    found = {}
    if "GPOS" not in font:
        return found
    table = font["GPOS"].table
    lookups = set()
    for record in table.FeatureList.FeatureRecord if table.FeatureList else []:
        if record.FeatureTag == "kern":
            lookups.update(record.Feature.LookupListIndex)
    for index in sorted(lookups):
        lookup = table.LookupList.Lookup[index]
        for st in lookup.SubTable:
            if lookup.LookupType == 9:
                st = st.ExtSubTable
            if getattr(st, "LookupType", 2) != 2:
                continue
            if st.Format == 1:
                for i, first in enumerate(st.Coverage.glyphs):
                    for r in st.PairSet[i].PairValueRecord:
                        found.setdefault((first, r.SecondGlyph), value(r.Value1, r.Value2))
            elif st.Format == 2:
                by_class = {}
                for glyph, cls in st.ClassDef2.classDefs.items():
                    by_class.setdefault(cls, []).append(glyph)
                for first in st.Coverage.glyphs:
                    row = st.Class1Record[st.ClassDef1.classDefs.get(first, 0)]
                    for cls, seconds in by_class.items():
                        r = row.Class2Record[cls]
                        for second in seconds:
                            found.setdefault((first, second), value(r.Value1, r.Value2))
    return found


def kern_pairs(font):
    found = {}
    if "kern" in font:
        for st in font["kern"].kernTables:
            if st.format == 0 and getattr(st, "coverage", 1) & 1:
                for (first, second), v in st.kernTable.items():
                    found.setdefault((first, second), v)
    return found


def main():
    if sys.argv[1] == "strip":
        font = TTFont(sys.argv[3])
        del font[sys.argv[2]]
        font.save(sys.argv[4])
        return
    font = TTFont(sys.argv[2])
    pairs = kern_pairs(font)
    pairs.update(gpos_pairs(font))
    name = spelling(font)
    for (first, second), v in sorted(pairs.items()):
        if v != 0:
            print(name(first), name(second), v)


main()
