#!/usr/bin/env python3
"""Prints the stems a CFF-flavoured OpenType font declares for each glyph (the hints at the
start of every charstring), one line per glyph: name, then "h" and "v" lists of
position,width pairs.

Usage: dump_cff_stems.py FONT.otf
"""
import sys

from fontTools import subset  # noqa: F401  (adds CFF desubroutinising to the table class)
from fontTools.ttLib import TTFont


def stems(program):
    stack, h, v = [], [], []
    width_seen = False

    def take(target, args):
        nonlocal width_seen
        if len(args) % 2 and not width_seen:
            args = args[1:]
        width_seen = True
        pos = 0
        for i in range(0, len(args) - 1, 2):
            pos += args[i]
            target.append((pos, args[i + 1]))
            pos += args[i + 1]

    for token in program:
        if not isinstance(token, str):
            stack.append(token)
            continue
        if token in ("hstem", "hstemhm"):
            take(h, stack)
        elif token in ("vstem", "vstemhm"):
            take(v, stack)
        elif token in ("hintmask", "cntrmask"):
            if stack:
                take(v, stack)
            break
        else:
            break
        stack = []
    return h, v


def main():
    font = TTFont(sys.argv[1])
    table = font["CFF "]
    table.desubroutinize()
    charstrings = table.cff.topDictIndex[0].CharStrings
    for name in font.getGlyphOrder():
        cs = charstrings[name]
        cs.decompile()
        h, v = stems(cs.program)
        fmt = lambda pairs: ";".join("%d,%d" % p for p in pairs)
        print("%s|%s|%s" % (name, fmt(h), fmt(v)))


if __name__ == "__main__":
    main()
