"""Dumps every glyph of a CFF font as fontTools' Type 2 decompiler draws it, in the text form
the table library's test writes for its own interpreter (coordinates in 16.16 font units).

dump FONT OUT        one line per glyph: "gid width: M x y L x y C x y x y x y Z ..."
make-cid SOURCE OUT  writes a CID-keyed OpenType font made from SOURCE's outlines, with two
                     Font DICTs of different widths and FDSelect format 3
"""
import math
import sys

from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict, PrivateDict
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont


def fixed(v):
    a = math.floor(abs(v) * 65536 + 0.5)
    return int(-a if v < 0 else a)


def dump(path, out_path):
    font = TTFont(path)
    glyph_set = font.getGlyphSet()
    order = font.getGlyphOrder()
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    with open(out_path, "w") as out:
        for gid, name in enumerate(order):
            charstring = top.CharStrings[name]
            pen = DecomposingRecordingPen(glyph_set)
            charstring.draw(pen)
            parts = []
            start = current = None
            for op, args in pen.value:
                if op == "moveTo":
                    start = current = args[0]
                    parts.append("M %d %d" % tuple(fixed(c) for c in args[0]))
                elif op == "lineTo":
                    current = args[0]
                    parts.append("L %d %d" % tuple(fixed(c) for c in args[0]))
                elif op == "curveTo":
                    current = args[-1]
                    parts.append("C " + " ".join("%d %d" % (fixed(p[0]), fixed(p[1])) for p in args))
                elif op in ("closePath", "endPath"):
                    if current is not None and start is not None and \
                            (fixed(current[0]), fixed(current[1])) != (fixed(start[0]), fixed(start[1])):
                        parts.append("L %d %d" % (fixed(start[0]), fixed(start[1])))
                    parts.append("Z")
                    start = current = None
            width = charstring.width if charstring.width is not None else 0
            out.write("%d %d: %s\n" % (gid, int(width), " ".join(parts)))


def make_cid(source, out_path):
    src = TTFont(source)
    glyph_set = src.getGlyphSet()
    names = src.getGlyphOrder()[:120]
    order = [".notdef"] + ["cid%05d" % (i + 100) for i in range(1, len(names))]
    privates = []
    for nominal, default in ((0, 500), (300, 600)):
        private = PrivateDict()
        private.nominalWidthX, private.defaultWidthX = nominal, default
        privates.append(private)
    fd_of = [0 if i < len(order) // 2 else 1 for i in range(len(order))]
    charstrings = {}
    for i, (cid_name, name) in enumerate(zip(order, names)):
        width = glyph_set[name].width
        pen = T2CharStringPen(width, None)
        glyph_set[name].draw(pen)
        charstrings[cid_name] = pen.getCharString(private=privates[fd_of[i]])
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCFF("QuillCID", {"FullName": "Quill CID"}, charstrings, {})
    top = fb.font["CFF "].cff.topDictIndex[0]
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = len(order) + 100
    top.FDArray = FDArrayIndex()
    for k, private in enumerate(privates):
        fd = FontDict()
        fd.FontName = "QuillCID-%d" % k
        fd.Private = private
        top.FDArray.append(fd)
    top.FDSelect = FDSelect()
    top.FDSelect.format = 3
    top.FDSelect.gidArray = fd_of
    del top.Private
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Quill CID", "styleName": "Regular"})
    fb.setupCharacterMap({0x41 + i: order[i + 1] for i in range(min(26, len(order) - 1))})
    fb.setupOS2()
    fb.setupPost()
    fb.save(out_path)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "make-cid":
        make_cid(sys.argv[2], sys.argv[3])
    else:
        sys.exit(2)
