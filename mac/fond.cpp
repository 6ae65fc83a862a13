/*
 * Reads a font family resource (FOND) into sorted item lists, lets callers look up and change the
 * items, and writes the family back with its member fonts. Load fetches the bytes through the
 * father and hands them to Read, which takes the header and association list, then passes the rest
 * to ReadTables. ReadMember ties an association to its NFNT or sfnt resource. Write first asks
 * ComputeLayout for the offsets the header needs, then writes the parts in that same order. The
 * family owns its items; the father is a plain pointer whose current file and active fork are
 * shared state, put back after use.
 */
#include "mac/fond.h"

#include <algorithm>
#include <map>
#include <utility>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/pascal_string.h"

namespace mac {
namespace {

// A bitmap member is held in an NFNT resource and an outline member in an sfnt; the two types have
// separate id numbers, so an id means something only together with its type.
constexpr std::uint32_t kFOND = FourCC("FOND");
constexpr std::uint32_t kNFNT = FourCC("NFNT");
constexpr std::uint32_t kSfnt = FourCC("sfnt");
// The fixed fields up to and including the version. The association count that follows is not part
// of it, which is why ComputeLayout adds another 2.
constexpr std::size_t kHeaderBytes = 52;

// Indexed by style bit, bit 0 being bold. Each word brings its own separator, and
// OutlineMemberName cuts the last one off.
constexpr const char* kStyleWords[] = {"bold, ",    "italic, ",   "underline, ", "outline, ",
                                       "shadow, ",  "condense, ", "extend, "};

// Keeps one item per key: an existing item takes the new one's values; otherwise the new item
// is appended and the list sorted.
template <typename T, typename SameKey, typename Assign, typename Less>
T* InsertByKey(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item, SameKey same,
               Assign assign, Less less) {
  // On a match the new item is destroyed on return, after its values have been taken, so callers
  // must go on with the returned pointer and not with one to the item they passed in.
  for (auto& existing : list) {
    if (same(*existing, *item)) {
      assign(*existing, *item);
      return existing.get();
    }
  }
  // The raw pointer is taken before the move and stays good through the sort, because sorting
  // moves the owning pointers and not the items themselves.
  T* added = item.get();
  list.push_back(std::move(item));
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
  return added;
}

// A new association item; its member is missing until the family's file shows it.
std::unique_ptr<CFONDAssocItem> NewAssociation(std::int16_t size, std::int16_t style, std::uint16_t id) {
  auto item = std::make_unique<CFONDAssocItem>();
  item->size = size;
  item->style = style;
  item->id = id;
  // Size 0 makes the item an outline, another size a bitmap: size 12 starts with kAssocMissing
  // alone. ReadMember replaces these flags once it finds the resource.
  item->flags = size != 0 ? kAssocMissing : (kAssocOutline | kAssocMissing);
  return item;
}

// An association added again for the same size and style keeps its place and takes the new
// member.
void TakeAssociationValues(CFONDAssocItem& to, CFONDAssocItem& from) {
  // Size and style are left alone, as they are the key on which the two items already agree. The
  // font bytes are moved, so `from` is spent afterwards.
  to.id = from.id;
  to.fNFNT = std::move(from.fNFNT);
  to.flags = from.flags;
  to.reserved = from.reserved;
}

template <typename T>
T* FindByStyle(const std::vector<std::unique_ptr<T>>& list, std::int16_t style) {
  // Needs the list in ascending style order, since the search gives up at the first larger style:
  // looking for 2 in 0, 1, 3 stops at 3 and answers null.
  for (const auto& item : list) {
    if (item->style == style) return item.get();
    if (item->style > style) break;
  }
  return nullptr;
}

// Takes the item out of its list: deleted with `del`, else handed to the caller.
template <typename T>
std::unique_ptr<T> RemoveAt(std::vector<std::unique_ptr<T>>& list, std::int16_t position, bool del) {
  // A negative position or one past the end changes nothing and answers null. With `del` the
  // answer is null too, so null alone does not tell a caller that nothing was removed.
  if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return nullptr;
  auto it = list.begin() + position;
  std::unique_ptr<T> item = std::move(*it);
  list.erase(it);
  if (del) item.reset();
  return item;
}

template <typename T>
void SortByStyle(std::vector<std::unique_ptr<T>>& list) {
  // ReadTables appends its tables in the order of the data, whereas FindByStyle counts on
  // ascending styles; this sort brings a list into that order.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->style < b->style; });
}

}  // namespace

// Keeps up to five characters from the start, and from each later capital that capital and up to
// two characters after it. "Sampler-BoldOblique" gives "Sampl", then "Bol", then "Obl":
// "SamplBolObl". A capital sets the allowance to 2 even when some of the first five are left, so
// "ABcdef" gives "ABcd".
std::string AbbreviateFontFileName(const std::string& name, bool skipUnderscore) {
  std::string out;
  int allowance = 5;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || c == '-') continue;
    // An underscore is either passed over like a space or ends the name there, so "Abc_Def" gives
    // "AbcDef" or "Abc".
    if (c == '_') {
      if (skipUnderscore) continue;
      break;
    }
    // A capital in first place is an ordinary character and uses up one of the five; without the
    // test on `i` it would cut the allowance to 2 at once.
    if (i > 0 && c >= 'A' && c <= 'Z') {
      out += c;
      allowance = 2;
    } else if (allowance > 0) {
      out += c;
      --allowance;
    }
  }
  return out;
}

