#!/usr/bin/python3
"""Builds a font from a feature file with fontTools feaLib and prints the glyph pairs its
kerning gives, as fontTools reads them back: one "left right value" line per pair, the first
subtable that covers a pair deciding it (as a layout engine does).

usage: class_kerning_judge.py FEATURES GLYPH_NAMES_COMMA_SEPARATED"""
import io
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def build(features, names):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef"] + names)
    fb.setupCharacterMap({})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({n: empty for n in [".notdef"] + names})
    fb.setupHorizontalMetrics({n: (500, 0) for n in [".notdef"] + names})
    fb.setupHorizontalHeader()
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, features)
    data = io.BytesIO()
    fb.font.save(data)
    data.seek(0)
    return TTFont(data)


def pairs(font):
    decided = {}
    names = font.getGlyphOrder()
    for lookup in font["GPOS"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                sub = sub.ExtSubTable
            covered = sub.Coverage.glyphs
            if sub.Format == 1:
                for first, pairset in zip(covered, sub.PairSet):
                    for record in pairset.PairValueRecord:
                        value = getattr(record.Value1, "XAdvance", 0) or 0
                        decided.setdefault((first, record.SecondGlyph), value)
            else:
                classes2 = {}
                for glyph, c in sub.ClassDef2.classDefs.items():
                    classes2.setdefault(c, []).append(glyph)
                for first in covered:
                    c1 = sub.ClassDef1.classDefs.get(first, 0)
                    row = sub.Class1Record[c1].Class2Record
                    for c2, seconds in classes2.items():
                        value = getattr(row[c2].Value1, "XAdvance", 0) or 0
                        for second in seconds:
                            decided.setdefault((first, second), value)
    order = {n: i for i, n in enumerate(names)}
    for (left, right), value in sorted(decided.items(), key=lambda kv: (order[kv[0][0]], order[kv[0][1]])):
        if value != 0:
            print(left, right, value)


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        pairs(build(f.read(), sys.argv[2].split(",")))
