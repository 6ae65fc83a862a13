/*
 * Holds a suitcase's font families and its gathered outline-font records, and moves families
 * between resource files and memory. ReadFamilies turns each fetched 'FOND' resource into a
 * family; WriteFamilies has each family write itself and can then copy the other resource types.
 * Resource access goes through virtual operations that merely answer kMacNotAvailable here, so a
 * derived class has to supply the real ones. Reading, copying and writing share file_ and the
 * active fork, and put that fork back when they end. CollectFonts and SplitStyleFamilies work on
 * the families already in memory.
 */
#include "mac/mac_suit.h"

#include <cstdlib>
#include <utility>

#include "mac/fond.h"
#include "mac/pascal_string.h"

namespace mac {

namespace {

constexpr std::uint32_t kTypeFOND = FourCC("FOND");
constexpr std::uint32_t kTypeNFNT = FourCC("NFNT");
constexpr std::uint32_t kTypeSfnt = FourCC("sfnt");

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, std::int16_t position) {
  return position >= 0 && std::size_t(position) < list.size() ? list[std::size_t(position)].get() : nullptr;
}

// Whether two outline-font records denote the same font: the same 'sfnt' member, or
// PostScript fonts kept in the same outline file.
bool SameOutlineFont(bool postScript, const std::string& fontName, std::uint16_t sfntID,
                     const COutlineFamilyFont& other) {
  if (postScript != (other.postScript != 0)) return false;
  if (!postScript) return other.sfntID == sfntID;
  return AbbreviateFontFileName(other.fontName, true) == AbbreviateFontFileName(fontName, true);
}

// Keeps the active fork as it was around a resource operation.
class KeepActiveFork {
 public:
  explicit KeepActiveFork(CMacSuit& suit) : suit_(suit), active_(suit.GetActiveFork()) {}
  // Restoring in the destructor covers every return path, including the early ones in ReadFamilies
  // and WriteFamilies.
  ~KeepActiveFork() { suit_.SetActiveFork(active_); }
  KeepActiveFork(const KeepActiveFork&) = delete;
  KeepActiveFork& operator=(const KeepActiveFork&) = delete;

 private:
  CMacSuit& suit_;
  std::int32_t active_;
};

}  // namespace

int ScriptOfFamilyID(std::uint16_t id) {
  // The signed view makes IDs from 32768 up negative, so they fall under script 0 with the low
  // IDs. Above that each script owns 512 IDs: 16384 to 16895 give 1, and 16896 gives 2.
  const std::int16_t signed_id = std::int16_t(id);
  if (signed_id < 16384) return 0;
  return ((signed_id - 16384) >> 9) + 1;
}

FamilyIDs FamilyIDRange(int script) {
  if (script <= 0) return {1024, 16384};
  // The range leaves out the first 16 IDs of the script's block of 512: script 1 owns 16384 to
  // 16895 and draws from 16400 up, with 16896 as the excluded end.
  return {script * 512 + 15888, script * 512 + 16384};
}

std::int32_t RandomInRange(std::int32_t low, std::int32_t high) {
  const std::int32_t r = std::rand() & 0x7FFF;
  return low + std::int32_t((std::int64_t(r) * (high - low)) >> 16);
}

std::uint16_t RandomFamilyID(int script, bool reserve) {
  FamilyIDs range = FamilyIDRange(script);
  if (reserve) range.high -= 64;
  return std::uint16_t(RandomInRange(range.low, range.high));
}

std::string SuffixFromUnderscore(const std::string& name) {
  const std::size_t at = name.find('_');
  return at == std::string::npos ? std::string() : name.substr(at);
}

CMacSuit::CMacSuit() = default;

CMacSuit::CMacSuit(std::int32_t file) : file_(file) { CMacSuit::ReadFamilies(-1); }

// Families and outline-font records become separate objects, but only the number of the file is
// copied, so both suitcases then refer to the same file.
CMacSuit::CMacSuit(const CMacSuit& other) : file_(other.file_), switches_(other.switches_) {
  for (const auto& family : other.families_) AddFamily(std::make_unique<CMacFOND>(*family, true, this));
  for (const auto& font : other.outlineFonts_) outlineFonts_.push_back(std::make_unique<COutlineFamilyFont>(*font));
  status_ = kMacOk;
}

