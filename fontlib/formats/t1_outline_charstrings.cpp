/*
 * Flattens a drawing's input into key bytes, under which one memo shared by all threads finds,
 * stores or forgets the finished charstring.
 */
#include "fontlib/formats/t1_outline_charstrings.h"

#include <vector>

#include "fontlib/formats/t1_write_memo.h"
#include "fontlib/outline/contour.h"

namespace fontlib {
namespace {

T1WriteMemo<std::vector<uint8_t>>& Charstrings() {
  static T1WriteMemo<std::vector<uint8_t>> memo;
  return memo;
}

}  // namespace

const std::string& OutlineCharstringKey(const OutlineCharstringInput& input) {
  thread_local std::string bytes;
  MemoKeyWriter key(bytes);
  key.Add(input.drawingOptions, input.flexThreshold, input.reversed, input.sideBearing,
          input.advance);
  key.AddItems(input.initialHints.data(), static_cast<int64_t>(input.initialHints.size()));
  const CONTOUR& outline = input.outline;
  // The master count sets how far apart nodes lie, so equal node bytes can mean different
  // outlines.
  key.Add(outline.masters, outline.nodeCount);
  // A null node block passes -1, an empty one 0.
  key.AddItems(outline.nodes, outline.nodes != nullptr ? int64_t{outline.usedBytes} : -1);
  return bytes;
}

bool AppendRememberedCharstring(const std::string& key, CHARSTRING_BUFFER& cs) {
  // The bytes are copied out inside the callback, so no pointer into the memo is kept.
  return Charstrings().Use(
      key, [&](const std::vector<uint8_t>& kept) { cs.AppendBytes(kept.data(), kept.size()); });
}

void RememberCharstring(const std::string& key, std::span<const uint8_t> charstring) {
  // Stores its own copy, so the caller may reuse its buffer afterwards.
  Charstrings().Put(key, std::vector<uint8_t>(charstring.begin(), charstring.end()),
                    charstring.size());
}

void ForgetOutlineCharstrings() {
  Charstrings().Forget();
}

}  // namespace fontlib
