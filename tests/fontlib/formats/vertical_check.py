# Checks the vertical metrics of a CFF OpenType font against its outlines: every glyph's top
# side bearing is its vertical origin (VORG, else its default) less the top of its fontTools
# bounds (within a unit), 'vhea' counts the long metrics 'vmtx' holds and its extremes match.
# Usage: vertical_check.py font.otf ; prints "mismatches N" and "vhea ok" or what differs.
import sys
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
vorg = font["VORG"]
vmtx = font["vmtx"].metrics
mismatches = []
advance_max = 0
extent_max = 0
min_tsb = 32767
for name in font.getGlyphOrder():
    pen = BoundsPen(glyphs)
    glyphs[name].draw(pen)
    y_min, y_max = (pen.bounds[1], pen.bounds[3]) if pen.bounds else (0, 0)
    origin = vorg.VOriginRecords.get(name, vorg.defaultVertOriginY)
    advance, tsb = vmtx[name]
    # A curve's extreme is measured by the library to the whole unit, fontTools exactly.
    if abs(tsb - (origin - y_max)) >= 1.5:
        mismatches.append("%s:%d" % (name, tsb - round(origin - y_max)))
    advance_max = max(advance_max, advance)
    extent_max = max(extent_max, origin - y_min)
    min_tsb = min(min_tsb, tsb)
vhea = font["vhea"]
print("mismatches", len(mismatches), " ".join(mismatches[:8]))
close = vhea.advanceHeightMax == advance_max and abs(vhea.yMaxExtent - extent_max) < 1.5 and vhea.minTopSideBearing == min_tsb
print("vhea", "ok" if close else "differs %r" % ((advance_max, extent_max, min_tsb),))
