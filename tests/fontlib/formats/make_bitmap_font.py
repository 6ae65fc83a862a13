#!/usr/bin/python3
"""Builds a small TrueType font with embedded bitmaps ('EBLC' and 'EBDT') with fontTools and
prints fontTools' reading of them.

Usage: make_bitmap_font.py OUT.ttf

Two strikes of bit depth 1: 8 pixels per em with "A" bit-aligned (image format 2), and 12
pixels per em with "A" and "B" byte-aligned (image format 1). Printed per strike and glyph:
"ppem name width height bearingX bearingY advance", then the rows from the top as 0 and 1.
"""
import os
import sys
import tempfile

from fontTools.ttLib import TTFont
from triangle_font import triangle_font

ORDER = [".notdef", "A", "B"]

GLYPHS = {
    # strike ppem: [(name, image format, bearingX, bearingY, advance, rows)]
    8: [("A", 2, 1, 5, 7, ["00100", "01010", "10001", "11111", "10001", "10001"])],
    12: [("A", 1, 0, 9, 11, ["0000110000", "0001001000", "0010000100", "0100000010", "0111111110",
                               "0100000010", "0100000010", "1000000001", "1000000001"]),
         ("B", 1, 1, 8, 10, ["111111110", "100000001", "100000001", "111111110", "100000001",
                              "100000001", "111111110", "000000000"])],
}


def line_metrics(direction):
    names = ("ascender", "descender", "widthMax", "caretSlopeNumerator", "caretSlopeDenominator",
             "caretOffset", "minOriginSB", "minAdvanceSB", "maxBeforeBL", "minAfterBL", "pad1", "pad2")
    values = {"ascender": 9, "descender": -2, "widthMax": 11, "caretSlopeNumerator": 1}
    body = "".join('<%s value="%d"/>' % (n, values.get(n, 0)) for n in names)
    return '<sbitLineMetrics direction="%s">%s</sbitLineMetrics>' % (direction, body)


def hex_bits(bits):
    """0 and 1 as bytes (first pixel in the high bit) in hexadecimal."""
    padded = bits + "0" * (-len(bits) % 8)
    return "".join("%02x" % int(padded[i:i + 8], 2) for i in range(0, len(padded), 8))


def tables_xml():
    ebdt, eblc = [], []
    for index, (ppem, glyphs) in enumerate(sorted(GLYPHS.items())):
        data = []
        for name, fmt, bx, by, advance, rows in glyphs:
            metrics = ("<SmallGlyphMetrics><height value=\"%d\"/><width value=\"%d\"/><BearingX value=\"%d\"/>"
                       "<BearingY value=\"%d\"/><Advance value=\"%d\"/></SmallGlyphMetrics>") % (len(rows), len(rows[0]), bx, by, advance)
            # Byte-aligned rows one after the other (format 1), or every row's bits in one
            # stream (format 2).
            bits = "".join(rows) if fmt == 2 else "".join(r + "0" * (-len(r) % 8) for r in rows)
            image = "<rawimagedata>%s</rawimagedata>" % hex_bits(bits)
            data.append('<ebdt_bitmap_format_%d name="%s">%s%s</ebdt_bitmap_format_%d>' % (fmt, name, metrics, image, fmt))
        ebdt.append('<strikedata index="%d">%s</strikedata>' % (index, "".join(data)))
        ids = [ORDER.index(g[0]) for g in glyphs]
        size = ('<bitmapSizeTable>%s%s<colorRef value="0"/><startGlyphIndex value="%d"/><endGlyphIndex value="%d"/>'
                '<ppemX value="%d"/><ppemY value="%d"/><bitDepth value="1"/><flags value="1"/></bitmapSizeTable>') % (
            line_metrics("hori"), line_metrics("vert"), min(ids), max(ids), ppem, ppem)
        sub = '<eblc_index_sub_table_1 imageFormat="%d" firstGlyphIndex="%d" lastGlyphIndex="%d">%s</eblc_index_sub_table_1>' % (
            glyphs[0][1], min(ids), max(ids), "".join('<glyphLoc name="%s"/>' % g[0] for g in glyphs))
        eblc.append('<strike index="%d">%s%s</strike>' % (index, size, sub))
    return ('<?xml version="1.0" encoding="UTF-8"?><ttFont sfntVersion="\\x00\\x01\\x00\\x00">'
            '<EBDT><header version="2.0"/>%s</EBDT><EBLC><header version="2.0"/>%s</EBLC></ttFont>') % (
        "".join(ebdt), "".join(eblc))


def build(path):
    fb = triangle_font(ORDER, "Quill Bitmap Test", {0x41: "A", 0x42: "B"})
    fb.setupPost()
    handle, xml = tempfile.mkstemp(suffix=".ttx")
    with os.fdopen(handle, "w") as out:
        out.write(tables_xml())
    fb.font.importXML(xml)
    os.remove(xml)
    fb.save(path)


def dump(path):
    font = TTFont(path)
    eblc, ebdt = font["EBLC"], font["EBDT"]
    for strike, data in zip(eblc.strikes, ebdt.strikeData):
        ppem = strike.bitmapSizeTable.ppemX
        for name in sorted(data):
            glyph = data[name]
            m = glyph.metrics
            print("%d %s %d %d %d %d %d" % (ppem, name, m.width, m.height, m.BearingX, m.BearingY, m.Advance))
            image = glyph.imageData
            stride = m.width if type(glyph).__name__.endswith("_2") else (m.width + 7) // 8 * 8
            for y in range(m.height):
                print("".join("1" if image[(y * stride + x) // 8] & (0x80 >> ((y * stride + x) % 8)) else "0"
                              for x in range(m.width)))


if __name__ == "__main__":
    build(sys.argv[1])
    dump(sys.argv[1])
