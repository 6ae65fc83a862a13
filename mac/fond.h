// A font family as a 'FOND' resource holds it: family metrics, the members (bitmap strikes in
// 'NFNT' resources and outline fonts in 'sfnt' resources, each by size and style), bounding
// boxes, width and kerning tables per style, and the style-mapping table naming each style's
// PostScript outline font. CMacFOND parses the resource into item lists, derives the family's
// outline fonts while reading, and builds the resource again. Every resource access goes
// through the family's suitcase.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mac/fond_style_table.h"
#include "mac/mac_suit.h"

namespace mac {

// Association flags.
inline constexpr std::uint32_t kAssocInFile = 0x1;        // the member resource exists
inline constexpr std::uint32_t kAssocDataHeld = 0x2;      // its bytes are held by the item
inline constexpr std::uint32_t kAssocMissing = 0x4;       // listed, but its resource was not found
inline constexpr std::uint32_t kAssocSplitCopy = 0x10;    // a strike copied by family splitting
inline constexpr std::uint32_t kAssocOutline = 0x10000000;  // an 'sfnt' member

struct CFONDAssocItem {
  virtual ~CFONDAssocItem() = default;
  std::int16_t size = 0;  // 0: an outline member
  std::int16_t style = 0;
  std::uint16_t id = 0;
  std::vector<std::uint8_t> fNFNT;  // the member's bytes when held
  std::string name;
  std::uint16_t attributes = 0;
  std::uint32_t flags = 0;
  std::array<std::int16_t, 3> reserved{};
  bool IsLive() const { return (flags & (kAssocOutline | kAssocMissing | kAssocDataHeld | kAssocInFile)) != 0; }
  bool IsOutline() const { return size == 0; }
};

// Edges are fractions of the em in 4.12 fixed point, kept in the order bottom, left, top, right.
struct CFONDBBoxItem {
  virtual ~CFONDBBoxItem() = default;
  std::int16_t style = 0;
  std::int16_t bottom = 0, left = 0, top = 0, right = 0;
};

struct CFONDWidthItem {
  virtual ~CFONDWidthItem() = default;
  std::int16_t style = 0;
  std::vector<std::int16_t> widths;  // from the first character code, in 4.12 fixed point
};

struct FondKernPair {
  std::uint8_t first;
  std::uint8_t second;
  std::int16_t value;
};

struct CFONDKernItem {
  virtual ~CFONDKernItem() = default;
  std::int16_t style = 0;
  std::vector<FondKernPair> pairs;
  // By first character, then second, as unsigned bytes.
  void SortPairs();
};

struct CFONDExtraTable {
  virtual ~CFONDExtraTable() = default;
  std::uint32_t tag = 0, checksum = 0, offset = 0, length = 0;
  std::vector<std::uint8_t> data;
};

// An outline font a family names: an 'sfnt' member, or a PostScript outline file named by the
// style map that exists beside the suitcase.
struct COutlineFamilyFont {
  std::int32_t kind = 1;
  std::string familyName;
  std::string fontName;
  std::uint16_t style = 0;
  std::uint8_t postScript = 0;
  std::uint16_t fondID = 0;
  std::string fondName;
  std::uint16_t sfntID = 0;
};

// The first 52 bytes of the resource.
struct FondHeader {
  std::uint16_t flags = 0x1000;
  std::uint16_t familyID = 128;
  std::int16_t firstChar = 0;
  std::int16_t lastChar = 255;
  std::int16_t ascent = 0, descent = 0, leading = 0, widMax = 0;
  std::uint32_t widthOffset = 0, kernOffset = 0, styleOffset = 0;
  std::array<std::uint8_t, 18> properties{};  // carried byte for byte
  std::uint16_t international1 = 0, international2 = 0;
  std::uint16_t version = 2;
};

struct FondLayout {
  std::int32_t size = 0;
  std::uint32_t widthOffset = 0, kernOffset = 0, styleOffset = 0, extraOffset = 0;
};

// The file name under which the Mac keeps a PostScript outline font ("HelveBolObl").
std::string AbbreviateFontFileName(const std::string& name, bool skipUnderscore);
// The font name of an outline member without a name of its own: "Times (bold, italic)".
std::string OutlineMemberName(const std::string& familyName, std::uint16_t style);

class CMacFOND {
 public:
  explicit CMacFOND(CMacSuit* father);
  // From resource bytes when given, else loaded from the suitcase's current file.
  CMacFOND(CMacSuit* father, std::uint16_t id, std::span<const std::uint8_t> bytes);
  CMacFOND(const CMacFOND& source, bool full, CMacSuit* newFather = nullptr);
  CMacFOND& operator=(const CMacFOND&) = delete;
  ~CMacFOND() { ClearItems(); }

  virtual short Load(std::uint16_t id, std::int32_t file);
  virtual short Write(std::int32_t destination);
  // id -1: take the family ID of the header.
  virtual short Read(std::span<const std::uint8_t> bytes, std::int32_t id);

  void SetDefaults();
  void ClearItems();
  short Status() const { return status_; }
  std::uint16_t GetID() const { return id_; }
  void SetID(std::uint16_t id) { id_ = id; }
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name);
  std::uint16_t GetAttributes() const { return attributes_; }
  const FondHeader& GetHeader() const { return header_; }
  FondHeader& GetHeader() { return header_; }
  std::int16_t GetFirstChar() const { return header_.firstChar; }
  std::int16_t GetLastChar() const { return header_.lastChar; }

