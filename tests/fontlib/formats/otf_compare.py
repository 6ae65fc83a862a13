# Compares an OpenType font generated from a Type 1 font with its source: every glyph's
# outline (fontTools RecordingPen, coordinates rounded) and advance, the GPOS kern pairs
# against the expected ones, and prints the values the generator hands over.
# Usage: otf_compare.py source.t1|source.otf generated.otf "A V -80;T o -60"
import sys
from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font
from fontTools.ttLib import TTFont


def drawn(glyph_set, name):
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    out = []
    for op, args in pen.value:
        out.append((op, tuple((round(x), round(y)) for x, y in args)))
    return out


def gpos_pairs(font):
    pairs = {}
    if "GPOS" not in font:
        return pairs
    for lookup in font["GPOS"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                sub = sub.ExtSubTable
            if sub.Format != 1:
                continue
            for first, pairset in zip(sub.Coverage.glyphs, sub.PairSet):
                for rec in pairset.PairValueRecord:
                    pairs[(first, rec.SecondGlyph)] = rec.Value1.XAdvance
    return pairs


if sys.argv[1].endswith(".otf"):
    theirs = TTFont(sys.argv[1]).getGlyphSet()
else:
    source = T1Font(sys.argv[1])
    source.parse()
    theirs = source.getGlyphSet()
font = TTFont(sys.argv[2])
ours = font.getGlyphSet()
differing = [n for n in theirs.keys() if n in ours and (drawn(theirs, n) != drawn(ours, n) or round(theirs[n].width) != ours[n].width)]
missing = [n for n in theirs.keys() if n not in ours]
print("differing", len(differing), " ".join(differing[:10]))
print("missing", len(missing), " ".join(missing[:10]))
expected = {}
for item in filter(None, sys.argv[3].split(";")):
    a, b, v = item.split()
    expected[(a, b)] = int(v)
got = gpos_pairs(font)
print("kerning", "equal" if got == expected else "differs %r" % sorted(set(got.items()) ^ set(expected.items()))[:10])
print("revision", font["head"].fontRevision)
print("psname", font["name"].getDebugName(6))
print("weight", font["OS/2"].usWeightClass)
print("breakchar", font["OS/2"].usBreakChar)
print("gsub", "GSUB" in font)
print("fsSelection 0x%02X" % (font["OS/2"].fsSelection & 0x261))
