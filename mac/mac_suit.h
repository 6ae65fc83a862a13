// A Mac font suitcase in memory: its font families ('FOND' resources) and the outline fonts
// those families name, with resource operations on the suitcase's resource files through
// which the same family code serves any kind of suitcase. The resource operations here are
// placeholders answering kMacNotAvailable; a concrete suitcase (one keeping its resources in a
// file) overrides them. Resource data is handed over as owned byte vectors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mac/mac_error.h"

namespace mac {

class CMacFOND;
struct COutlineFamilyFont;
struct CFONDAssocItem;

// Switches of the family reader: keep the bytes of bitmap strikes and outline fonts with
// their associations, and read the private extra-table block. All are off in the program.
struct FondReadSwitches {
  bool keepBitmapData = false;
  bool keepOutlineData = false;
  bool extraTables = false;
};

// The script of a family ID: 0 below 16384 (and for IDs from 32768 up), else
// ((ID - 16384) >> 9) + 1.
int ScriptOfFamilyID(std::uint16_t id);
// The range new family IDs of a script are drawn from, the upper end excluded.
struct FamilyIDs {
  std::int32_t low, high;
};
FamilyIDs FamilyIDRange(int script);
// low + ((r * (high - low)) >> 16) with r the C library's 15-bit random number.
std::int32_t RandomInRange(std::int32_t low, std::int32_t high);
// A random ID of the script's range, its upper end lowered by 64 when `reserve` is set.
std::uint16_t RandomFamilyID(int script, bool reserve);
// The tail of a name from its first underscore, the underscore included; empty without one.
std::string SuffixFromUnderscore(const std::string& name);

class CMacSuit {
 public:
  CMacSuit();
  // Over a file: the families of its 'FOND' resources are read at once.
  explicit CMacSuit(std::int32_t file);
  // Takes the file over and copies every family (in full) and every outline-font record.
  CMacSuit(const CMacSuit& other);
  CMacSuit& operator=(const CMacSuit&) = delete;
  virtual ~CMacSuit();

  // Makes a family of every 'FOND' resource of the file (-1: the suitcase's own file, which
  // the file becomes). Answers the status of the last resource fetched, -1 without a file.
  virtual short ReadFamilies(std::int32_t file);
  virtual short CloseFile();
  virtual short AttachFile(std::int32_t file);
  // Copies every resource that is not 'FOND', 'sfnt' or 'NFNT' to the destination.
  virtual short CopyOtherResources(std::int32_t destination);
  // Writes every family, stopping at the first that fails, then the other resources when
  // asked.
  virtual short WriteFamilies(std::int32_t destination, bool copyOthers);
  virtual void SetFile(std::int32_t file) { file_ = file; }
  virtual std::int32_t GetFile() const { return file_; }
  virtual short AddResourceData(std::vector<std::uint8_t> data, std::uint32_t type, std::uint16_t id,
                                const std::string& name);
  // A zeroed buffer of `size` bytes.
  virtual short NewBuffer(std::int32_t size, std::vector<std::uint8_t>& buffer);
  virtual short FreeBuffer(std::vector<std::uint8_t>& buffer);
  virtual short DeleteResource(std::uint32_t type, std::uint16_t id);
  virtual std::int32_t CountResourceTypes();
  virtual std::uint32_t ResourceTypeAt(std::int32_t position);
  virtual std::int32_t CountResourcesOfType(std::uint32_t type);
  // The resource of the type at the position (from 0): its data handed over, and its ID.
  virtual short ResourceAt(std::uint32_t type, std::int32_t position, std::vector<std::uint8_t>& data,
                           std::uint16_t& id);
  virtual short GetResourceInfo(std::uint32_t type, std::uint16_t id, std::string& name, std::uint16_t& attributes);
  virtual short SetResourceInfo(std::uint32_t type, std::uint16_t id, const std::string& name,
                                std::uint16_t attributes);
  virtual short LoadResource(std::uint32_t type, std::uint16_t id, std::vector<std::uint8_t>& data);
  // 0 when the resource exists in the selected file.
  virtual short CheckResource(std::uint32_t type, std::uint16_t id);
  virtual std::int32_t GetActiveFork() { return kMacNotAvailable; }
  virtual short SetActiveFork(std::int32_t) { return kMacNotAvailable; }
  // Non-zero when a PostScript outline file of that name lies beside the suitcase.
  virtual short OutlineFileExists(const std::string& fileName) { return kMacNotAvailable; }

  short Status() const { return status_; }
  const FondReadSwitches& ReadSwitches() const { return switches_; }
  void SetReadSwitches(const FondReadSwitches& switches) { switches_ = switches; }

  std::int16_t CountFamilies() const { return std::int16_t(families_.size()); }
  CMacFOND* GetFamily(std::int16_t position) const;
  void SetFamily(std::int16_t position, std::unique_ptr<CMacFOND> family);
  short AddFamily(std::unique_ptr<CMacFOND> family);
  // Without `del` the family is handed to the caller.
  std::unique_ptr<CMacFOND> RemoveFamily(std::int16_t position, bool del);
  void RemoveAllFamilies(bool del);
  void ClearAll();
  CMacFOND* FindFamilyByID(std::uint16_t id) const;
  CMacFOND* FindFamilyByName(const std::string& name) const;
  CFONDAssocItem* FindAssociationAnywhere(std::uint16_t id, bool outline) const;
  // 0 when no family uses the ID for the type: -5 for a 'FOND' ID in use; for 'NFNT' and
  // 'sfnt' the families' own answers; -1 for any other type once there is a family.
  short CheckResourceID(std::uint32_t type, std::uint16_t id);

  std::int16_t CountOutlineFonts() const { return std::int16_t(outlineFonts_.size()); }
  COutlineFamilyFont* GetOutlineFont(std::int16_t position) const;
  // Whether the collected list holds the sfnt member with the ID (PostScript flag 0) or the
  // PostScript font whose file name is the one of `fontName` (flag 1).
  bool HasOutlineFont(bool postScript, const std::string& fontName, std::uint16_t sfntID) const;
  // Gathers the outline fonts of all families into one list without duplicates, families
  // with more outline fonts first; -1 for a suitcase without families.
  short CollectFonts();
  // Splits families whose style map names styles 1-3 into one family per style.
  short SplitStyleFamilies(bool abbreviate);

 protected:
  short status_ = kMacOk;
  std::int32_t file_ = -1;
  FondReadSwitches switches_;
  std::vector<std::unique_ptr<COutlineFamilyFont>> outlineFonts_;
  std::vector<std::unique_ptr<CMacFOND>> families_;
};

}  // namespace mac
