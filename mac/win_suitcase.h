// A Mac font suitcase kept in a MacBinary file: its resource fork serves the suitcase's
// resource operations, and the PostScript outline files its families name lie beside it in
// the same folder. Outline file names come from font names inside the suitcase, so a name
// that would lead out of the suitcase's folder (a separator, "..", a control character) is
// never turned into a path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mac/mac_file.h"
#include "mac/mac_suit.h"
#include "mac/resource_fork.h"

namespace mac {

// The open mode the font opener passes.
inline constexpr std::int16_t kSuitcaseReadMode = -32768;

class CWinSuitcase : public CMacSuit {
 public:
  CWinSuitcase();
  // Opens the file and loads its families; Status() is -1 when the file is not a MacBinary
  // file with a resource fork.
  CWinSuitcase(const std::string& path, std::int16_t mode);
  // Takes the other suitcase's file reference (without its fork or path) and copies its
  // families and outline-font records.
  CWinSuitcase(const CWinSuitcase& other);
  ~CWinSuitcase() override;

  short CloseFile() override;
  short AddResourceData(std::vector<std::uint8_t> data, std::uint32_t type, std::uint16_t id,
                        const std::string& name) override;
  short NewBuffer(std::int32_t size, std::vector<std::uint8_t>& buffer) override;
  short FreeBuffer(std::vector<std::uint8_t>& buffer) override;
  // 0 when the resource exists (the fork offers no removal: it stays), -1 otherwise.
  short DeleteResource(std::uint32_t type, std::uint16_t id) override;
  std::int32_t CountResourceTypes() override;
  std::uint32_t ResourceTypeAt(std::int32_t position) override;
  std::int32_t CountResourcesOfType(std::uint32_t type) override;
  short ResourceAt(std::uint32_t type, std::int32_t position, std::vector<std::uint8_t>& data,
                   std::uint16_t& id) override;
  short GetResourceInfo(std::uint32_t type, std::uint16_t id, std::string& name, std::uint16_t& attributes) override;
  short SetResourceInfo(std::uint32_t type, std::uint16_t id, const std::string& name,
                        std::uint16_t attributes) override;
  short LoadResource(std::uint32_t type, std::uint16_t id, std::vector<std::uint8_t>& data) override;
  std::int32_t GetActiveFork() override { return active_; }
  short SetActiveFork(std::int32_t fork) override;

  virtual short OpenPath(const std::string& path, std::int16_t mode);
  virtual short LoadFamilies();
  virtual short NotSupported4(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
  virtual short NotSupported3(std::int32_t, std::int32_t, std::int32_t);
  // The greatest resource ID in the fork, at least 500, plus 1.
  virtual std::int32_t NextFreeID(std::uint32_t type);
  // 1 when a MacBinary file with 'POST' resources of that name lies beside the suitcase under
  // the suitcase's extension, ".", ".mbin", ".bin" or ".hqx"; 0 otherwise.
  virtual short FindOutlineFile(const std::string& fileName);

  // Makes another resource fork (one being written, for instance) reachable by the resource
  // operations; answers its file reference. The caller keeps it alive.
  std::int32_t AddFork(CResourceFork* fork);
  const std::string& Path() const { return path_; }
  std::int32_t OpenMode() const { return mode_; }

 private:
  CResourceFork* Fork(std::int32_t file) const;
  CResourceFork* Selected() const { return Fork(file_); }

  std::unique_ptr<CMacFile> macFile_;
  std::unique_ptr<CMacFork> ownFork_;
  std::vector<CResourceFork*> forks_;  // by file reference
  std::int32_t active_ = -1;
  std::string path_;
  std::int32_t mode_ = 0;
};

// The open flags of a file stream for a mode (32 untranslated, 1 reading, 2 writing).
int OpenFileMode(std::int16_t mode);
// Whether the file opens for reading.
bool FileOpensForReading(const std::string& path);
// Whether an outline-file name taken from a suitcase may name a file in the suitcase's folder:
// not empty, not "." or "..", without a path separator or a control character.
bool IsSafeOutlineFileName(const std::string& name);

// Where the suitcase's path splits: its folder (with the final '/'), the name without
// extension, and the extension with its dot (empty when the name has none).
struct SuitcasePathParts {
  std::string folder, name, extension;
};
SuitcasePathParts SplitSuitcasePath(const std::string& path);

}  // namespace mac
