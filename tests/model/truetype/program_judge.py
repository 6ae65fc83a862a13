"""Disassembles TrueType programs with fontTools, for the instruction generator tests.

  program_judge.py FILE   programs from FILE (each a 32-bit big-endian length, then the
                          bytes); prints one line per program: its instruction count, or
                          "error: ..." when fontTools cannot disassemble it
"""
import struct
import sys

from fontTools.ttLib.tables.ttProgram import Program


def main():
    data = open(sys.argv[1], "rb").read()
    at = 0
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        code = data[at + 4:at + 4 + length]
        at += 4 + length
        try:
            program = Program()
            program.fromBytecode(code)
            print(len(program.getAssembly()))
        except Exception as e:  # any refusal is a finding
            print("error: %r" % (e,))


main()
