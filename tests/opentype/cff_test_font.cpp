/*
 * Builds the bytes of a one-font CFF table from charstrings, subroutines and a few Private DICT
 * values. IndexBytes wraps a list of items as an INDEX by way of the library's own writer, and
 * CffTestFont::Bytes joins header, DICTs and INDEXes. A DICT that holds offsets is written first
 * to learn its size, then again with the real values, which works because offset operands have a
 * fixed width.
 */
#include "tests/opentype/cff_test_font.h"

#include "bytes/writer.h"
#include "opentype/cff_dict.h"

namespace otf::testing {

namespace {

class ItemsWriter : public IndexedWriter {
 public:
  // Keeps a reference, so the item list must outlive the writer.
  explicit ItemsWriter(const std::vector<std::vector<std::uint8_t>>& items) : items_(items) {}
  bool WriteItem(bytes::Writer& out, std::uint32_t i) override {
    out.Bytes(items_[i]);
    return true;
  }

 private:
  const std::vector<std::vector<std::uint8_t>>& items_;
};

CffOperand Offset(std::int32_t v) { return CffDictOperand(v, false, CffOperand::kFixedSize); }
CffOperand Int(std::int32_t v) { return CffDictOperand(v, false, CffOperand::kPlain); }

}  // namespace

std::vector<std::uint8_t> IndexBytes(const std::vector<std::vector<std::uint8_t>>& items) {
  bytes::Writer w;
  ItemsWriter writer(items);
  IndexData().WriteItems(w, std::uint32_t(items.size()), writer);
  return w.bytes();
}

std::vector<std::uint8_t> CffTestFont::Bytes() const {
  // Everything after the Top DICT has a fixed size, so offsets are computed in one pass over
  // a Top DICT whose offsets all have the 5-byte form.
  Type1Dict top;
  top.SetValue(cff::kCharStrings, Offset(0));
  top.SetValueAt(cff::kPrivate, Offset(0), 0);
  top.SetValueAt(cff::kPrivate, Offset(0), 1);
  if (!charsetSIDs.empty()) top.SetValue(cff::kCharset, Offset(0));
  Type1Dict priv;
  priv.SetValue(cff::kNominalWidthX, Int(nominalWidthX));
  if (hasDefaultWidthX) priv.SetValue(cff::kDefaultWidthX, Int(defaultWidthX));
  if (!localSubrs.empty()) priv.SetValue(cff::kSubrs, Offset(0));
  bytes::Writer privBytes;
  priv.Write(privBytes);
  if (!localSubrs.empty()) {
    // Subrs counts from the start of the Private DICT and the subroutines follow it directly, so
    // the offset equals the DICT's own size. Replacing the 0 leaves that size as it was.
    priv.SetValue(cff::kSubrs, Offset(std::int32_t(privBytes.size())));
    privBytes = bytes::Writer();
    priv.Write(privBytes);
  }

  std::vector<std::uint8_t> header = {1, 0, 4, 4};
  std::vector<std::uint8_t> names = IndexBytes({{'T', 'e', 's', 't'}});
  bytes::Writer topBytes;
  top.Write(topBytes);
  const std::size_t topIndexSize = IndexBytes({topBytes.bytes()}).size();
  std::vector<std::uint8_t> strings = IndexBytes({});
  std::vector<std::uint8_t> gsubrs = IndexBytes(globalSubrs);
  // The running offset follows the order of the writes at the end; a part moved in one place must
  // move in the other.
  std::size_t at = header.size() + names.size() + topIndexSize + strings.size() + gsubrs.size();
  std::vector<std::uint8_t> charstringIndex = IndexBytes(charstrings);
  top.SetValue(cff::kCharStrings, Offset(std::int32_t(at)));
  at += charstringIndex.size();
  top.SetValueAt(cff::kPrivate, Offset(std::int32_t(privBytes.size())), 0);
  top.SetValueAt(cff::kPrivate, Offset(std::int32_t(at)), 1);
  at += privBytes.size();
  std::vector<std::uint8_t> subrIndex = localSubrs.empty() ? std::vector<std::uint8_t>{} : IndexBytes(localSubrs);
  at += subrIndex.size();
  bytes::Writer charset;
  if (!charsetSIDs.empty()) {
    top.SetValue(cff::kCharset, Offset(std::int32_t(at)));
    // Format 0: a zero byte, then a 16-bit SID for each glyph from 1 up.
    charset.U8(0);
    for (std::int32_t sid : charsetSIDs) charset.U16(std::uint32_t(sid));
  }
  topBytes = bytes::Writer();
  top.Write(topBytes);

  bytes::Writer all;
  all.Bytes(header);
  all.Bytes(names);
  all.Bytes(IndexBytes({topBytes.bytes()}));
  all.Bytes(strings);
  all.Bytes(gsubrs);
  all.Bytes(charstringIndex);
  all.Bytes(privBytes.view());
  all.Bytes(subrIndex);
  all.Bytes(charset.view());
  return all.bytes();
}

}  // namespace otf::testing
