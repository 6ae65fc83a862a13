#!/usr/bin/python3
"""python3-beziers' curve fit of a recorded stroke, the peer of the freehand tool's fit.

Usage: beziers_fit.py POINTS TOLERANCE            prints "CURVES WORST"
       beziers_fit.py --seconds ROUNDS POINTS TOLERANCE   prints the best processor seconds

POINTS is a text file of "x y" lines in font units. The fit is asked to keep every point within
TOLERANCE units (the library's error is the square of that distance) with no cap on the number of
curves; WORST is the largest distance of a point from the fitted curves, measured as the tool's
test measures its own fit (every curve sampled 400 times, the nearest sample taken).
"""
import math
import sys
import time

from beziers.path import BezierPath
from beziers.point import Point

NO_CAP = 100000


def read_points(path):
    with open(path, encoding="ascii") as f:
        return [Point(float(x), float(y)) for x, y in (line.split() for line in f if line.strip())]


def fit(points, tolerance):
    return BezierPath.fromPoints(points, error=tolerance * tolerance, maxSegments=NO_CAP).asSegments()


def worst_deviation(points, curves):
    line = []
    for c in curves:
        p = c.points
        for k in range(401):
            t = k / 400.0
            u = 1 - t
            w = (u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t)
            line.append((sum(w[i] * p[i].x for i in range(4)), sum(w[i] * p[i].y for i in range(4))))
    return max(min(math.hypot(q.x - x, q.y - y) for x, y in line) for q in points)


def main():
    args = sys.argv[1:]
    if args and args[0] == "--seconds":
        rounds, points, tolerance = int(args[1]), read_points(args[2]), float(args[3])
        best = float("inf")
        for _ in range(rounds):
            start = time.process_time()
            fit(points, tolerance)
            best = min(best, time.process_time() - start)
        print(f"{best:.6f}")
        return
    points, tolerance = read_points(args[0]), float(args[1])
    curves = fit(points, tolerance)
    print(len(curves), f"{worst_deviation(points, curves):.2f}")


if __name__ == "__main__":
    main()
