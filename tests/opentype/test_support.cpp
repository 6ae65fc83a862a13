#include "tests/opentype/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "opentype/table_factory.h"

namespace otf::testing {

MemoryStream::MemoryStream() : stream(heap) {}

MemoryStream::MemoryStream(const std::vector<std::uint8_t>& bytes) : stream(heap) {
  stream.Write(bytes.data(), bytes.size());
  stream.Seek(0);
}

std::vector<std::uint8_t> MemoryStream::Bytes() const {
  auto view = heap.Bytes();
  return {view.begin(), view.end()};
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

ScratchDir::ScratchDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "quill-otf-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  // The program's output goes to a file in a private folder, read back when it has ended.
  ScratchDir dir;
  std::string log = dir.Path("output.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output != nullptr) {
    std::vector<std::uint8_t> text = ReadFileBytes(log);
    output->assign(text.begin(), text.end());
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> WriteTableBytes(FontTable& table, bool expected) {
  MemoryStream m;
  m.stream.Write("\0\0\0\0", 4);
  table.SetOffset(4);
  bool written = table.Write(m.stream);
  EXPECT_EQ(written, expected);
  if (!written) return {};
  std::vector<std::uint8_t> bytes = m.Bytes();
  EXPECT_EQ(bytes.size(), 4 + ((table.GetLength() + 3) & ~3u));  // padded to 4
  return {bytes.begin() + 4, bytes.begin() + 4 + table.GetLength()};
}

bool ReadTableBytes(FontTable& table, const std::vector<std::uint8_t>& bytes) {
  return ReadTableBytes(table, bytes, bytes::TableChecksum(bytes));
}

bool ReadTableBytes(FontTable& table, const std::vector<std::uint8_t>& bytes, std::uint32_t checkSum) {
  std::vector<std::uint8_t> file(4, 0);
  file.insert(file.end(), bytes.begin(), bytes.end());
  MemoryStream m(file);
  table.SetEntry(checkSum, 4, std::uint32_t(bytes.size()));
  return table.Read(m.stream);
}

void FactoryTest::SetUp() { TableFactory::Destroy(); }
void FactoryTest::TearDown() { TableFactory::Destroy(); }

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes::LoadU32(bytes.data() + offset);
}

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes::LoadU16(bytes.data() + offset);
}

}  // namespace otf::testing
