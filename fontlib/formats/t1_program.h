// The Type 1 charstring program walk that every Type 1 glyph reader runs: the library's
// interpreter of glyphs for all masters and the PostScript reader's conversion into document
// characters are both machines driven by it. It reads plain (decrypted) program bytes through
// the byte layer, hands each number and each operator to the machine in order, and stops at
// the end of the bytes, at a number or an escape cut short by that end, or when the machine
// asks it to. What an operator does is the machine's.
#pragma once

#include <cstdint>
#include <span>

#include "bytes/reader.h"
#include "sfnt/cff_data.h"

namespace fontlib {

// Operators: the byte of a one-byte operator, and kT1Escape plus the second byte of one led by
// the escape byte 12.
enum : int32_t {
  kT1Hstem = 1, kT1Vstem = 3, kT1Vmoveto = 4, kT1Rlineto = 5, kT1Hlineto = 6, kT1Vlineto = 7,
  kT1Rrcurveto = 8, kT1Closepath = 9, kT1Callsubr = 10, kT1Return = 11, kT1EscapeByte = 12,
  kT1Hsbw = 13, kT1Endchar = 14, kT1Rmoveto = 21, kT1Hmoveto = 22, kT1Vhcurveto = 30,
  kT1Hvcurveto = 31,
  kT1Escape = 32,
  kT1Dotsection = kT1Escape + 0, kT1Vstem3 = kT1Escape + 1, kT1Hstem3 = kT1Escape + 2,
  kT1Seac = kT1Escape + 6, kT1Sbw = kT1Escape + 7, kT1Div = kT1Escape + 12,
  kT1Callothersubr = kT1Escape + 16, kT1Pop = kT1Escape + 17, kT1Setcurrentpoint = kT1Escape + 33,
};

// The machine answers:
//   bool Step()               before each number or operator; false stops the walk
//   void Number(int32_t)      a number of the program
//   bool Operator(int32_t)    an operator (codes above); false ends this program level
template <class Machine>
void RunType1Program(std::span<const uint8_t> plain, Machine& machine) {
  bytes::Reader program(plain);
  while (program.remaining() > 0 && machine.Step()) {
    const uint8_t b = program.U8();
    if (b >= 32) {
      int32_t value = 0;
      if (!sfnt::ReadType1Integer(program, b, &value)) return;
      machine.Number(value);
      continue;
    }
    int32_t op = b;
    if (b == kT1EscapeByte) {
      if (program.remaining() == 0) return;
      op = kT1Escape + program.U8();
    }
    if (!machine.Operator(op)) return;
  }
}

}  // namespace fontlib