CMacSuit::~CMacSuit() {
  ClearAll();
  if (file_ != -1) file_ = -1;
}

// Families are appended to those already held, so reading the same file twice without ClearAll
// gives each family twice. A resource that cannot be fetched is skipped and the loop goes on with
// the next.
short CMacSuit::ReadFamilies(std::int32_t file) {
  status_ = kMacOk;
  KeepActiveFork keep(*this);
  if (file == -1) file = file_;
  file_ = file;
  if (file == -1) return status_ = kMacNotAvailable;
  SetActiveFork(file);
  const std::int32_t count = CountResourcesOfType(kTypeFOND);
  for (std::int32_t p = 0; p < count; ++p) {
    std::vector<std::uint8_t> data;
    std::uint16_t id = 0;
    status_ = ResourceAt(kTypeFOND, p, data, id);
    if (status_ == kMacOk) AddFamily(std::make_unique<CMacFOND>(this, id, data));
    FreeBuffer(data);
  }
  return status_;
}

short CMacSuit::CloseFile() {
  file_ = -1;
  return kMacOk;
}

short CMacSuit::AttachFile(std::int32_t file) {
  // The call is virtual, so a derived class's CloseFile runs while file_ still holds the old
  // number; storing the new number first would make it close the wrong file.
  CloseFile();
  file_ = file;
  return kMacOk;
}

// Source and destination take turns as file_, the file that the resource operations work on. The
// source number is therefore kept in a local, and file_ is set back to it at the end.
short CMacSuit::CopyOtherResources(std::int32_t destination) {
  KeepActiveFork keep(*this);
  const std::int32_t source = file_;
  const std::int32_t types = CountResourceTypes();
  for (std::int32_t t = 0; t < types; ++t) {
    // The inner loop leaves the destination selected after a copy, so the source has to be
    // selected again before its next type is asked for.
    SetFile(source);
    const std::uint32_t type = ResourceTypeAt(t);
    // These three types belong to the families, which WriteFamilies writes separately.
    if (type == kTypeFOND || type == kTypeSfnt || type == kTypeNFNT) continue;
    const std::int32_t count = CountResourcesOfType(type);
    for (std::int32_t j = 0; j < count; ++j) {
      SetFile(source);
      std::vector<std::uint8_t> data;
      std::uint16_t id = 0;
      if (ResourceAt(type, j, data, id) != kMacOk) continue;
      std::string name;
      std::uint16_t attributes = 0;
      // Name and attributes have to be read while the source is still selected; after
      // SetFile(destination) the same type and ID would be looked up in the other file.
      GetResourceInfo(type, id, name, attributes);
      SetFile(destination);
      // The data is passed by value, so this function still holds its own vector for FreeBuffer.
      AddResourceData(data, type, id, name);
      SetResourceInfo(type, id, name, attributes);
      FreeBuffer(data);
    }
  }
  SetFile(source);
  return kMacOk;
}

short CMacSuit::WriteFamilies(std::int32_t destination, bool copyOthers) {
  status_ = kMacOk;
  KeepActiveFork keep(*this);
  for (const auto& family : families_) {
    status_ = family->Write(destination);
    if (status_ != kMacOk) return status_;
  }
  // Without a file of its own, as for a suitcase built in memory, there is nothing to copy the
  // other resources from.
  if (file_ != -1 && copyOthers) CopyOtherResources(destination);
  return status_;
}

