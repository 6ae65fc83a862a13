# Prints the horizontal kerning the 'kern' feature's pair-adjustment lookups give every pair
# of the named glyphs ("left right value", non-zero values only), class pairs included.
# Usage: gpos_kerning.py font glyph...
import sys
from fontTools.ttLib import TTFont


def pair_value(sub, left, right):
    if left not in sub.Coverage.glyphs:
        return None
    if sub.Format == 1:
        pairset = sub.PairSet[sub.Coverage.glyphs.index(left)]
        for rec in pairset.PairValueRecord:
            if rec.SecondGlyph == right:
                return getattr(rec.Value1, "XAdvance", 0) if rec.Value1 else 0
        return None
    c1 = sub.ClassDef1.classDefs.get(left, 0)
    c2 = sub.ClassDef2.classDefs.get(right, 0)
    rec = sub.Class1Record[c1].Class2Record[c2]
    return getattr(rec.Value1, "XAdvance", 0) if rec.Value1 else 0


font = TTFont(sys.argv[1])
glyphs = sys.argv[2:]
gpos = font["GPOS"].table if "GPOS" in font else None
lookups = set()
if gpos is not None:
    for record in gpos.FeatureList.FeatureRecord:
        if record.FeatureTag == "kern":
            lookups.update(record.Feature.LookupListIndex)
for left in glyphs:
    for right in glyphs:
        total = 0
        for index in sorted(lookups):
            lookup = gpos.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 9:
                    sub = sub.ExtSubTable
                if getattr(sub, "LookupType", 2) != 2 and lookup.LookupType not in (2, 9):
                    continue
                value = pair_value(sub, left, right)
                if value is not None:
                    total += value
                    break
        if total:
            print(left, right, total)
