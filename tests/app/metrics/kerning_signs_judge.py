#!/usr/bin/python3
"""fontTools' designed kerning of the letter pairs of a font, where it is large.

  kerning_signs_judge.py FONT MINIMUM

Prints "first second value" (Unicode values of A-Z and a-z, the value in font units) for
every pair of letters whose kerning, as kerning_judge.py reads it from the same font, is at
least MINIMUM units either way.
"""
import os
import subprocess
import sys

from fontTools.ttLib import TTFont

JUDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bridge", "kerning_judge.py")
LETTERS = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("z") + 1)]


def main():
    path, minimum = sys.argv[1], int(sys.argv[2])
    cmap = TTFont(path).getBestCmap()
    out = subprocess.run(["/usr/bin/python3", JUDGE, "pairs", path], check=True, capture_output=True, text=True)
    pairs = {}
    for line in out.stdout.splitlines():
        left, right, value = line.split()
        pairs[(left, right)] = int(value)
    for first in LETTERS:
        for second in LETTERS:
            value = pairs.get((cmap[ord(first)], cmap[ord(second)]), 0)
            if abs(value) >= minimum:
                print(ord(first), ord(second), value)


main()
