// Building small CFF tables for the CFF reader's tests: INDEXes, DICT operands and a whole
// table of one font with its charstrings, Private DICT and optional pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontlib::test {

using Bytes = std::vector<uint8_t>;

inline Bytes CffIndex(const std::vector<Bytes>& items) {
  Bytes out;
  out.push_back(static_cast<uint8_t>(items.size() >> 8));
  out.push_back(static_cast<uint8_t>(items.size()));
  if (items.empty()) return out;
  out.push_back(4);
  uint32_t offset = 1;
  auto put = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  put(offset);
  for (const Bytes& item : items) put(offset += static_cast<uint32_t>(item.size()));
  for (const Bytes& item : items) out.insert(out.end(), item.begin(), item.end());
  return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A DICT or charstring integer in its 5-byte DICT form (so that its length is known).
inline Bytes Int32(int32_t v) {
  return {29, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A small integer (-1131 to 1131) in its 1- or 2-byte form, shared by DICTs and charstrings.
inline Bytes Small(int32_t v) {
  if (v >= -107 && v <= 107) return {static_cast<uint8_t>(v + 139)};
  if (v > 0) return {static_cast<uint8_t>(((v - 108) >> 8) + 247), static_cast<uint8_t>((v - 108) & 0xFF)};
  return {static_cast<uint8_t>(((-v - 108) >> 8) + 251), static_cast<uint8_t>((-v - 108) & 0xFF)};
}

// Concatenation of numbers and operator bytes.
inline Bytes Program(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct CffParts {
  Bytes topExtra;                 // more Top DICT entries
  std::vector<Bytes> strings;     // the String INDEX
  std::vector<Bytes> globalSubrs;
  std::vector<Bytes> charStrings = {{14}};
  Bytes privateDict;              // empty: no Private DICT
  std::vector<Bytes> localSubrs;  // with a Private DICT only
  Bytes charset;                  // at a custom offset when not empty
  bool emptyNames = false;
};

// header, Name, Top DICT, String and Global Subrs INDEXes, then CharStrings, Private DICT,
// local Subrs and charset. Offsets in the Top DICT use the 5-byte form.
inline Bytes CffTable(const CffParts& p) {
  const Bytes names = CffIndex(p.emptyNames ? std::vector<Bytes>{} : std::vector<Bytes>{Text("Test")});
  const Bytes strings = CffIndex(p.strings);
  const Bytes globals = CffIndex(p.globalSubrs);
  const Bytes charStrings = CffIndex(p.charStrings);
  const Bytes locals = CffIndex(p.localSubrs);
  // Top DICT: CharStrings, Private, charset (each with fixed-size operands) and the extras.
  const size_t topLength = 6 + (p.privateDict.empty() ? 0 : 11) + (p.charset.empty() ? 0 : 6) + p.topExtra.size();
  const size_t topIndexLength = 2 + 1 + 8 + topLength;
  const size_t charStringsAt = 4 + names.size() + topIndexLength + strings.size() + globals.size();
  const size_t privateAt = charStringsAt + charStrings.size();
  const size_t localsAt = privateAt + p.privateDict.size() + (p.localSubrs.empty() ? 0 : 6);
  const size_t charsetAt = localsAt + (p.localSubrs.empty() ? 0 : locals.size());
  Bytes top = Program({Int32(static_cast<int32_t>(charStringsAt)), {17}});
  if (!p.privateDict.empty()) {
    const size_t privateLength = p.privateDict.size() + (p.localSubrs.empty() ? 0 : 6);
    top = Program({top, Int32(static_cast<int32_t>(privateLength)), Int32(static_cast<int32_t>(privateAt)), {18}});
  }
  if (!p.charset.empty()) top = Program({top, Int32(static_cast<int32_t>(charsetAt)), {15}});
  top = Program({top, p.topExtra});
  Bytes table = {1, 0, 4, 4};
  Bytes topIndex = CffIndex({top});
  Bytes privateDict = p.privateDict;
  if (!p.localSubrs.empty()) privateDict = Program({privateDict, Int32(static_cast<int32_t>(localsAt - privateAt)), {19}});
  table = Program({table, names, topIndex, strings, globals, charStrings, privateDict});
  if (!p.localSubrs.empty()) table = Program({table, locals});
  if (!p.charset.empty()) table = Program({table, p.charset});
  return table;
}

}  // namespace fontlib::test
