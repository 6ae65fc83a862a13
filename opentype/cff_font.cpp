/*
 * Reads one font of a CFF table through the offsets in its Top DICT, answers questions about a
 * glyph's name, widths and subroutines, and writes the font's sections back. FDSelect leads a
 * glyph to a Font DICT with its own Private DICT; where that gives no width, the font-wide one is
 * used. For writing, SetGlyphCount puts fixed-size placeholders into the Top DICT and Write
 * replaces them with real offsets. Write does not output the Top DICT itself, whose final values
 * are known only after it returns.
 */
#include "opentype/cff_font.h"

#include <cmath>
#include <cstdio>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace otf {

namespace {

constexpr std::int32_t kEndcharOperator = 14;

CffOperand FixedSize(std::int32_t value) {
  return CffDictOperand(value, false, CffOperand::kFixedSize);
}

// The size and offset of a two-operand Private entry.
bool PrivateEntry(const Type1Dict& dict, std::int32_t& size, std::int32_t& offset) {
  const Type1Dict::Operands* values = dict.GetValues(cff::kPrivate);
  // A missing entry, another operand count or a negative number counts as having no Private DICT,
  // which ReadPrivate treats as success.
  if (values == nullptr || values->size() != 2) return false;
  size = CffDictOperandValue((*values)[0], false);
  offset = CffDictOperandValue((*values)[1], false);
  return size >= 0 && offset >= 0;
}

// A reader over the whole table placed at `at`, so that INDEXes read through it record
// positions in the table; false when `at` is outside the table.
bool ReaderAt(const bytes::Reader& table, std::int64_t at, bytes::Reader& out) {
  out = table;
  return at >= 0 && out.Seek(std::uint64_t(at));
}

}  // namespace

CFFFont::CFFFont(std::string name) : name_(std::move(name)) {}

CFFFont::CFFFont(std::string name, std::unique_ptr<TopDict> top, const IndexData* globalSubrs,
                 const Strings* strings)
    : name_(std::move(name)), top_(std::move(top)), globalSubrs_(globalSubrs), strings_(strings) {}

CFFFont::~CFFFont() = default;

bool CFFFont::ReadPrivate(bytes::Reader& table, const Type1Dict& owner,
                          std::unique_ptr<PrivateDict>& priv, std::unique_ptr<IndexData>& subrs) {
  std::int32_t size = 0, offset = 0;
  if (!PrivateEntry(owner, size, offset)) return true;  // no Private DICT
  auto dict = std::make_unique<PrivateDict>(size);
  // A font that leaves defaultWidthX out means the format's default, 0; the 1000 the
  // dictionary starts with is the value this library writes into the fonts it makes.
  dict->SetValue(cff::kDefaultWidthX, CffDictOperand(0, false, CffOperand::kPlain));
  bytes::Reader r;
  if (!ReaderAt(table, offset, r) || !dict->Read(r)) return false;
  if (dict->Has(cff::kSubrs)) {
    bytes::Reader s;
    auto index = std::make_unique<IndexData>();
    // Subrs is relative to the start of the Private DICT, not of the table: a DICT at 2000 with
    // Subrs 60 puts the INDEX at 2060. The sum is made in 64 bits so that it cannot overflow, and
    // ReaderAt rejects a negative one.
    if (!ReaderAt(table, std::int64_t(offset) + dict->IntValue(cff::kSubrs), s) || !index->Read(s)) {
      return false;
    }
    subrs = std::move(index);
  }
  priv = std::move(dict);
  return true;
}

