// Mac files from arbitrary bytes: resource forks, MacBinary files, font families and bitmap
// strikes must be read or refused without reading outside the data, and whatever is read must
// write back and read again; a MacBinary file that does not open for update stays as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mac/fond.h"
#include "mac/mac_error.h"
#include "mac/mac_file.h"
#include "mac/nfnt.h"
#include "mac/resource_fork.h"

namespace {

void ReadResourceFork(const std::vector<std::uint8_t>& bytes) {
  mac::MacStream stream(bytes);
  try {
    mac::CResourceFork fork;
    fork.Read(stream, 0, static_cast<std::int32_t>(bytes.size()));
    for (std::int32_t i = 0; i < fork.ResourceCount(); ++i) {
      fork.ResourceAt(i)->ReadData();
      fork.ResourceAt(i)->SetOrderNumber(i);
    }
    fork.SetNextOrderNumber(fork.ResourceCount());
    mac::MacStream out;
    std::int32_t written = 0;
    fork.Write(out, 0, written);
    mac::CResourceFork again;
    again.Read(out, 0, written);
    if (again.ResourceCount() != fork.ResourceCount()) std::abort();
  } catch (const mac::MacFileError&) {
  }
}

std::vector<std::uint8_t> FileBytes(const char* path) {
  std::vector<std::uint8_t> out;
  if (std::FILE* f = std::fopen(path, "rb")) {
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return out;
}

// A file that does not open for update is never written; one that was rewritten opens again.
void UpdateMacBinary(const char* path, const std::vector<std::uint8_t>& bytes) {
  bool opened = false, saved = false;
  try {
    mac::CMacFile file;
    file.OpenUpdate(path);
    opened = true;
    if (!bytes.empty() && bytes.back() % 2 == 1) file.TakeDataFork();
    saved = file.Close();
  } catch (const mac::MacFileError&) {
  }
  if (!opened && FileBytes(path) != bytes) std::abort();
  if (saved) {
    try {
      mac::CMacFile again;
      again.Open(path);
      again.GetDataFork();
      again.GetResourceFork();
    } catch (const mac::MacFileError&) {
      std::abort();
    }
  }
}

void ReadMacBinary(const std::vector<std::uint8_t>& bytes) {
  char path[] = "/tmp/quill-fuzz-macbinary-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (written) {
    try {
      mac::CMacFile file;
      file.Open(path);
      file.GetDataFork();
      file.GetResourceFork();
    } catch (const mac::MacFileError&) {
    }
    UpdateMacBinary(path, bytes);
  }
  unlink(path);
}

void ReadFamilyAndStrike(const std::vector<std::uint8_t>& bytes) {
  mac::CMacFOND family(nullptr);
  family.Read(bytes, -1);
  family.ComputeLayout();
  mac::CFONDStyleTable table = mac::CFONDStyleTable::FromBytes(bytes);
  table.BuildStyleMap();
  table.Serialize(true);
  table.RebuildFromStyleNames(true);
  mac::CMacNFNT strike(bytes);
  if (strike.Status() == mac::kMacOk) {
    std::vector<std::uint8_t> out;
    if (strike.Write(out) == mac::kMacOk && mac::CMacNFNT(out).Status() != mac::kMacOk) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 3) {
    case 0: ReadResourceFork(bytes); break;
    case 1: ReadMacBinary(bytes); break;
    default: ReadFamilyAndStrike(bytes); break;
  }
  return 0;
}
