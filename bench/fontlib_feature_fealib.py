#!/usr/bin/python3
"""fontlib_feature_fealib.py FEA: prints feaLib's best processor time (seconds) of three
parses of the feature file."""
import sys
import time

from fontTools.feaLib.parser import Parser


def main(path):
    best = None
    for _ in range(3):
        start = time.process_time()
        Parser(path).parse()
        spent = time.process_time() - start
        best = spent if best is None else min(best, spent)
    print("%.6f" % best)


if __name__ == "__main__":
    main(sys.argv[1])
