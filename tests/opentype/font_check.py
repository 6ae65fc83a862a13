"""Independent checks of fonts the table library writes, with fontTools.

compare ORIGINAL WRITTEN  loads WRITTEN with every checksum checked and compares each table
                          of ORIGINAL but 'head' byte for byte, and head field by field
                          (all but checkSumAdjustment)
cmap FONT                 prints the font's best Unicode cmap as "code glyph-id" lines
kern FONT                 prints the glyph pairs of the font's "kern" features as "first second
                          value" lines, class pairs expanded, in feature, lookup and subtable order
class-kern SOURCE OUT     writes SOURCE with a GPOS of class kerning (PairPos format 2) made
                          by feaLib
layout FONT               decompiles GSUB and GPOS completely (fails on a malformed table)
"""
import sys

from fontTools.ttLib import TTFont


def compare(original_path, written_path):
    original = TTFont(original_path, lazy=True)
    written = TTFont(written_path, checkChecksums=2, lazy=True)
    problems = []
    tags = sorted(original.reader.keys())
    if tags != sorted(written.reader.keys()):
        problems.append("tables differ: %s / %s" % (tags, sorted(written.reader.keys())))
    for tag in tags:
        if tag == "head" or tag not in written.reader:
            continue
        if original.reader[tag] != written.reader[tag]:
            problems.append("table %s differs" % tag)
    head_a, head_b = original["head"], written["head"]
    for field in head_a.__dict__:
        if field in ("checkSumAdjustment", "tableTag"):
            continue
        if getattr(head_a, field) != getattr(head_b, field, None):
            problems.append("head.%s differs" % field)
    written.close()
    if problems:
        print("\n".join(problems))
        return 1
    print("identical")
    return 0


def cmap(path):
    font = TTFont(path, lazy=True)
    best = font["cmap"].getBestCmap()
    for code in sorted(best):
        print(code, font.getGlyphID(best[code]))
    return 0


def _pair_subtables(gpos):
    table = gpos.table
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag != "kern":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = table.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 9:
                    if sub.ExtensionLookupType != 2:
                        continue
                    sub = sub.ExtSubTable
                elif lookup.LookupType != 2:
                    continue
                yield sub


def _advance(record, fmt):
    return getattr(record, "XAdvance", 0) or 0 if record is not None and fmt & 4 else 0


def kern(path):
    font = TTFont(path)
    gid = font.getGlyphID
    glyphs = len(font.getGlyphOrder())
    for sub in _pair_subtables(font["GPOS"]):
        if sub.Format == 1:
            for i, first in enumerate(sub.Coverage.glyphs):
                for rec in sub.PairSet[i].PairValueRecord:
                    value = _advance(rec.Value1, sub.ValueFormat1) - _advance(rec.Value2, sub.ValueFormat2)
                    print(gid(first), gid(rec.SecondGlyph), value)
        elif sub.Format == 2:
            class1 = sub.ClassDef1.classDefs
            class2 = sub.ClassDef2.classDefs
            firsts = [[] for _ in range(sub.Class1Count)]
            for name in sub.Coverage.glyphs:
                c = class1.get(name, 0)
                if c < sub.Class1Count:
                    firsts[c].append(gid(name))
            seconds = [[] for _ in range(sub.Class2Count)]
            for name, c in sorted(class2.items(), key=lambda item: gid(item[0])):
                if c < sub.Class2Count and gid(name) < glyphs:
                    seconds[c].append(gid(name))
            for i, row in enumerate(sub.Class1Record):
                for j, rec in enumerate(row.Class2Record):
                    value = _advance(rec.Value1, sub.ValueFormat1) - _advance(rec.Value2, sub.ValueFormat2)
                    value = (value + 0x8000) % 0x10000 - 0x8000
                    if value == 0:
                        continue
                    for a in firsts[i]:
                        for b in seconds[j]:
                            print(a, b, value)
    return 0


def layout(path):
    font = TTFont(path)
    for tag in ("GSUB", "GPOS"):
        if tag in font:
            font[tag].table.LookupList  # decompiles the whole table
            font[tag].compile(font)
    print("ok")
    return 0


def class_kern(source, out):
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
    font = TTFont(source)
    for tag in ("GPOS", "GSUB", "GDEF"):
        if tag in font:
            del font[tag]
    fea = """
    @ROUND = [o c e d q];
    @STRAIGHT = [n m h i l];
    @DIAG = [v w y];
    feature kern {
        pos @ROUND @DIAG -40;
        pos @STRAIGHT @ROUND -10;
        pos @DIAG [o e] -25;
        pos T a -80;
    } kern;
    """
    addOpenTypeFeaturesFromString(font, fea)
    font.save(out)
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "class-kern":
        sys.exit(class_kern(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "kern":
        sys.exit(kern(sys.argv[2]))
    if sys.argv[1] == "layout":
        sys.exit(layout(sys.argv[2]))
    if sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "cmap":
        sys.exit(cmap(sys.argv[2]))
    sys.exit(2)