bool CFFFont::Read(bytes::Reader& table, std::uint32_t glyphs) {
  if (!top_) return false;
  isCID_ = top_->Has(cff::kROS);
  // The charstrings are read first because their count sizes FDSelect and replaces a glyph count
  // of 0 for the charset.
  if (top_->Has(cff::kCharStrings)) {
    bytes::Reader r;
    if (!ReaderAt(table, top_->IntValue(cff::kCharStrings), r) || !charStrings_.Read(r)) return false;
  }
  std::unique_ptr<IndexData> subrs;
  if (!ReadPrivate(table, *top_, private_, subrs)) return false;
  if (subrs) localSubrs_ = *subrs;
  defaultWidthX_ = private_ ? private_->IntValue(cff::kDefaultWidthX, 0) : 0;
  if (private_) nominalWidthX_ = private_->IntValue(cff::kNominalWidthX, 0);
  if (top_->Has(cff::kFDSelect)) {
    bytes::Reader r;
    if (!ReaderAt(table, top_->IntValue(cff::kFDSelect), r) || !fdSelect_.Read(r, charStrings_.GetCount())) {
      return false;
    }
  }
  if (top_->Has(cff::kFDArray)) {
    bytes::Reader r;
    if (!ReaderAt(table, top_->IntValue(cff::kFDArray), r) || !fdArray_.Read(r)) return false;
    // The list gets its full length before the loop, so Font DICTs after a break keep null
    // pointers and their glyphs use the font-wide widths.
    fontDicts_.resize(fdArray_.GetCount());
    // A Font DICT that does not read ends the list, not the font.
    for (std::uint32_t i = 0; i < fdArray_.GetCount(); ++i) {
      FontDict& fd = fontDicts_[i];
      fd.dict = std::make_unique<Type1Dict>(std::int32_t(fdArray_.GetItemLength(i)));
      bytes::Reader item;
      if (!ReaderAt(table, fdArray_.GetItemOffset(i), item) || !fd.dict->Read(item)) break;
      if (!ReadPrivate(table, *fd.dict, fd.priv, fd.subrs)) break;
    }
  }
  if (top_->Has(cff::kEncoding) && !encoding_.Read(table, top_->IntValue(cff::kEncoding))) return false;
  std::int32_t charset = top_->IntValue(cff::kCharset);
  // 0 is also the default of the Top DICT, so a font that names no charset skips the read.
  if (charset != 0) {
    if (glyphs == 0) glyphs = charStrings_.GetCount();
    if (!charset_.Read(table, charset, glyphs)) return false;
  }
  return table.ok();
}

const CFFFont::FontDict* CFFFont::FDOf(std::uint32_t glyph) const {
  std::uint8_t fd = 0;
  // FDSelect::Read stores indices without knowing how many Font DICTs exist, so the bound is
  // checked here. A font without FDSelect gets null.
  if (!fdSelect_.GetFD(glyph, fd) || fd >= fontDicts_.size()) return nullptr;
  return &fontDicts_[fd];
}

const PrivateDict* CFFFont::GetFDPrivateDict(std::uint32_t glyph) const {
  const FontDict* fd = FDOf(glyph);
  return fd != nullptr ? fd->priv.get() : nullptr;
}

const IndexData* CFFFont::GetFDLocalSubrs(std::uint32_t glyph) const {
  const FontDict* fd = FDOf(glyph);
  return fd != nullptr ? fd->subrs.get() : nullptr;
}

std::int32_t CFFFont::GetDefaultWidthX(std::uint32_t glyph) const {
  // Glyph 0 and glyphs without a Private DICT of their own take the font-wide value;
  // GetNominalWidthX chooses in the same way.
  const PrivateDict* priv = glyph != 0 ? GetFDPrivateDict(glyph) : nullptr;
  return priv != nullptr && priv->Has(cff::kDefaultWidthX) ? priv->IntValue(cff::kDefaultWidthX)
                                                           : defaultWidthX_;
}

std::int32_t CFFFont::GetNominalWidthX(std::uint32_t glyph) const {
  const PrivateDict* priv = glyph != 0 ? GetFDPrivateDict(glyph) : nullptr;
  return priv != nullptr && priv->Has(cff::kNominalWidthX) ? priv->IntValue(cff::kNominalWidthX)
                                                           : nominalWidthX_;
}

bool CFFFont::GetString(std::int32_t sid, std::string& text) const {
  return strings_ != nullptr && strings_->GetString(sid, text);
}

void CFFFont::CFFGlyphName(std::uint32_t glyph, std::string& name) const {
  name.clear();
  if (isCID_) {
    if (glyph == 0) {
      name = ".notdef";
    } else {
      char text[24];
      // In a CID-keyed font the charset holds CIDs, so no string lookup is needed: CID 120 becomes
      // cid120.
      std::snprintf(text, sizeof text, "cid%d", charset_.GetSID(glyph));
      name = text;
    }
    return;
  }
  if (!GetString(charset_.GetSID(glyph), name)) name.clear();
}

std::uint32_t CFFFont::GlyphOfSID(std::int32_t sid) const {
  // The search skips glyph 0, which leaves 0 free to mean that no glyph has the SID. The first
  // match wins.
  for (std::uint32_t g = 1; g < charset_.Size(); ++g) {
    if (charset_.GetSID(g) == sid) return g;
  }
  return 0;
}

void CFFFont::SetTopValue(std::int32_t key, const CffOperand& operand) {
  if (top_) top_->SetValue(key, operand);
}