short CMacSuit::AddResourceData(std::vector<std::uint8_t>, std::uint32_t, std::uint16_t, const std::string&) {
  return kMacNotAvailable;
}
short CMacSuit::NewBuffer(std::int32_t, std::vector<std::uint8_t>&) { return kMacNotAvailable; }
short CMacSuit::FreeBuffer(std::vector<std::uint8_t>&) { return kMacNotAvailable; }
short CMacSuit::DeleteResource(std::uint32_t, std::uint16_t) { return kMacNotAvailable; }
// kMacNotAvailable is -1, so as a count it makes the loops of ReadFamilies and CopyOtherResources
// run zero times.
std::int32_t CMacSuit::CountResourceTypes() { return kMacNotAvailable; }
std::uint32_t CMacSuit::ResourceTypeAt(std::int32_t) { return std::uint32_t(kMacNotAvailable); }
std::int32_t CMacSuit::CountResourcesOfType(std::uint32_t) { return kMacNotAvailable; }
short CMacSuit::ResourceAt(std::uint32_t, std::int32_t, std::vector<std::uint8_t>&, std::uint16_t&) {
  return kMacNotAvailable;
}
short CMacSuit::GetResourceInfo(std::uint32_t, std::uint16_t, std::string&, std::uint16_t&) {
  return kMacNotAvailable;
}
short CMacSuit::SetResourceInfo(std::uint32_t, std::uint16_t, const std::string&, std::uint16_t) {
  return kMacNotAvailable;
}
short CMacSuit::LoadResource(std::uint32_t, std::uint16_t, std::vector<std::uint8_t>&) { return kMacNotAvailable; }

short CMacSuit::CheckResource(std::uint32_t type, std::uint16_t id) {
  std::string name;
  std::uint16_t attributes = 0;
  return GetResourceInfo(type, id, name, attributes);
}

CMacFOND* CMacSuit::GetFamily(std::int16_t position) const { return At(families_, position); }

// The family previously at the position is destroyed, so pointers to it from GetFamily become
// invalid. With a position out of range the list is unchanged and the family passed in is
// destroyed on return.
void CMacSuit::SetFamily(std::int16_t position, std::unique_ptr<CMacFOND> family) {
  if (position >= 0 && std::size_t(position) < families_.size()) families_[std::size_t(position)] = std::move(family);
}

// The family must not be null, since the searches and WriteFamilies use each entry without a test.
short CMacSuit::AddFamily(std::unique_ptr<CMacFOND> family) {
  families_.push_back(std::move(family));
  return kMacOk;
}

// Later families move down one position, so a loop that removes families must not advance after a
// removal. Null comes back both for a bad position and when `del` has destroyed the family.
std::unique_ptr<CMacFOND> CMacSuit::RemoveFamily(std::int16_t position, bool del) {
  if (position < 0 || std::size_t(position) >= families_.size()) return nullptr;
  std::unique_ptr<CMacFOND> family = std::move(families_[std::size_t(position)]);
  families_.erase(families_.begin() + position);
  if (del) family.reset();
  return family;
}

void CMacSuit::RemoveAllFamilies(bool del) {
  if (!del) {
    // Releasing gives up ownership without destroying anything, so the caller must already hold
    // the pointers, for example from GetFamily, and delete the families later.
    for (auto& family : families_) family.release();
  }
  families_.clear();
}

void CMacSuit::ClearAll() {
  outlineFonts_.clear();
  families_.clear();
}

CMacFOND* CMacSuit::FindFamilyByID(std::uint16_t id) const {
  for (const auto& family : families_)
    if (family->GetID() == id) return family.get();
  return nullptr;
}

CMacFOND* CMacSuit::FindFamilyByName(const std::string& name) const {
  for (const auto& family : families_)
    if (ComparePascal(family->GetName(), name) == 0) return family.get();
  return nullptr;
}

// The first family in list order with a match wins. The item still belongs to that family and
// lives no longer than it does.
CFONDAssocItem* CMacSuit::FindAssociationAnywhere(std::uint16_t id, bool outline) const {
  for (const auto& family : families_)
    if (CFONDAssocItem* item = family->FindAssociation(id, outline)) return item;
  return nullptr;
}

short CMacSuit::CheckResourceID(std::uint32_t type, std::uint16_t id) {
  status_ = kMacOk;
  for (const auto& family : families_) {
    // The first non-zero answer ends the search, so a later family cannot overwrite it.
    if (status_ != kMacOk) break;
    if (type == kTypeFOND) {
      if (family->GetID() == id) status_ = kMacIdInUse;
    } else if (type == kTypeNFNT || type == kTypeSfnt) {
      status_ = family->CheckResourceID(type, id);
    } else {
      status_ = kMacNotAvailable;
    }
  }
  return status_;
}