  CFONDStyleTable* GetStyleTable() const { return styleTable_.get(); }
  void SetStyleTable(std::unique_ptr<CFONDStyleTable> table) { styleTable_ = std::move(table); }
  CFONDStyleTable* NewStyleTable(const std::string& name);

  CFONDAssocItem* AddAssociation(std::int16_t size, std::int16_t style, std::uint16_t id);
  CFONDAssocItem* InsertAssociation(std::unique_ptr<CFONDAssocItem> item);
  void SortAssociations();
  CFONDAssocItem* FindAssociation(std::uint16_t id, bool outline) const;
  CFONDAssocItem* FindAssociationBySizeStyle(std::int16_t style, std::int16_t size) const;
  bool HasAssociation(std::int16_t style, std::int16_t sizeSelector) const;
  CFONDAssocItem* GetAssociation(std::int16_t position) const;
  std::int16_t CountAssociations() const { return Count(associations_); }
  std::int16_t CountLiveAssociations() const;
  // Without `del` the item is handed to the caller.
  std::unique_ptr<CFONDAssocItem> RemoveAssociation(std::int16_t position, bool del);
  short CheckResourceID(std::uint32_t type, std::uint16_t id);

  CFONDKernItem* AddKernTable(std::int16_t style, std::vector<FondKernPair> pairs);
  CFONDKernItem* InsertKernTable(std::unique_ptr<CFONDKernItem> item);
  void SortKernTables();
  CFONDKernItem* FindKernTable(std::int16_t style) const;
  CFONDKernItem* GetKernTable(std::int16_t position) const;
  std::int16_t CountKernTables() const { return Count(kerns_); }
  // Without `del` the item is handed to the caller.
  std::unique_ptr<CFONDKernItem> RemoveKernTable(std::int16_t position, bool del);

  CFONDWidthItem* AddWidthTable(std::int16_t style, std::vector<std::int16_t> widths);
  CFONDWidthItem* InsertWidthTable(std::unique_ptr<CFONDWidthItem> item);
  void SortWidthTables();
  CFONDWidthItem* FindWidthTable(std::int16_t style) const;
  CFONDWidthItem* GetWidthTable(std::int16_t position) const;
  std::int16_t CountWidthTables() const { return Count(widths_); }
  // Without `del` the item is handed to the caller.
  std::unique_ptr<CFONDWidthItem> RemoveWidthTable(std::int16_t position, bool del);

  // Edges in the resource's order: left, bottom, right, top.
  CFONDBBoxItem* AddBoundingBox(std::int16_t style, std::int16_t left, std::int16_t bottom,
                                std::int16_t right, std::int16_t top);
  CFONDBBoxItem* InsertBoundingBox(std::unique_ptr<CFONDBBoxItem> item);
  void SortBoundingBoxes();
  CFONDBBoxItem* FindBoundingBox(std::int16_t style) const;
  CFONDBBoxItem* GetBoundingBox(std::int16_t position) const;
  std::int16_t CountBoundingBoxes() const { return Count(boxes_); }

  void SetExtraTable(std::unique_ptr<CFONDExtraTable> table);
  void RemoveExtraTable(std::int16_t position);
  CFONDExtraTable* GetExtraTable(std::int16_t position) const;
  std::int16_t CountExtraTables() const { return Count(extras_); }

  std::int16_t CountOutlineFonts() const { return Count(outlineFonts_); }
  COutlineFamilyFont* GetOutlineFont(std::int16_t position) const;
  void AddOutlineFont(std::unique_ptr<COutlineFamilyFont> font);

  FondLayout ComputeLayout();

 private:
  template <typename T>
  static std::int16_t Count(const std::vector<std::unique_ptr<T>>& list) {
    return static_cast<std::int16_t>(list.size());
  }
  template <typename T>
  static T* At(const std::vector<std::unique_ptr<T>>& list, std::int16_t position) {
    return position >= 0 && static_cast<std::size_t>(position) < list.size()
               ? list[static_cast<std::size_t>(position)].get()
               : nullptr;
  }
  void ReadMember(CFONDAssocItem& item);
  short ReadTables(std::span<const std::uint8_t> data, std::size_t afterAssociations);
  void CarryMember(const CFONDAssocItem& item, std::int32_t source, std::int32_t destination);

  short status_ = 0;
  std::uint16_t id_ = 128;
  std::string name_;
  std::uint16_t attributes_ = 0;
  FondHeader header_;
  CMacSuit* father_;
  std::vector<std::unique_ptr<COutlineFamilyFont>> outlineFonts_;
  std::vector<std::unique_ptr<CFONDAssocItem>> associations_;
  std::vector<std::unique_ptr<CFONDBBoxItem>> boxes_;
  std::vector<std::unique_ptr<CFONDWidthItem>> widths_;
  std::vector<std::unique_ptr<CFONDKernItem>> kerns_;
  std::unique_ptr<CFONDStyleTable> styleTable_;
  std::vector<std::unique_ptr<CFONDExtraTable>> extras_;
};

}  // namespace mac
