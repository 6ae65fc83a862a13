/*
 * Cuts a font file into per-glyph spans, turns the outlines into glyph objects, and passes data to
 * Python scripts whose printed lines come back as strings. The spans point into the caller's file
 * bytes, so those bytes must outlive them. Binary input for a script travels through a scratch
 * file, and a script that fails marks the running test as failed.
 */
#include "tests/model/truetype/truetype_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "bytes/writer.h"
#include "model/truetype/glyph_objects.h"
#include "sfnt/table_directory.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

std::vector<std::span<const uint8_t>> FontGlyphBytes(const std::vector<uint8_t>& file) {
  const sfnt::TableDirectory dir = sfnt::ReadTableDirectory(file);
  auto table = [&](const char* tag) {
    const sfnt::DirectoryEntry* e = dir.Find(bytes::Tag(tag));
    EXPECT_NE(e, nullptr) << tag;
    return e ? bytes::Reader(file.data(), file.size()).Sub(e->offset, e->length) : bytes::Reader();
  };
  bytes::Reader head = table("head"), maxp = table("maxp"), loca = table("loca"), glyf = table("glyf");
  // Byte 50 of head is the loca format: 1 means 32-bit offsets, otherwise they are 16-bit.
  head.Seek(50);
  const bool long_offsets = head.I16() == 1;
  maxp.Seek(4);
  const uint16_t count = maxp.U16();
  std::vector<std::span<const uint8_t>> glyphs;
  // Short entries hold half the byte offset, so a stored 50 means byte 100. Each call advances
  // loca by one entry.
  auto offset = [&] { return long_offsets ? uint64_t{loca.U32()} : uint64_t{loca.U16()} * 2; };
  uint64_t start = offset();
  // loca has count + 1 entries: each glyph ends where the next starts. Equal offsets give an empty
  // span, which keeps glyph indexes aligned.
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t end = offset();
    bytes::Reader g = glyf.Sub(start, end - start);
    glyphs.push_back(g.Rest());
    start = end;
  }
  EXPECT_TRUE(loca.ok() && glyf.ok());
  return glyphs;
}

std::vector<ObjRef> ReadSimpleGlyphs(const std::string& font) {
  // The file's bytes stay alive for the life of the test process: spans point into them.
  static std::map<std::string, std::vector<uint8_t>> files;
  std::vector<uint8_t>& file = files[font];
  if (file.empty()) file = quill::testing::ReadFileBytes(font);
  std::vector<ObjRef> glyphs;
  for (std::span<const uint8_t> data : FontGlyphBytes(file)) {
    // A glyph header takes ten bytes; this also skips empty glyphs, so positions in the result are
    // not glyph indexes.
    if (data.size() < 10) continue;
    bytes::Reader in(data);
    const ObjRef glyph = ReadGlyphObject(in);
    EXPECT_NE(glyph, kNullObject);
    if (glyph == kNullObject) continue;
    // Kept objects pass to the caller, who must free them; the rest are freed here.
    if (IsKindOf(glyph, kClassBasicGlyph) && GetGlyphInfo(glyph).contours > 0)
      glyphs.push_back(glyph);
    else
      SendFree(glyph);
  }
  return glyphs;
}

std::vector<std::string> RunJudge(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/model/truetype/" + script};
  argv.insert(argv.end(), args.begin(), args.end());
  quill::testing::ProgramRun run{argv, "", "", true};
  const quill::testing::ProgramResult result = quill::testing::RunProgram(run);
  EXPECT_EQ(result.status, 0) << result.errors;
  std::vector<std::string> lines;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> JudgePrograms(const std::vector<std::vector<uint8_t>>& programs) {
  bytes::Writer records;
  for (const std::vector<uint8_t>& p : programs) {
    // A 32-bit length precedes each program, so even an empty one keeps its place.
    records.U32(p.size());
    records.Bytes(p.data(), p.size());
  }
  quill::testing::ScratchDir dir;
  const std::string path = dir.Path("programs.bin");
  quill::testing::WriteFileBytes(path, records.bytes());
  return RunJudge("program_judge.py", {path});
}

std::string Hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
    text += ' ';
  }
  return text;
}
