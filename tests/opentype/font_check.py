"""Independent checks of fonts the table library writes, with fontTools.

compare ORIGINAL WRITTEN  loads WRITTEN with every checksum checked and compares each table
                          of ORIGINAL but 'head' byte for byte, and head field by field
                          (all but checkSumAdjustment)
cmap FONT                 prints the font's best Unicode cmap as "code glyph-id" lines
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


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    if sys.argv[1] == "cmap":
        sys.exit(cmap(sys.argv[2]))
    sys.exit(2)
