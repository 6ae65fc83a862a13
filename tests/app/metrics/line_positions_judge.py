#!/usr/bin/python3
"""fontTools' placement of a line of text: the x of every character's glyph, in font units.

  line_positions_judge.py FONT TEXT KERNING

The first glyph stands at 0; each next one at the previous x plus the previous glyph's
advance ('hmtx') plus, when KERNING is 1, the kerning of the pair as kerning_judge.py reads
it from the same font ('kern' table and GPOS 'kern' pairs). Prints one x per line.
"""
import os
import subprocess
import sys

from fontTools.ttLib import TTFont

JUDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bridge", "kerning_judge.py")


def main():
    path, text, kerning = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    font = TTFont(path)
    cmap = font.getBestCmap()
    metrics = font["hmtx"].metrics
    pairs = {}
    if kerning:
        out = subprocess.run(["/usr/bin/python3", JUDGE, "pairs", path], check=True, capture_output=True, text=True)
        for line in out.stdout.splitlines():
            left, right, value = line.split()
            pairs[(left, right)] = int(value)
    x = 0
    previous = None
    for ch in text:
        glyph = cmap[ord(ch)]
        if previous is not None:
            x += metrics[previous][0] + pairs.get((previous, glyph), 0)
        print(x)
        previous = glyph


main()
