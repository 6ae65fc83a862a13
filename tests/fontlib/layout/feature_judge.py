#!/usr/bin/python3
"""Judges of feature text written by the layout model.

  feature_judge.py compile FONT FEA OUT [KEEP...]  compiles FEA with feaLib into a copy of FONT
                                                   whose GSUB and GPOS are dropped first, except
                                                   the tables named in KEEP; prints the problem
                                                   and exits 1 when feaLib refuses the text
  feature_judge.py shape ORIG NEW TEXT_FILE        shapes every line of TEXT_FILE with hb-shape
                                                   under both fonts and prints each line that
                                                   shapes differently
  feature_judge.py kernpairs FONT FEA              compiles FEA (a kern feature) into FONT without
                                                   layout and prints the pairs its lookups give
                                                   beside the pairs of FONT's own kern feature,
                                                   as "left right value" lines, only where they
                                                   differ
  feature_judge.py volt FILE                       parses FILE with fontTools.voltLib
  feature_judge.py parse FEA GLYPHS_FILE           parses FEA with feaLib's parser against the
                                                   glyph names of GLYPHS_FILE (one a line)
"""
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.feaLib.parser import Parser
from fontTools.ttLib import TTFont


def compile_features(font_path, fea, out, keep):
    font = TTFont(font_path)
    for tag in ("GSUB", "GPOS"):
        if tag in font and tag not in keep:
            del font[tag]
    try:
        addOpenTypeFeatures(font, fea, tables=[t for t in ("GSUB", "GPOS") if t not in keep])
    except Exception as e:  # feaLib reports every refusal as an exception
        print("%s: %s" % (type(e).__name__, e))
        return 1
    font.save(out)
    return 0


def shape(font, text):
    return subprocess.run(["hb-shape", "--no-glyph-names", font, text], capture_output=True, text=True).stdout


def compare_shaping(orig, new, text_file):
    bad = 0
    with open(text_file, encoding="utf-8") as f:
        for line in f.read().splitlines():
            a, b = shape(orig, line), shape(new, line)
            if a != b:
                bad += 1
                print("%s\n  source: %s  rebuilt: %s" % (line, a.strip(), b.strip()))
    return 1 if bad else 0


def pairs_of(font):
    pairs = {}
    if "GPOS" not in font:
        return pairs
    table = font["GPOS"].table
    kern_lookups = set()
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag == "kern":
            kern_lookups.update(record.Feature.LookupListIndex)
    order = font.getGlyphOrder()
    for i in sorted(kern_lookups):
        lookup = table.LookupList.Lookup[i]
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                sub = sub.ExtSubTable
            if sub.Format == 1:
                for first, pset in zip(sub.Coverage.glyphs, sub.PairSet):
                    for rec in pset.PairValueRecord:
                        v = rec.Value1.XAdvance if rec.Value1 is not None else 0
                        pairs.setdefault((first, rec.SecondGlyph), v or 0)
            else:
                c1 = sub.ClassDef1.classDefs
                c2 = sub.ClassDef2.classDefs
                for first in sub.Coverage.glyphs:
                    row = sub.Class1Record[c1.get(first, 0)]
                    for second in order:
                        rec = row.Class2Record[c2.get(second, 0)]
                        v = rec.Value1.XAdvance if rec.Value1 is not None else 0
                        if v:
                            pairs.setdefault((first, second), v)
    return {k: v for k, v in pairs.items() if v}


def kern_pairs(font_path, fea):
    source = pairs_of(TTFont(font_path))
    font = TTFont(font_path)
    for tag in ("GSUB", "GPOS"):
        if tag in font:
            del font[tag]
    addOpenTypeFeatures(font, fea, tables=["GPOS"])
    built = pairs_of(font)
    differ = 0
    for key in sorted(set(source) | set(built)):
        if source.get(key) != built.get(key):
            differ += 1
            if differ <= 20:
                print("%s %s source %s built %s" % (key[0], key[1], source.get(key), built.get(key)))
    print("pairs %d differ %d" % (len(source), differ))
    return 1 if differ else 0


def volt(path):
    from fontTools.voltLib.parser import Parser as VoltParser
    VoltParser(path).parse()
    print("ok")
    return 0


def parse(fea, glyphs_file):
    with open(glyphs_file) as f:
        glyphs = set(f.read().split())
    Parser(fea, glyphNames=glyphs).parse()
    print("ok")
    return 0


def main(argv):
    command = argv[1]
    if command == "compile":
        return compile_features(argv[2], argv[3], argv[4], set(argv[5:]))
    if command == "shape":
        return compare_shaping(argv[2], argv[3], argv[4])
    if command == "kernpairs":
        return kern_pairs(argv[2], argv[3])
    if command == "volt":
        return volt(argv[2])
    if command == "parse":
        return parse(argv[2], argv[3])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
