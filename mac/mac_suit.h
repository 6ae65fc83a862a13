// What a font family needs of the suitcase it belongs to: resource operations on the
// suitcase's resource files, through which the same family code serves any kind of
// suitcase. The operations here are placeholders answering kMacNotAvailable; a concrete
// suitcase (one keeping its resources in a file) overrides them. Resource data is handed
// over as owned byte vectors, so there is no buffer to release by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mac/mac_error.h"

namespace mac {

// Switches of the family reader: keep the bytes of bitmap strikes and outline fonts with
// their associations, and read the private extra-table block. All are off in the program.
struct FondReadSwitches {
  bool keepBitmapData = false;
  bool keepOutlineData = false;
  bool extraTables = false;
};

class CMacSuit {
 public:
  virtual ~CMacSuit() = default;

  virtual void SetFile(std::int32_t file) { file_ = file; }
  virtual std::int32_t GetFile() const { return file_; }
  virtual std::int32_t GetActiveFork() { return kMacNotAvailable; }
  virtual short SetActiveFork(std::int32_t) { return kMacNotAvailable; }
  virtual short LoadResource(std::uint32_t type, std::uint16_t id, std::vector<std::uint8_t>& data) {
    return kMacNotAvailable;
  }
  virtual short GetResourceInfo(std::uint32_t type, std::uint16_t id, std::string& name,
                                std::uint16_t& attributes) {
    return kMacNotAvailable;
  }
  virtual short SetResourceInfo(std::uint32_t type, std::uint16_t id, const std::string& name,
                                std::uint16_t attributes) {
    return kMacNotAvailable;
  }
  virtual short AddResourceData(std::vector<std::uint8_t> data, std::uint32_t type, std::uint16_t id,
                                const std::string& name) {
    return kMacNotAvailable;
  }
  // 0 when the resource exists in the selected file.
  virtual short CheckResource(std::uint32_t type, std::uint16_t id) {
    std::string name;
    std::uint16_t attributes = 0;
    return GetResourceInfo(type, id, name, attributes);
  }
  // Non-zero when a PostScript outline file of that name lies beside the suitcase.
  virtual short OutlineFileExists(const std::string& fileName) { return kMacNotAvailable; }

  const FondReadSwitches& ReadSwitches() const { return switches_; }

 protected:
  std::int32_t file_ = -1;
  FondReadSwitches switches_;
};

}  // namespace mac
