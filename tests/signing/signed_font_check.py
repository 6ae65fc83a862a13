"""Independent checks of a signed font, with fontTools and hashlib.

signed_font_check.py UNSIGNED SIGNED OUTDIR

Loads SIGNED with every checksum checked, requires the tables of UNSIGNED plus 'DSIG', every
table but 'head' and 'DSIG' byte for byte, and the one signature's indirect-data digest to be
the SHA-1 of UNSIGNED with the 'head' directory entry's checksum zeroed followed by 00 01.
Writes the signature blob to OUTDIR/dsig.p7 and the signed content octets to
OUTDIR/content.bin for openssl to verify.
"""
import hashlib
import struct
import sys

from fontTools.ttLib import TTFont

SPC_INDIRECT_DATA = bytes.fromhex("060A2B060104018237020104A0")
SHA1_DIGEST_INFO = bytes.fromhex("3021300906052B0E03021A05000414")


def digest_input(unsigned):
    data = bytearray(unsigned)
    count = struct.unpack(">H", data[4:6])[0]
    for i in range(count):
        entry = 12 + 16 * i
        if data[entry:entry + 4] == b"head":
            data[entry + 4:entry + 8] = b"\0\0\0\0"
    return bytes(data) + b"\x00\x01"


def der_element(data, at):
    """Answers (content start, content length) of the DER element at `at`."""
    first = data[at + 1]
    if first < 0x80:
        return at + 2, first
    n = first & 0x7F
    return at + 2 + n, int.from_bytes(data[at + 2:at + 2 + n], "big")


def main(unsigned_path, signed_path, out):
    problems = []
    original = TTFont(unsigned_path, lazy=True)
    signed = TTFont(signed_path, checkChecksums=2, lazy=True)
    tags = sorted(original.reader.keys())
    if sorted(signed.reader.keys()) != sorted(set(tags) | {"DSIG"}):
        problems.append("tables differ: %s / %s" % (tags, sorted(signed.reader.keys())))
    for tag in tags:
        if tag not in ("head", "DSIG") and original.reader[tag] != signed.reader[tag]:
            problems.append("table %s differs" % tag)

    dsig = signed.reader["DSIG"]
    version, count, flags = struct.unpack(">LHH", dsig[:8])
    if (version, count) != (1, 1):
        problems.append("DSIG version %d with %d signatures" % (version, count))
    fmt, length, offset = struct.unpack(">LLL", dsig[8:20])
    _, _, blob_length = struct.unpack(">HHL", dsig[offset:offset + 8])
    blob = dsig[offset + 8:offset + 8 + blob_length]
    if fmt != 1 or blob_length + 8 != length:
        problems.append("signature record %d/%d/%d" % (fmt, length, blob_length))
    with open(out + "/dsig.p7", "wb") as f:
        f.write(blob)

    at = blob.find(SPC_INDIRECT_DATA)
    if at < 0:
        problems.append("no indirect data content")
    else:
        explicit = at + len(SPC_INDIRECT_DATA) - 1
        sequence, _ = der_element(blob, explicit)
        start, n = der_element(blob, sequence)
        content = blob[start:start + n]
        with open(out + "/content.bin", "wb") as f:
            f.write(content)
        with open(unsigned_path, "rb") as f:
            expected = hashlib.sha1(digest_input(f.read())).digest()
        if not content.endswith(SHA1_DIGEST_INFO + expected):
            problems.append("indirect data digest is not the digest of the unsigned font")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
