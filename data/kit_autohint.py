"""Hints glyphs with the development kit's autohinter (python3-psautohint) for the font editor.

Started once per job with the arguments: the allow-edit switch (0 or 1) and the allow-hint-
substitution switch (0 or 1). Records on both pipes are a 4-byte big-endian length and that
many bytes. The first record read is the fontinfo text; every record after it is one glyph in
bez form, answered with one record whose first byte is 0 (the hinted bez follows) or 1 (the
kit failed; its message follows). Questions may come in batches: the answers are sent when
no further question is waiting. When the kit cannot be imported, the one answer is a record
starting with 2 and the missing module's name, and the program ends.
"""

import io
import os
import select
import struct
import sys


class Questions:
    """The records read from a descriptor, with what has arrived beyond them kept."""

    def __init__(self, fd):
        self.fd = fd
        self.data = bytearray()

    def waiting(self):
        return len(self.data) > 0 or bool(select.select([self.fd], [], [], 0)[0])

    def fill(self, size):
        while len(self.data) < size:
            chunk = os.read(self.fd, 65536)
            if not chunk:
                return False
            self.data += chunk
        return True

    def read(self):
        if not self.fill(4):
            return None
        (length,) = struct.unpack(">I", self.data[:4])
        if not self.fill(4 + length):
            return None
        body = bytes(self.data[4 : 4 + length])
        del self.data[: 4 + length]
        return body


def write_record(stream, status, payload):
    stream.write(struct.pack(">IB", len(payload) + 1, status) + payload)


def main():
    inp = Questions(sys.stdin.fileno())
    # Buffered here whatever the interpreter's settings: answers are flushed as a batch.
    out = io.BufferedWriter(io.FileIO(sys.stdout.fileno(), "wb", closefd=False), 1 << 16)
    try:
        from psautohint import _psautohint as kit
    except ImportError:
        write_record(out, 2, b"psautohint")
        out.flush()
        return 0
    allow_edit = len(sys.argv) > 1 and sys.argv[1] == "1"
    allow_sub = len(sys.argv) <= 2 or sys.argv[2] == "1"
    info = inp.read()
    if info is None:
        return 0
    while True:
        # Answers go out together while questions of the same batch are waiting, and at
        # once before the program could wait for a question.
        if not inp.waiting():
            out.flush()
        glyph = inp.read()
        if glyph is None:
            return 0
        try:
            hinted = kit.autohint(info, glyph, allow_edit, allow_sub, True)
            write_record(out, 0, hinted)
        except Exception as error:  # the kit's own error type and anything else it raises
            write_record(out, 1, str(error).encode("utf-8", "replace"))


if __name__ == "__main__":
    sys.exit(main())
