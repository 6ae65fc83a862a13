#!/usr/bin/env python3
"""Prints the stems a font declares for each glyph (the hints at the start of every
charstring), one line per glyph: name, then "h" and "v" lists of position,width pairs.

Usage: dump_cff_stems.py FONT [GLYPH]

FONT is a CFF-flavoured OpenType font, or a Type 1 font, which the development kit's `tx`
(in /usr/libexec/afdko or on the PATH) turns into bare CFF first. With GLYPH, only its line.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from fontTools import subset  # noqa: F401  (adds CFF desubroutinising to the table class)
from fontTools.ttLib import TTFont, newTable

KIT_FOLDER = "/usr/libexec/afdko"


def cff_table(path):
    with open(path, "rb") as f:
        if f.read(4) == b"OTTO":
            return TTFont(path)["CFF "]
    tx = os.path.join(KIT_FOLDER, "tx")
    if not os.access(tx, os.X_OK):
        tx = shutil.which("tx") or tx
    fd, cff = tempfile.mkstemp(suffix=".cff")
    os.close(fd)
    try:
        subprocess.check_call([tx, "-cff", "+b", "-std", path, cff], stderr=subprocess.DEVNULL)
        font = TTFont()
        table = font["CFF "] = newTable("CFF ")
        with open(cff, "rb") as f:
            table.decompile(f.read(), font)
        return table
    finally:
        os.remove(cff)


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
    table = cff_table(sys.argv[1])
    table.desubroutinize()
    charstrings = table.cff.topDictIndex[0].CharStrings
    names = sys.argv[2:3] or table.cff.topDictIndex[0].charset
    for name in names:
        cs = charstrings[name]
        cs.decompile()
        h, v = stems(cs.program)
        fmt = lambda pairs: ";".join("%d,%d" % p for p in pairs)
        print("%s|%s|%s" % (name, fmt(h), fmt(v)))


if __name__ == "__main__":
    main()