COutlineFamilyFont* CMacSuit::GetOutlineFont(std::int16_t position) const { return At(outlineFonts_, position); }

bool CMacSuit::HasOutlineFont(bool postScript, const std::string& fontName, std::uint16_t sfntID) const {
  for (const auto& font : outlineFonts_)
    if (SameOutlineFont(postScript, fontName, sfntID, *font)) return true;
  return false;
}

// Works in two steps: it ranks the families, then walks their outline fonts in that order and adds
// one copy of each distinct font. The list is not emptied first; HasOutlineFont also sees earlier
// entries, so a repeated call adds only fonts not yet listed.
short CMacSuit::CollectFonts() {
  if (families_.empty()) return status_ = kMacNotAvailable;
  struct Entry {
    std::uint16_t id;
    std::int16_t position;
    std::int16_t outlines;
    std::uint8_t first, second;
  };
  std::vector<Entry> entries;
  for (std::size_t p = 0; p < families_.size(); ++p) {
    const CMacFOND& family = *families_[p];
    const std::string& name = family.GetName();
    entries.push_back({family.GetID(), std::int16_t(p), family.CountOutlineFonts(),
                       std::uint8_t(name.size() > 0 ? name[0] : 0), std::uint8_t(name.size() > 1 ? name[1] : 0)});
  }
  const std::size_t n = entries.size();
  // The swap tests do not form a strict ordering, so std::sort must not replace these passes. Take
  // two families with the same first two letters, 3 outlines at position 0 and 1 outline at
  // position 1: same_start asks for a swap in one order and more_outlines in the other. The result
  // therefore depends on the exact sequence of comparisons.
  for (std::size_t j = 0; j + 1 < n; ++j) {
    for (std::size_t k = 0; k + j + 1 < n; ++k) {
      const Entry& a = entries[k];
      const Entry& b = entries[k + 1];
      const bool second_first = b.first == '%' && b.second == 'M' && a.first != '%' && a.second != 'M';
      const bool more_outlines = b.outlines > a.outlines;
      const bool same_start = a.first == b.first && a.second == b.second && a.position < b.position;
      if (second_first || more_outlines || same_start) std::swap(entries[k], entries[k + 1]);
    }
  }
  for (const Entry& entry : entries) {
    const CMacFOND& family = *families_[std::size_t(entry.position)];
    for (std::int16_t r = 0; r < family.CountOutlineFonts(); ++r) {
      const COutlineFamilyFont& record = *family.GetOutlineFont(r);
      const bool postScript = record.postScript != 0;
      if (HasOutlineFont(postScript, record.fontName, record.sfntID)) continue;
      auto copy = std::make_unique<COutlineFamilyFont>(record);
      for (const auto& other : families_) {
        for (std::int16_t s = 0; s < other->CountOutlineFonts(); ++s) {
          const COutlineFamilyFont& same = *other->GetOutlineFont(s);
          // The copy ends up with the greatest style any family gives this font, along with the ID
          // and name of that family's record. Records with styles 0, 1 and 3 leave 3; on a tie the
          // one found first stays, because an equal style is skipped.
          if (!SameOutlineFont(postScript, record.fontName, record.sfntID, same) || same.style <= copy->style) continue;
          copy->style = same.style;
          copy->fondID = same.fondID;
          copy->fondName = same.fondName;
        }
      }
      outlineFonts_.push_back(std::move(copy));
    }
  }
  return status_ = kMacOk;
}

