// A suitcase for tests whose files are resource forks in memory: file number n is the n-th
// fork added. Resource operations act on the file selected with SetFile.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "mac/mac_suit.h"
#include "mac/resource_fork.h"

namespace mac::testing {

// Stores raw fork pointers and never deletes them, so each fork must outlive the suitcase.
// Resource calls go through Find to the fork numbered file_; active_ is kept apart and only
// reported back by GetActiveFork, so changing it does not redirect a lookup.
class ForkSuitcase : public CMacSuit {
 public:
  // The number returned is the fork's index, so the first fork added is file 0. Forks are never
  // removed, which keeps earlier numbers valid.
  std::int32_t AddFork(CResourceFork* fork) {
    forks_.push_back(fork);
    return static_cast<std::int32_t>(forks_.size() - 1);
  }
  FondReadSwitches& Switches() { return switches_; }
  std::set<std::string> outlineFiles;
  std::vector<std::string> calls;  // names of the resource operations, in order

  std::int32_t GetActiveFork() override { return active_; }
  short SetActiveFork(std::int32_t file) override {
    active_ = file;
    return kMacOk;
  }
  // Reads the bytes on first use: a resource with no bytes in memory but a positive DataLength has
  // not been read yet. The attempt is logged even when the lookup fails.
  short LoadResource(std::uint32_t type, std::uint16_t id, std::vector<std::uint8_t>& data) override {
    calls.push_back("load");
    CResource* r = Find(type, id);
    if (!r) return kMacNotFound;
    if (r->GetData().empty() && r->DataLength() > 0) r->ReadData();
    data = r->GetData();
    return kMacOk;
  }
  short GetResourceInfo(std::uint32_t type, std::uint16_t id, std::string& name,
                        std::uint16_t& attributes) override {
    CResource* r = Find(type, id);
    if (!r) return kMacNotFound;
    name = r->GetName();
    attributes = r->GetAttributes();
    return kMacOk;
  }
  short SetResourceInfo(std::uint32_t type, std::uint16_t id, const std::string&,
                        std::uint16_t attributes) override {
    CResource* r = Find(type, id);
    if (!r) return kMacNotFound;
    r->SetAttributes(static_cast<std::uint8_t>(attributes));
    return kMacOk;
  }
  // An existing resource of the same type and id gets new data but keeps its old name; only a new
  // one takes the name passed in.
  short AddResourceData(std::vector<std::uint8_t> data, std::uint32_t type, std::uint16_t id,
                        const std::string& name) override {
    calls.push_back("add " + std::to_string(id));
    if (!Fork()) return kMacNotAvailable;
    if (CResource* existing = Find(type, id)) {
      existing->SetData(std::move(data));
      return kMacOk;
    }
    Fork()->NewResource(type, static_cast<std::int16_t>(id), std::move(data), name);
    return kMacOk;
  }
  short OutlineFileExists(const std::string& fileName) override {
    return outlineFiles.count(fileName) ? 1 : 0;
  }

 private:
  // Gives null when file_ is negative or past the last fork, which Find turns into "not found" and
  // AddResourceData into kMacNotAvailable.
  CResourceFork* Fork() const {
    return file_ >= 0 && static_cast<std::size_t>(file_) < forks_.size() ? forks_[static_cast<std::size_t>(file_)] : nullptr;
  }
  CResource* Find(std::uint32_t type, std::uint16_t id) const {
    return Fork() ? Fork()->FindResource(type, id) : nullptr;
  }
  std::vector<CResourceFork*> forks_;
  std::int32_t active_ = -1;
};

}  // namespace mac::testing
