"""Hints glyphs with the development kit's autohinter (python3-psautohint) for the font editor.

Started once per job with the arguments: the allow-edit switch (0 or 1) and the allow-hint-
substitution switch (0 or 1). Records on both pipes are a 4-byte big-endian length and that
many bytes. The first record read is the fontinfo text; every record after it is one glyph in
bez form, answered with one record whose first byte is 0 (the hinted bez follows) or 1 (the
kit failed; its message follows). When the kit cannot be imported, the one answer is a record
starting with 2 and the missing module's name, and the program ends.
"""

import struct
import sys


def read_record(stream):
    head = stream.read(4)
    if len(head) < 4:
        return None
    (length,) = struct.unpack(">I", head)
    body = stream.read(length)
    if len(body) < length:
        return None
    return body


def write_record(stream, status, payload):
    stream.write(struct.pack(">I", len(payload) + 1))
    stream.write(bytes([status]))
    stream.write(payload)
    stream.flush()


def main():
    inp = sys.stdin.buffer
    out = sys.stdout.buffer
    try:
        from psautohint import _psautohint as kit
    except ImportError:
        write_record(out, 2, b"psautohint")
        return 0
    allow_edit = len(sys.argv) > 1 and sys.argv[1] == "1"
    allow_sub = len(sys.argv) <= 2 or sys.argv[2] == "1"
    info = read_record(inp)
    if info is None:
        return 0
    while True:
        glyph = read_record(inp)
        if glyph is None:
            return 0
        try:
            hinted = kit.autohint(info, glyph, allow_edit, allow_sub, True)
            write_record(out, 0, hinted)
        except Exception as error:  # the kit's own error type and anything else it raises
            write_record(out, 1, str(error).encode("utf-8", "replace"))


if __name__ == "__main__":
    sys.exit(main())