void CFFFont::SetPrivateValues(std::int32_t key, const std::vector<CffOperand>& operands) {
  if (!private_) {
    private_ = std::make_unique<PrivateDict>();
    private_->SetValue(cff::kSubrs, FixedSize(0));
  }
  // Overwrites only the leading entries: a longer list already stored under the key keeps its
  // tail.
  for (std::size_t i = 0; i < operands.size(); ++i) private_->SetValueAt(key, operands[i], i);
}

void CFFFont::SetFontBBox(double xMin, double yMin, double xMax, double yMax) {
  if (!top_) return;
  std::size_t i = 0;
  for (double v : {xMin, yMin, xMax, yMax}) {
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined in C++. The fraction is dropped toward zero: -12.7 becomes -12.
    std::int32_t truncated = std::isfinite(v) && std::fabs(v) < 2147483648.0 ? std::int32_t(v) : 0;
    top_->SetValueAt(cff::kFontBBox, CffDictOperand(truncated, false, CffOperand::kPlain), i++);
  }
}

void CFFFont::SetGlyphCount(std::uint32_t n) {
  glyphCount_ = n;
  charStrings_.Resize(n);
  if (!top_) return;
  top_->SetValue(cff::kCharStrings, FixedSize(0));
  top_->SetValue(cff::kCharset, FixedSize(0));
  // Operand 0 is the size and operand 1 the offset, the order that PrivateEntry reads.
  top_->SetValueAt(cff::kPrivate, FixedSize(0), 0);
  top_->SetValueAt(cff::kPrivate, FixedSize(0), 1);
}

void WriteCharstringNumber(bytes::Writer& w, const CffOperand& value) {
  if (value.kind != CffOperand::kInteger) return;  // reals have no charstring form here
  std::int32_t v = CffDictOperandValue(value, false);
  if (value.isFixed) {
    // v holds the raw 16.16 bits here: 1.5 is 98304, written as 255, 0, 1, 128, 0.
    w.U8(255);
    w.I32(v);
  } else if (WriteShortInteger(w, v)) {
    return;
  } else if (v >= -32768 && v <= 32767) {
    // The 32-bit DICT form is no alternative for larger values, since its lead byte 29 is an
    // operator in Type 2 charstrings.
    w.U8(28);
    w.I16(v);
  } else {
    // Outside the 16-bit form: the 16.16 form holds the integer part exactly up to 32767,
    // so a larger value cannot be written at all.
    w.Fail();
  }
}

bool CFFFont::Write(bytes::Writer& table) {
  if (!top_) return false;
  // Charstrings, glyph by glyph up to each endchar.
  bytes::Writer data;
  std::uint32_t glyph = 0;
  std::size_t glyphStart = 0;
  for (const CharstringToken& token : tokens_) {
    if (glyph >= glyphCount_) break;
    if (token.op == 0) {
      WriteCharstringNumber(data, token.value);
      continue;
    }
    if (token.op > 255) data.U8(12);
    data.U8(token.op & 0xFF);
    if (token.op == kEndcharOperator) {
      // The length is what was added since the previous endchar: if data holds 20 bytes after the
      // first and 35 after the second, the items are 20 and 15 long. The lengths must be set
      // before the INDEX is written below.
      charStrings_.SetItemLength(glyph++, std::uint32_t(data.size() - glyphStart));
      glyphStart = data.size();
    }
  }
  // The writer's size serves as the offset, so table must hold the CFF table from its first byte.
  top_->SetValue(cff::kCharStrings, FixedSize(std::int32_t(table.size())));
  charStrings_.Write(table);
  table.Bytes(data.view());

  if (!private_) SetPrivateValues(cff::kSubrs, {});
  // The Private DICT, then the local Subrs INDEX right after it (empty in a written font).
  bytes::Writer privateBytes;
  private_->Write(privateBytes);
  std::int32_t privateSize = std::int32_t(privateBytes.size());
  // The INDEX follows the DICT directly, so its relative offset equals the DICT's size: 50 bytes
  // give Subrs 50. The second pass keeps that length only if Subrs already had the fixed five-byte
  // form, as SetPrivateValues creates it.
  private_->SetValue(cff::kSubrs, FixedSize(privateSize));
  privateBytes = bytes::Writer();
  private_->Write(privateBytes);
  top_->SetValueAt(cff::kPrivate, FixedSize(privateSize), 0);
  top_->SetValueAt(cff::kPrivate, FixedSize(std::int32_t(table.size())), 1);
  table.Bytes(privateBytes.view());
  localSubrs_.Write(table);

  top_->SetValue(cff::kCharset, FixedSize(std::int32_t(table.size())));
  charset_.Write(table);
  // data is asked as well, because a number too large for a charstring fails that writer and not
  // table.
  return table.ok() && data.ok() && privateBytes.ok();
}

}  // namespace otf