// For each family with a named style 0, renames it to that style name and makes a new family for
// each named style from 1 to 3. The new families get copies of the matching tables, and the old
// family keeps its own.
short CMacSuit::SplitStyleFamilies(bool abbreviate) {
  std::int32_t greatest = -1;
  // IDs are compared as signed values, so those from 32768 up do not count: 2000 and 40000 give
  // 2001 as the next ID. If no ID counts, numbering starts at 0.
  for (const auto& family : families_) greatest = std::max<std::int32_t>(greatest, std::int16_t(family->GetID()));
  std::int32_t next = greatest + 1;

  auto split_name = [&](const std::string& oldName, const std::string& styleName) {
    if (!abbreviate) return styleName;
    // Any old name starting with '%' gives the prefix "%M", and its tail from the first underscore
    // is carried over: "%Old_x" becomes "%M", the abbreviated style name, then "_x".
    std::string name = !oldName.empty() && oldName[0] == '%' ? "%M" : "";
    AppendPascal(name, AbbreviateFontFileName(styleName, false));
    AppendPascal(name, SuffixFromUnderscore(oldName));
    return name;
  };

  // The count is taken before the loop because AddFamily appends to the same list; the new
  // families must not be split in turn. The reference `old` survives the list's growth, since the
  // list holds pointers.
  const std::size_t present = families_.size();
  for (std::size_t f = 0; f < present; ++f) {
    CMacFOND& old = *families_[f];
    CFONDStyleTable* table = old.GetStyleTable();
    if (table == nullptr || table->GetStyleName(0) == nullptr) continue;
    // A copy is needed because SetName replaces the name on the next line, while the new families'
    // names below are still derived from the old one.
    const std::string oldName = old.GetName();
    old.SetName(split_name(oldName, *table->GetStyleName(0)));
    for (int l = 1; l <= 3; ++l) {
      const std::string* styleName = table->GetStyleName(l);
      if (styleName == nullptr) continue;
      auto made = std::make_unique<CMacFOND>(this);
      made->SetID(std::uint16_t(next++));
      made->SetName(split_name(oldName, *styleName));
      made->GetHeader() = old.GetHeader();
      CFONDStyleTable* newTable = made->NewStyleTable(table->baseName);
      newTable->BuildStyleMap();
      newTable->fontClass = table->fontClass;
      for (int m = 1; m <= 3; ++m) {
        // Styles are two-bit sets, and the new family for l takes each style m that contains all
        // bits of l, renumbered without them. For l = 1, style 1 becomes 0 and 3 becomes 2; for l
        // = 2, style 2 becomes 0 and 3 becomes 1; for l = 3, only style 3 is taken and becomes 0.
        if ((m & l) != l) continue;
        const std::int16_t to = std::int16_t(m & ~l);
        if (const std::string* mName = table->GetStyleName(m)) {
          newTable->SetStyleName(to, *mName);
          newTable->RebuildFromStyleNames(true);
          newTable->BuildStyleMap();
        }
        if (const CFONDBBoxItem* box = old.FindBoundingBox(std::int16_t(m))) {
          // The table is copied before its style changes, because the original stays in the old
          // family under style m; the width and kerning tables below follow the same rule.
          auto copy = std::make_unique<CFONDBBoxItem>(*box);
          copy->style = to;
          made->InsertBoundingBox(std::move(copy));
        }
        if (const CFONDWidthItem* widths = old.FindWidthTable(std::int16_t(m))) {
          auto copy = std::make_unique<CFONDWidthItem>(*widths);
          copy->style = to;
          made->InsertWidthTable(std::move(copy));
        }
        if (const CFONDKernItem* kerns = old.FindKernTable(std::int16_t(m))) {
          auto copy = std::make_unique<CFONDKernItem>(*kerns);
          copy->style = to;
          made->InsertKernTable(std::move(copy));
        }
        for (std::int16_t a = 0; a < old.CountAssociations(); ++a) {
          const CFONDAssocItem* item = old.GetAssociation(a);
          // Only associations with a positive size are carried over. In a 'FOND' a size of 0
          // stands for an outline font, so the new family gets bitmap sizes alone.
          if (item == nullptr || item->size <= 0 || item->style != m) continue;
          auto copy = std::make_unique<CFONDAssocItem>(*item);
          copy->style = to;
          copy->fNFNT.clear();
          copy->flags = kAssocSplitCopy | kAssocDataHeld;
          made->InsertAssociation(std::move(copy));
        }
      }
      AddFamily(std::move(made));
    }
  }
  return kMacOk;
}

}  // namespace mac
