"""FontForge's autoKern of DejaVuSans, A-Z against a-z, with a separation of a tenth of the em
(the auto kern dialog's default spacing): the best processor seconds of the rounds are printed
(the comparison of bench/metrics_auto_kern_bench)."""
import sys
import time

import fontforge

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(rounds):
    font = fontforge.open(FONT)
    font.addLookup("autokern", "gpos_pair", (), (("kern", (("latn", ("dflt",)),)),))
    firsts = [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    seconds = [chr(c) for c in range(ord("a"), ord("z") + 1)]
    best = None
    for r in range(rounds):
        subtable = "autokern-%d" % r
        font.addLookupSubtable("autokern", subtable)
        start = time.process_time()
        font.autoKern(subtable, font.em // 10, firsts, seconds)
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    print("%.6f" % best)


if __name__ == "__main__":
    run(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
