"""Dumps the outlines of two weights of one family for the glyph operation tests.

Usage: real_glyph_outlines.py LIGHT.otf HEAVY.otf OUT.txt

For every glyph whose two outlines have the same pen commands (compatible masters), writes:
  G name advance0 advance1
  N type x y ... per master (type 17 move, 1 line, 35 cubic; a cubic's points in the order
    end, first control, second control), one line per node
  I t advance x y x y ...   fontTools' interpolation at t (unrounded), in node point order
  B xMin yMin xMax yMax      fontTools' bounds of the light master
  S x y x y ...              the light master scaled by 0.5 and rotated by 90 degrees
  E
"""
import sys

from fontTools.misc.transform import Transform
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont
from fontTools.varLib.models import VariationModel


def record(glyphset, name, transform=None):
    pen = RecordingPen()
    target = TransformPen(pen, transform) if transform else pen
    glyphset[name].draw(target)
    return pen.value


def nodes(recording):
    """Our node list: (type, [points in our order])."""
    out = []
    for op, args in recording:
        if op == "moveTo":
            out.append((17, [args[0]]))
        elif op == "lineTo":
            out.append((1, [args[0]]))
        elif op == "curveTo" and len(args) == 3:
            out.append((35, [args[2], args[0], args[1]]))
        elif op in ("closePath", "endPath"):
            continue
        else:
            return None
    return out


def flat(node_list):
    return [c for _, pts in node_list for p in pts for c in p]


def main():
    light, heavy, out_path = sys.argv[1:4]
    fonts = [TTFont(light), TTFont(heavy)]
    sets = [f.getGlyphSet() for f in fonts]
    model = VariationModel([{}, {"wght": 1.0}])
    with open(out_path, "w") as out:
        for name in fonts[0].getGlyphOrder():
            if name not in sets[1]:
                continue
            a, b = nodes(record(sets[0], name)), nodes(record(sets[1], name))
            if not a or a is None or b is None or [t for t, _ in a] != [t for t, _ in b]:
                continue
            adv = [fonts[i]["hmtx"][name][0] for i in range(2)]
            out.write("G %s %d %d\n" % (name, adv[0], adv[1]))
            for (kind, pa), (_, pb) in zip(a, b):
                out.write("N %d %s\n" % (kind, " ".join("%d %d" % (int(p[0]), int(p[1])) for p in pa + pb)))
            pairs = list(zip([adv[0]] + flat(a), [adv[1]] + flat(b)))
            deltas = [model.getDeltas(list(p)) for p in pairs]
            for t in (0.0, 0.5, 1.0):
                scalars = model.getScalars({"wght": t})
                values = [model.interpolateFromDeltasAndScalars(d, scalars) for d in deltas]
                out.write("I %g %s\n" % (t, " ".join(repr(float(v)) for v in values)))
            bounds = BoundsPen(sets[0])
            sets[0][name].draw(bounds)
            if bounds.bounds:
                out.write("B %s\n" % " ".join(repr(float(v)) for v in bounds.bounds))
            turned = nodes(record(sets[0], name, Transform().rotate(1.5707963267948966).scale(0.5)))
            out.write("S %s\n" % " ".join(repr(float(v)) for v in flat(turned)))
            out.write("E\n")


if __name__ == "__main__":
    main()
