#!/usr/bin/python3
"""Compares the fonts two builds generate, for speed work that must not change a byte.

  generate_outputs_compare.py keep BENCH FOLDER [FILTER]
      runs BENCH (an app_main_road_bench) with QUILL_GENERATE_KEEP=FOLDER on the Generate runs
      FILTER picks (default every TrueType, OpenType and BDF run); each run's files land in
      FOLDER/<run name>/.
  generate_outputs_compare.py compare FOLDER1 FOLDER2
      compares every file of the two folders byte for byte, except the clock's fields: the
      sfnt 'head' table's created and modified dates and the file's checksum adjustment, and
      the creation date line of a Type 1 or BDF text, and the name of
      the private temporary folder a report names. Exits 1 on a difference.
"""
import os
import re
import struct
import subprocess
import sys

DEFAULT_FILTER = "Generate/.*/(ttf|otf|bdf)"


def keep(bench, folder, pattern):
    listed = subprocess.run([bench, "--benchmark_list_tests", "--benchmark_filter=" + pattern],
                            capture_output=True, text=True, check=True).stdout.split()
    for name in listed:
        target = os.path.join(folder, name.split("/iterations:")[0].replace("/", "_"))
        os.makedirs(target, exist_ok=True)
        environment = dict(os.environ, QUILL_GENERATE_KEEP=target)
        run = subprocess.run([bench, "--benchmark_filter=^" + re.escape(name) + "$"], env=environment,
                             check=True, capture_output=True, text=True)
        print(run.stdout.strip().splitlines()[-1])


def without_clock(data):
    """The bytes with the clock's fields zeroed."""
    if data[:4] in (b"\x00\x01\x00\x00", b"OTTO", b"true"):
        data = bytearray(data)
        (count,) = struct.unpack(">H", data[4:6])
        for i in range(count):
            tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            if tag == b"head":
                data[offset + 8:offset + 12] = bytes(4)  # checkSumAdjustment
                data[offset + 20:offset + 36] = bytes(16)  # created, modified
                data[28 + 16 * i - 12:28 + 16 * i - 8] = bytes(4)  # the table's checksum
        return bytes(data)
    data = re.sub(rb"/tmp/quill-[^/]*/", b"/tmp/quill-/", data)  # a report's private folder
    return re.sub(rb"(%%CreationDate:|COMMENT Created|CreationDate)[^\n]*", rb"\1", data)


def compare(first, second):
    differing = 0
    names = set()
    for folder in (first, second):
        for root, _, files in os.walk(folder):
            names.update(os.path.relpath(os.path.join(root, f), folder) for f in files)
    for name in sorted(names):
        paths = [os.path.join(folder, name) for folder in (first, second)]
        if not all(os.path.exists(p) for p in paths):
            print("only in one folder:", name)
            differing += 1
            continue
        a, b = (without_clock(open(p, "rb").read()) for p in paths)
        status = "same" if a == b else "DIFFERENT"
        differing += a != b
        print(f"{status:9} {len(a):9} {name}")
    return differing


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "keep":
        keep(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else DEFAULT_FILTER)
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(1 if compare(sys.argv[2], sys.argv[3]) else 0)
    else:
        sys.exit(__doc__)
