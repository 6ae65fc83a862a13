#!/usr/bin/python3
"""Builds a small CID-keyed OpenType CFF font with fontTools and prints fontTools' view of it.

Usage: make_cid_font.py OUT.otf [GLYPHS]

With a glyph count the font is built with that many glyphs (the benchmarks' and the glyph
limit's large fonts) and nothing is printed.

The font has two Font DICTs whose Private DICTs differ in their default and nominal widths,
and the second holds a local subroutine its glyphs call; FDSelect is written in format 3
(glyphs 0-9 use the first Font DICT, 10-23 the second). Printed: one line per glyph, "name
advance", then its outline as "M x y", "L x y" and "C x1 y1 x2 y2 x y" lines.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont
from text_pen import TextPen

GLYPHS = 24
SPLIT = 10  # first glyph of the second Font DICT
PRIVATE = [  # (defaultWidthX, nominalWidthX)
    (500, 0),
    (700, 600),
]


def fd_of(gid):
    return 0 if gid < SPLIT else 1


def advance_of(gid):
    default, _ = PRIVATE[fd_of(gid)]
    return default if gid % 2 == 0 else default - 60 + gid


def charstring_text(gid):
    default, nominal = PRIVATE[fd_of(gid)]
    width = advance_of(gid)
    head = "" if width == default else "%d " % (width - nominal)
    if gid == 0:
        return head + "endchar"
    if fd_of(gid) == 0:
        return head + "50 %d rmoveto 300 0 rlineto 0 %d rlineto endchar" % (gid % 1000 * 10, 200 + gid % 1000)
    # The second Font DICT's glyphs draw part of their path through its local subroutine 0
    # (bias 107 for a short subroutine index).
    g = gid % 1000
    return head + "60 %d rmoveto -107 callsubr 0 %d rlineto %d 40 50 60 0 %d rrcurveto endchar" % (
        g, 100 + g, -g, 70 + g)


def build(path, glyphs=GLYPHS):
    order = [".notdef"] + ["cid%05d" % g for g in range(1, glyphs)]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x4E00 + g: order[g] for g in range(1, min(glyphs, 20000))})
    empty = T2CharStringPen(0, None).getCharString()
    fb.setupCFF("QuillCidTest", {"FullName": "Quill CID Test"}, {n: empty for n in order}, {})
    fb.setupHorizontalMetrics({order[g]: (advance_of(g), 50) for g in range(glyphs)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Quill CID Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)

    # The CFF table again as XML, CID-keyed: ROS, two Font DICTs, FDSelect format 3.
    fds = []
    for index, (default, nominal) in enumerate(PRIVATE):
        subrs = ""
        if index == 1:
            subrs = ('<Subrs><CharString index="0">200 0 rlineto return</CharString></Subrs>')
        fds.append('<FontDict index="%d"><Private>'
                   '<BlueValues value="-10 0 700 710"/><defaultWidthX value="%d"/>'
                   '<nominalWidthX value="%d"/>%s</Private></FontDict>' % (index, default, nominal, subrs))
    charstrings = "".join('<CharString name="%s" fdSelectIndex="%d">%s</CharString>' %
                          (order[g], fd_of(g), charstring_text(g)) for g in range(glyphs))
    xml = ('<?xml version="1.0" encoding="UTF-8"?><ttFont sfntVersion="OTTO"><CFF>'
           '<major value="1"/><minor value="0"/><CFFFont name="QuillCidTest">'
           '<ROS Registry="Adobe" Order="Identity" Supplement="0"/>'
           '<FullName value="Quill CID Test"/><FamilyName value="Quill CID Test"/>'
           '<FontMatrix value="0.001 0 0 0.001 0 0"/><FontBBox value="0 0 600 800"/>'
           '<CIDFontVersion value="0"/><CIDFontRevision value="0"/><CIDFontType value="0"/>'
           '<CIDCount value="%d"/><FDSelect format="3"/><FDArray>%s</FDArray>'
           '<CharStrings>%s</CharStrings></CFFFont><GlobalSubrs/></CFF></ttFont>' %
           (glyphs, "".join(fds), charstrings))
    font = TTFont(path)
    font.setGlyphOrder(order)
    for tag in font.keys():
        font[tag]  # every table decoded while the glyph order holds
    del font["CFF "]
    xml_path = path + ".ttx"
    with open(xml_path, "w") as f:
        f.write(xml)
    font.importXML(xml_path)
    font.save(path)


def dump(path):
    font = TTFont(path)
    top = font["CFF "].cff.topDictIndex[0]
    assert hasattr(top, "ROS") and len(top.FDArray) == 2 and top.FDSelect.format == 3
    for name in font.getGlyphOrder():
        pen = TextPen()
        charstring = top.CharStrings[name]
        charstring.draw(pen)
        # The charstring's width (from its Font DICT's Private DICT) is the 'hmtx' advance.
        assert charstring.width == font["hmtx"][name][0], name
        print("%s %d" % (name, charstring.width))
        for line in pen.lines:
            print(line)


if __name__ == "__main__":
    if len(sys.argv) > 2:
        build(sys.argv[1], int(sys.argv[2]))
    else:
        build(sys.argv[1])
        dump(sys.argv[1])