// Style 0 is the plain family name. Otherwise the words of the set bits follow in parentheses:
// "Sample" with style 3 (bits 0 and 1) becomes "Sample (bold, italic)".
std::string OutlineMemberName(const std::string& familyName, std::uint16_t style) {
  std::string name = familyName;
  if (style == 0) return name;
  std::string words;
  for (int bit = 0; bit < 7; ++bit) {
    if (style & (1u << bit)) words += kStyleWords[bit];
  }
  AppendPascal(name, " (");
  // The last word's ", " gives way to the closing parenthesis; a style with none of the seven
  // known bits names the family alone in parentheses.
  if (words.size() >= 2) words.resize(words.size() - 2);
  AppendPascal(name, words);
  AppendPascal(name, ")");
  return name;
}

// Orders by the first character code, then the second: (65, 86), (65, 87), (66, 10). Pairs with
// the same two codes keep their relative order.
void CFONDKernItem::SortPairs() {
  std::stable_sort(pairs.begin(), pairs.end(), [](const FondKernPair& a, const FondKernPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
}

// ---- construction ------------------------------------------------------------------------

CMacFOND::CMacFOND(CMacSuit* father) : father_(father) { SetDefaults(); }

// Empty bytes mean that the resource is to be loaded from the father's current file. The defaults
// are set first, so a failed read still leaves a usable id and name; `status_` tells how it went.
CMacFOND::CMacFOND(CMacSuit* father, std::uint16_t id, std::span<const std::uint8_t> bytes)
    : father_(father) {
  SetDefaults();
  id_ = id;
  if (!bytes.empty()) {
    Read(bytes, id);
  } else {
    Load(id, -1);
  }
}

// A full copy clones the items, so the two families share none of them. Otherwise the lists start
// empty and the style table, if there is one, is made anew with just the base name and font class.
// Without a new father the copy belongs to the source's father.
CMacFOND::CMacFOND(const CMacFOND& source, bool full, CMacSuit* newFather)
    : id_(source.id_),
      name_(source.name_),
      attributes_(source.attributes_),
      header_(source.header_),
      father_(newFather ? newFather : source.father_) {
  if (source.styleTable_) {
    if (full) {
      styleTable_ = std::make_unique<CFONDStyleTable>(*source.styleTable_);
    } else {
      NewStyleTable(source.styleTable_->baseName)->fontClass = source.styleTable_->fontClass;
    }
  }
  if (full) {
    for (const auto& f : source.outlineFonts_) outlineFonts_.push_back(std::make_unique<COutlineFamilyFont>(*f));
    for (const auto& b : source.boxes_) InsertBoundingBox(std::make_unique<CFONDBBoxItem>(*b));
    for (const auto& w : source.widths_) InsertWidthTable(std::make_unique<CFONDWidthItem>(*w));
    for (const auto& k : source.kerns_) InsertKernTable(std::make_unique<CFONDKernItem>(*k));
    for (const auto& a : source.associations_) InsertAssociation(std::make_unique<CFONDAssocItem>(*a));
  }
  status_ = kMacOk;
}

// Resets the family's own values and drops the style table, but leaves the item lists as they are;
// ClearItems empties those and in turn keeps id, name and header.
void CMacFOND::SetDefaults() {
  id_ = 128;
  name_ = "Untitled";
  attributes_ = 0;
  header_ = FondHeader{};
  styleTable_.reset();
}

void CMacFOND::SetName(const std::string& name) { name_ = PascalFromLiteral(name); }

void CMacFOND::ClearItems() {
  associations_.clear();
  boxes_.clear();
  widths_.clear();
  kerns_.clear();
  outlineFonts_.clear();
  extras_.clear();
  styleTable_.reset();
}

// Replaces an existing style table, so pointers to the old one end here. White space is taken out
// of the base name: "New Face" becomes "NewFace". The family keeps ownership of the table it
// returns.
CFONDStyleTable* CMacFOND::NewStyleTable(const std::string& name) {
  styleTable_ = std::make_unique<CFONDStyleTable>();
  std::string base;
  for (char c : name) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') base += c;
  }
  styleTable_->fontClass = 93;
  styleTable_->baseName = PascalFromLiteral(base);
  return styleTable_.get();
}

// ---- reading -------------------------------------------------------------------------------

short CMacFOND::Load(std::uint16_t id, std::int32_t file) {
  status_ = kMacOk;
  if (!father_) return status_ = kMacNotAvailable;
  // The active fork is remembered here and put back before the final return, whether or not
  // loading worked. The early returns come before it is changed.
  const std::int32_t active = father_->GetActiveFork();
  if (file == -1) file = father_->GetFile();
  if (file == -1) return status_ = kMacNotAvailable;
  father_->SetActiveFork(file);
  std::vector<std::uint8_t> data;
  status_ = father_->LoadResource(kFOND, id, data);
  // Must run while the chosen fork is still active, because ReadMember fetches the member fonts
  // through the father as well. Read sets `status_` again, and that is what Load then answers.
  if (status_ == kMacOk) Read(data, id);
  father_->SetActiveFork(active);
  return status_;
}

// Looks the member up through the father and records in its flags whether its bytes are held or
// just known to be in the file. A bitmap that is not found keeps the flags it came with.
void CMacFOND::ReadMember(CFONDAssocItem& item) {
  if (!father_) return;
  const FondReadSwitches& switches = father_->ReadSwitches();
  if (!item.IsOutline()) {
    if (switches.keepBitmapData) {
      if (father_->LoadResource(kNFNT, item.id, item.fNFNT) == kMacOk) {
        father_->GetResourceInfo(kNFNT, item.id, item.name, item.attributes);
        item.flags = kAssocDataHeld;
      }
    } else if (father_->GetResourceInfo(kNFNT, item.id, item.name, item.attributes) == kMacOk) {
      item.flags = kAssocInFile;
    }
    return;
  }
  item.flags = kAssocOutline;
  if (father_->GetResourceInfo(kSfnt, item.id, item.name, item.attributes) != kMacOk) return;
  // When the bytes are not wanted, or cannot be loaded, the outline is marked as being in the
  // file, so that CarryMember can load it later when the family is written.
  if (switches.keepOutlineData && father_->LoadResource(kSfnt, item.id, item.fNFNT) == kMacOk) {
    item.flags |= kAssocDataHeld;
  } else {
    item.flags |= kAssocInFile;
  }
  // An outline that was found also gets an entry among the family's outline fonts. The family name
  // set here is provisional: Read replaces it with the style table's base name if there is such a
  // table.
  auto font = std::make_unique<COutlineFamilyFont>();
  font->style = static_cast<std::uint16_t>(item.style);
  font->fondID = id_;
  font->sfntID = item.id;
  font->familyName = font->fondName = name_;
  font->fontName = item.name.empty() ? OutlineMemberName(name_, font->style) : item.name;
  outlineFonts_.push_back(std::move(font));
}

short CMacFOND::Read(std::span<const std::uint8_t> data, std::int32_t id) {
  bytes::Reader r(data);
  FondHeader h;
  h.flags = r.U16();
  h.familyID = r.U16();
  h.firstChar = r.I16();
  h.lastChar = r.I16();
  h.ascent = r.I16();
  h.descent = r.I16();
  h.leading = r.I16();
  h.widMax = r.I16();
  h.widthOffset = r.U32();
  h.kernOffset = r.U32();
  h.styleOffset = r.U32();
  r.Bytes(h.properties.data(), h.properties.size());
  h.international1 = r.U16();
  h.international2 = r.U16();
  h.version = r.U16();
  // The resource stores counts less one, so -1 means an empty list. The sum is done in 32 bits, so
  // 32767 gives 32768 without overflow.
  const std::int32_t associationCount = r.I16() + 1;
  // Tested before anything is stored, so data too short for a header changes nothing in the family
  // but the status.
  if (!r.ok()) return status_ = kMacNotFound;  // not even a whole header

  // An id of -1 takes the family id from the data. Id and name must be settled before the list is
  // read, because ReadMember copies both into the outline fonts it makes.
  id_ = static_cast<std::uint16_t>(id == -1 ? h.familyID : id);
  if (father_) father_->GetResourceInfo(kFOND, id_, name_, attributes_);
  header_ = h;

  // The list is added to as AddAssociation would, one member at a time, but sorted once at
  // the end: a sort per member made a long list (up to 32768 members) take minutes.
  std::map<std::pair<std::int16_t, std::int16_t>, CFONDAssocItem*> byKey;
  // Starting from the associations already held makes a second read update them instead of adding
  // doubles.
  for (const auto& a : associations_) byKey.emplace(std::pair(a->size, a->style), a.get());
  std::int32_t entries = 0;
  for (; entries < associationCount && r.CanRead(1, 6); ++entries) {
    const std::int16_t size = r.I16();
    const std::int16_t style = r.I16();
    const std::uint16_t memberId = r.U16();
    auto added = NewAssociation(size, style, memberId);
    CFONDAssocItem* item = added.get();
    // If the size and style are already known, the map keeps the earlier item and that one takes
    // the new values. The pointers in the map survive growth of the list, which moves only the
    // owning pointers.
    if (const auto [at, fresh] = byKey.emplace(std::pair(size, style), item); fresh) {
      associations_.push_back(std::move(added));
    } else {
      item = at->second;
      TakeAssociationValues(*item, *added);
    }
    // An item seen before may still hold the bytes of its former member; they go before ReadMember
    // looks for the new one.
    item->fNFNT.clear();
    item->reserved = {};
    ReadMember(*item);
  }
  SortAssociations();
  const bool complete = entries >= associationCount;  // a list running past the data is cut
  // After a cut list the reader does not stand at the offset table, so the tables are read only
  // when the list was whole.
  status_ = complete ? ReadTables(data, r.pos()) : kMacNotFound;
  if (styleTable_) {
    for (auto& font : outlineFonts_) {
      // The fonts ReadTables adds from the style map have `postScript` set and already carry the
      // base name; this brings the sfnt fonts into line with them.
      if (font->postScript == 0) font->familyName = styleTable_->baseName;
    }
  }
  return status_;
}

// The tables after the association list; answers kMacNotFound when the data ends there or the
// offset table is broken.
short CMacFOND::ReadTables(std::span<const std::uint8_t> data, std::size_t p) {
  const std::uint64_t end = data.size();
  bytes::Reader all(data);
  if (p >= end) return kMacNotFound;

  // Position `p` can hold the offset table only if neither the width nor the kerning table starts
  // there or earlier. An offset of 0 means that the table is absent and so sets no limit.
  const auto before = [&](std::uint32_t offset) { return offset == 0 || p < offset; };
  if (header_.version >= 2 && before(header_.widthOffset) && before(header_.kernOffset)) {
    bytes::Reader table = all.SubFrom(p);
    const std::int16_t m = table.I16();
    const std::uint32_t first = table.U32();
    // `m` is the number of offsets less one, each 4 bytes long. With `m` 0 the table takes 6
    // bytes, and data must still follow at `p` + 6.
    if (m < 0 || p + 2 >= end || p + 2 + 4 * std::uint64_t(m) + 4 >= end) return kMacNotFound;
    // The offset counts from the start of the offset table, not of the resource. Adding in 64 bits
    // keeps a huge offset from wrapping round to a valid place.
    const std::uint64_t boxes = p + std::uint64_t{first};
    if (boxes >= end) return kMacNotFound;
    bytes::Reader list = all.SubFrom(boxes);
    const std::int32_t count = list.I16() + 1;
    for (std::int32_t i = 0; i < count && list.CanRead(1, 10); ++i) {
      auto box = std::make_unique<CFONDBBoxItem>();
      box->style = list.I16();
      box->left = list.I16();
      box->bottom = list.I16();
      box->right = list.I16();
      box->top = list.I16();
      boxes_.push_back(std::move(box));
    }
  }

  // An offset of 0 or past the end skips the table without an error; the kerning, style and extra
  // tables are treated the same way.
  if (header_.widthOffset != 0 && header_.widthOffset < end) {
    bytes::Reader list = all.SubFrom(header_.widthOffset);
    const std::int32_t count = list.I16() + 1;
    // One width for each character from first to last and two more: characters 32 to 126 give 97.
    // A reversed range gives none instead of a negative count.
    const std::int32_t widthCount = std::max(0, header_.lastChar - header_.firstChar + 3);
    for (std::int32_t i = 0; i < count && list.CanRead(1, 2 + 2 * std::uint64_t(widthCount)); ++i) {
      auto table = std::make_unique<CFONDWidthItem>();
      table->style = list.I16();
      for (std::int32_t w = 0; w < widthCount; ++w) table->widths.push_back(list.I16());
      widths_.push_back(std::move(table));
    }
  }

  if (header_.kernOffset != 0 && header_.kernOffset < end) {
    bytes::Reader list = all.SubFrom(header_.kernOffset);
    const std::int32_t count = list.I16() + 1;
    for (std::int32_t i = 0; i < count && list.CanRead(1, 4); ++i) {
      auto table = std::make_unique<CFONDKernItem>();
      table->style = list.I16();
      const std::int16_t pairs = list.I16();
      // A pair count that is negative or runs past the data ends the list. The tables read before
      // it stay, and the result is still kMacOk.
      if (pairs < 0 || !list.CanRead(static_cast<std::uint64_t>(pairs), 4)) break;
      for (std::int16_t k = 0; k < pairs; ++k) {
        // The two declarations are evaluated from left to right, so the bytes are read in the
        // order in which they are stored.
        const std::uint8_t a = list.U8(), b = list.U8();
        table->pairs.push_back({a, b, list.I16()});
      }
      kerns_.push_back(std::move(table));
    }
  }

  if (header_.styleOffset != 0 && header_.styleOffset < end) {
    styleTable_ = std::make_unique<CFONDStyleTable>(
        CFONDStyleTable::FromBytes(data.subspan(header_.styleOffset)));
    // The loop below walks the style map, so it has to be built first. A font joins the family
    // only if the father finds a file under its abbreviated name.
    styleTable_->BuildStyleMap();
    for (const StyleMapEntry& entry : styleTable_->styleMap) {
      if (!father_ || father_->OutlineFileExists(AbbreviateFontFileName(entry.name, true)) == 0) continue;
      auto font = std::make_unique<COutlineFamilyFont>();
      font->postScript = 1;
      font->style = static_cast<std::uint16_t>(entry.style);
      font->fondID = id_;
      font->familyName = styleTable_->baseName;
      font->fontName = entry.name;
      font->fondName = name_;
      outlineFonts_.push_back(std::move(font));
    }
  }

  // The two header words are the low and high halves of one offset: 0x2340 and 0x0001 give
  // 0x00012340. They are taken as an offset only when the father's `extraTables` switch is on.
  const std::uint32_t extraOffset = header_.international1 | (std::uint32_t{header_.international2} << 16);
  if (father_ && father_->ReadSwitches().extraTables && extraOffset != 0 && extraOffset < end) {
    bytes::Reader block = all.SubFrom(extraOffset);
    block.Skip(4);
    const std::uint16_t count = block.U16LE();
    // The table entries start 12 bytes into the block and take 16 bytes each, little-endian unlike
    // the rest of the resource; ComputeLayout counts with the same sizes.
    block.Seek(12);
    for (std::uint16_t i = 0; i < count && block.CanRead(1, 16); ++i) {
      auto table = std::make_unique<CFONDExtraTable>();
      table->tag = block.U32LE();
      table->checksum = block.U32LE();
      table->offset = block.U32LE();
      table->length = block.U32LE();
      // Table offsets count from the start of the block, so each table gets a fresh reader there
      // and `block` keeps its place among the entries.
      bytes::Reader whole = all.SubFrom(extraOffset);
      const auto bytes = whole.Sub(table->offset, table->length).View(table->length);
      if (!whole.ok()) break;  // a table outside the block
      table->data.assign(bytes.begin(), bytes.end());
      extras_.push_back(std::move(table));
    }
  }
  return kMacOk;
}

// ---- item lists ----------------------------------------------------------------------------

CFONDAssocItem* CMacFOND::AddAssociation(std::int16_t size, std::int16_t style, std::uint16_t id) {
  return InsertAssociation(NewAssociation(size, style, id));
}

// The order is by size, then style, which puts outlines (size 0) ahead of the bitmaps with
// positive sizes: (0, 0), (0, 1), (12, 0). SortAssociations must keep the same order.
CFONDAssocItem* CMacFOND::InsertAssociation(std::unique_ptr<CFONDAssocItem> item) {
  return InsertByKey(
      associations_, std::move(item),
      [](const CFONDAssocItem& a, const CFONDAssocItem& b) { return a.size == b.size && a.style == b.style; },
      TakeAssociationValues,
      [](const CFONDAssocItem& a, const CFONDAssocItem& b) {
        return a.size != b.size ? a.size < b.size : a.style < b.style;
      });
}

void CMacFOND::SortAssociations() {
  std::stable_sort(associations_.begin(), associations_.end(), [](const auto& a, const auto& b) {
    return a->size != b->size ? a->size < b->size : a->style < b->style;
  });
}

// The kind has to match as well as the id, since a bitmap and an outline member may carry the same
// number.
CFONDAssocItem* CMacFOND::FindAssociation(std::uint16_t id, bool outline) const {
  for (const auto& a : associations_) {
    if (a->id == id && a->IsOutline() == outline) return a.get();
  }
  return nullptr;
}

CFONDAssocItem* CMacFOND::FindAssociationBySizeStyle(std::int16_t style, std::int16_t size) const {
  for (const auto& a : associations_) {
    if (a->style == style && a->size == size) return a.get();
  }
  return nullptr;
}

// The selector picks a kind, not a size: negative takes either, zero an outline, positive a bitmap
// of whatever size. A selector of 12 is thus met by a bitmap of size 10.
bool CMacFOND::HasAssociation(std::int16_t style, std::int16_t sizeSelector) const {
  for (const auto& a : associations_) {
    if (a->style != style) continue;
    if (sizeSelector < 0 || (sizeSelector > 0 && !a->IsOutline()) || (sizeSelector == 0 && a->IsOutline())) {
      return true;
    }
  }
  return false;
}

CFONDAssocItem* CMacFOND::GetAssociation(std::int16_t position) const { return At(associations_, position); }

// ComputeLayout and Write both go by this number, and Write skips the same items, so the offsets
// agree with the entries written.
std::int16_t CMacFOND::CountLiveAssociations() const {
  return static_cast<std::int16_t>(std::count_if(associations_.begin(), associations_.end(),
                                                 [](const auto& a) { return a->IsLive(); }));
}

std::unique_ptr<CFONDAssocItem> CMacFOND::RemoveAssociation(std::int16_t position, bool del) {
  return RemoveAt(associations_, position, del);
}

// Looks just at this family's live members and does not ask the father. A type other than sfnt is
// taken to mean bitmaps.
short CMacFOND::CheckResourceID(std::uint32_t type, std::uint16_t id) {
  const bool outline = type == kSfnt;
  status_ = kMacOk;
  for (const auto& a : associations_) {
    if (a->IsLive() && a->IsOutline() == outline && a->id == id) status_ = kMacIdInUse;
  }
  return status_;
}

CFONDKernItem* CMacFOND::AddKernTable(std::int16_t style, std::vector<FondKernPair> pairs) {
  auto item = std::make_unique<CFONDKernItem>();
  item->style = style;
  item->pairs = std::move(pairs);
  return InsertKernTable(std::move(item));
}

CFONDKernItem* CMacFOND::InsertKernTable(std::unique_ptr<CFONDKernItem> item) {
  // Asked before the item is moved away. Pairs that replace those of a known style are not sorted
  // here; ComputeLayout sorts each table's pairs before writing.
  const bool known = FindKernTable(item->style) != nullptr;
  if (!known) item->SortPairs();
  return InsertByKey(
      kerns_, std::move(item), [](const auto& a, const auto& b) { return a.style == b.style; },
      [](CFONDKernItem& to, CFONDKernItem& from) { to.pairs = std::move(from.pairs); },
      [](const auto& a, const auto& b) { return a.style < b.style; });
}

void CMacFOND::SortKernTables() { SortByStyle(kerns_); }
CFONDKernItem* CMacFOND::FindKernTable(std::int16_t style) const { return FindByStyle(kerns_, style); }
CFONDKernItem* CMacFOND::GetKernTable(std::int16_t position) const { return At(kerns_, position); }
std::unique_ptr<CFONDKernItem> CMacFOND::RemoveKernTable(std::int16_t position, bool del) {
  return RemoveAt(kerns_, position, del);
}

// The number of widths need not fit the character range: Write fills up with zeros or leaves out
// the surplus.
CFONDWidthItem* CMacFOND::AddWidthTable(std::int16_t style, std::vector<std::int16_t> widths) {
  auto item = std::make_unique<CFONDWidthItem>();
  item->style = style;
  item->widths = std::move(widths);
  return InsertWidthTable(std::move(item));
}

CFONDWidthItem* CMacFOND::InsertWidthTable(std::unique_ptr<CFONDWidthItem> item) {
  return InsertByKey(
      widths_, std::move(item), [](const auto& a, const auto& b) { return a.style == b.style; },
      [](CFONDWidthItem& to, CFONDWidthItem& from) { to.widths = std::move(from.widths); },
      [](const auto& a, const auto& b) { return a.style < b.style; });
}

void CMacFOND::SortWidthTables() { SortByStyle(widths_); }
CFONDWidthItem* CMacFOND::FindWidthTable(std::int16_t style) const { return FindByStyle(widths_, style); }
CFONDWidthItem* CMacFOND::GetWidthTable(std::int16_t position) const { return At(widths_, position); }
std::unique_ptr<CFONDWidthItem> CMacFOND::RemoveWidthTable(std::int16_t position, bool del) {
  return RemoveAt(widths_, position, del);
}

CFONDBBoxItem* CMacFOND::AddBoundingBox(std::int16_t style, std::int16_t left, std::int16_t bottom,
                                        std::int16_t right, std::int16_t top) {
  auto item = std::make_unique<CFONDBBoxItem>();
  item->style = style;
  item->left = left;
  item->bottom = bottom;
  item->right = right;
  item->top = top;
  return InsertBoundingBox(std::move(item));
}

CFONDBBoxItem* CMacFOND::InsertBoundingBox(std::unique_ptr<CFONDBBoxItem> item) {
  return InsertByKey(
      boxes_, std::move(item), [](const auto& a, const auto& b) { return a.style == b.style; },
      [](CFONDBBoxItem& to, CFONDBBoxItem& from) {
        to.bottom = from.bottom, to.left = from.left, to.top = from.top, to.right = from.right;
      },
      [](const auto& a, const auto& b) { return a.style < b.style; });
}

void CMacFOND::SortBoundingBoxes() { SortByStyle(boxes_); }
CFONDBBoxItem* CMacFOND::FindBoundingBox(std::int16_t style) const { return FindByStyle(boxes_, style); }
CFONDBBoxItem* CMacFOND::GetBoundingBox(std::int16_t position) const { return At(boxes_, position); }

// A table with a known tag takes the old one's place, and pointers to the old table end there. New
// tags go to the end; this list is not sorted.
void CMacFOND::SetExtraTable(std::unique_ptr<CFONDExtraTable> table) {
  for (auto& existing : extras_) {
    if (existing->tag == table->tag) {
      existing = std::move(table);
      return;
    }
  }
  extras_.push_back(std::move(table));
}

void CMacFOND::RemoveExtraTable(std::int16_t position) { RemoveAt(extras_, position, true); }
CFONDExtraTable* CMacFOND::GetExtraTable(std::int16_t position) const { return At(extras_, position); }
COutlineFamilyFont* CMacFOND::GetOutlineFont(std::int16_t position) const { return At(outlineFonts_, position); }
void CMacFOND::AddOutlineFont(std::unique_ptr<COutlineFamilyFont> font) { outlineFonts_.push_back(std::move(font)); }

// ---- writing -------------------------------------------------------------------------------

FondLayout CMacFOND::ComputeLayout() {
  // Sizes must match what Write puts out, byte for byte. With 2 live members and 1 box the first
  // part is 52 + 2 + 12 + 6 + 2 + 10 = 84, so a width table would start at 84. The 6 + 2 bytes for
  // the offset table and box count are there even without boxes.
  FondLayout layout;
  std::int64_t pos = kHeaderBytes + 2 + 6 * std::int64_t{CountLiveAssociations()} + 6 + 2 +
                     10 * std::int64_t{CountBoundingBoxes()};
  if (!widths_.empty()) {
    layout.widthOffset = static_cast<std::uint32_t>(pos);
    // Per table 2 bytes of style and 2 for each of last - first + 3 widths, hence the 8.
    // Characters 0 to 255 take 518 bytes.
    pos += 2 + std::int64_t(widths_.size()) * (2 * (header_.lastChar - header_.firstChar) + 8);
  }
  if (!kerns_.empty()) {
    layout.kernOffset = static_cast<std::uint32_t>(pos);
    pos += 2;
    for (auto& table : kerns_) {
      // Write puts the pairs out as they stand, so it depends on this sort; it is also why working
      // out the layout changes the family.
      table->SortPairs();
      pos += 4 + 4 * std::int64_t(table->pairs.size());
    }
  }
  if (styleTable_) {
    layout.styleOffset = static_cast<std::uint32_t>(pos);
    pos += styleTable_->Serialize(true);
  }
  if (father_ && father_->ReadSwitches().extraTables && !extras_.empty()) {
    // Rounds up to a multiple of four: 605 becomes 608, while 604 stays.
    pos = (pos + 3) & ~std::int64_t{3};
    layout.extraOffset = static_cast<std::uint32_t>(pos);
    pos += 12 + 16 * std::int64_t(extras_.size());
    for (const auto& t : extras_) pos += (std::int64_t{t->length} + 3) & ~std::int64_t{3};
  }
  // The sum is kept in 64 bits so that too large a resource shows up as -1, which Write refuses,
  // and not as a wrapped size.
  layout.size = pos > INT32_MAX ? -1 : static_cast<std::int32_t>(pos);
  return layout;
}

// Adds a member's resource to the destination when it is not there yet: from the bytes the
// item holds, or loaded from the source file.
void CMacFOND::CarryMember(const CFONDAssocItem& item, std::int32_t source, std::int32_t destination) {
  const std::uint32_t type = (item.flags & kAssocOutline) ? kSfnt : kNFNT;
  std::vector<std::uint8_t> data;
  std::string name = item.name;
  std::uint16_t attributes = item.attributes;
  // Held bytes win over the file. Otherwise the member must be marked as in the file, must not be
  // a split copy, and there must be a source file; failing that it is passed over without an
  // error.
  if (!item.fNFNT.empty() && (item.flags & kAssocDataHeld)) {
    data = item.fNFNT;
  } else if (source != -1 && (item.flags & kAssocInFile) && !(item.flags & kAssocSplitCopy)) {
    father_->SetFile(source);
    if (father_->LoadResource(type, item.id, data) != kMacOk) return;
    father_->GetResourceInfo(type, item.id, name, attributes);
  } else {
    return;
  }
  // The destination stays the father's current file on return; Write puts the source back when it
  // is done.
  father_->SetFile(destination);
  // A resource already there under this type and id is left as it is, its name and attributes
  // included.
  if (father_->CheckResource(type, item.id) != kMacOk) {
    father_->AddResourceData(std::move(data), type, item.id, name);
    father_->SetResourceInfo(type, item.id, name, attributes);
  }
}

short CMacFOND::Write(std::int32_t destination) {
  if (!father_) return status_ = kMacNotAvailable;
  const std::int32_t source = father_->GetFile();
  const std::int32_t active = father_->GetActiveFork();
  // Comes before the first byte is written, because the header carries the offsets of tables that
  // follow much later.
  const FondLayout layout = ComputeLayout();
  if (layout.size <= 0) return status_ = kMacNothingToWrite;

  bytes::Writer w;
  const bool withBoxes = !boxes_.empty();
  // ReadTables looks for boxes only from version 2 on, so a family with boxes gets at least that:
  // 1 becomes 2, 3 stays. Without boxes it is 1.
  const std::uint16_t version = withBoxes ? std::max<std::uint16_t>(header_.version, 2) : 1;
  header_.version = version;
  w.U16(header_.flags);
  w.U16(id_);
  w.I16(header_.firstChar);
  w.I16(header_.lastChar);
  w.I16(header_.ascent);
  w.I16(header_.descent);
  w.I16(header_.leading);
  w.I16(header_.widMax);
  w.U32(layout.widthOffset);
  w.U32(layout.kernOffset);
  w.U32(layout.styleOffset);
  w.Bytes(header_.properties.data(), header_.properties.size());
  w.U16(layout.extraOffset & 0xFFFF);
  w.U16(layout.extraOffset >> 16);
  w.U16(version);
  w.I16(CountLiveAssociations() - 1);
  for (const auto& a : associations_) {
    if (!a->IsLive()) continue;
    w.I16(a->size);
    w.I16(a->style);
    w.U16(a->id);
    CarryMember(*a, source, destination);
  }
  if (withBoxes) {
    // An offset table with one entry (the count less one is 0). The boxes follow straight after
    // its 6 bytes, hence the offset 6.
    w.I16(0);
    w.U32(6);
    w.I16(CountBoundingBoxes() - 1);
    for (const auto& b : boxes_) {
      w.I16(b->style);
      w.I16(b->left);
      w.I16(b->bottom);
      w.I16(b->right);
      w.I16(b->top);
    }
  } else {
    // Takes the room of the offset table and box count, which ComputeLayout reckons with in either
    // case.
    w.Zeros(8);
  }
  if (!widths_.empty()) {
    const std::size_t perTable = static_cast<std::size_t>(std::max(0, header_.lastChar - header_.firstChar + 3));
    w.I16(CountWidthTables() - 1);
    for (const auto& t : widths_) {
      w.I16(t->style);
      // Brings the table to the length the layout assumed: with characters 32 to 126, a table of
      // 95 widths gets two zeros.
      for (std::size_t i = 0; i < perTable; ++i) w.I16(i < t->widths.size() ? t->widths[i] : 0);
    }
  }
  if (!kerns_.empty()) {
    w.I16(CountKernTables() - 1);
    for (const auto& t : kerns_) {
      w.I16(t->style);
      // Passed on wide, not cut to 16 bits, so that a count too large for the field is caught by
      // the check on the writer below.
      w.I16(static_cast<std::int64_t>(t->pairs.size()));
      for (const FondKernPair& p : t->pairs) {
        w.U8(p.first);
        w.U8(p.second);
        w.I16(p.value);
      }
    }
  }
  if (styleTable_) w.Bytes(styleTable_->SerializedBytes());
  // The minimum keeps the unsigned subtraction from wrapping when more was written than planned;
  // the size test after it then turns the result down.
  w.Zeros(static_cast<std::size_t>(layout.size) - std::min<std::size_t>(w.size(), layout.size));
  if (!w.ok() || w.size() != static_cast<std::size_t>(layout.size)) {
    father_->SetFile(source);
    father_->SetActiveFork(active);
    return status_ = kMacNothingToWrite;  // a count or value that does not fit the resource
  }
  // CarryMember may have left either file current, so the destination is chosen again before the
  // family is added.
  father_->SetFile(destination);
  father_->AddResourceData(w.Take(), kFOND, id_, name_);
  father_->SetResourceInfo(kFOND, id_, name_, attributes_);
  father_->SetFile(source);
  father_->SetActiveFork(active);
  return status_ = kMacOk;
}

}  // namespace mac
