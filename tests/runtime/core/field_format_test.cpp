/*
 * Checks the format strings that describe an object's fields, one character per field, and the
 * functions that walk them. The same string drives the sizes, the copies between memory and
 * record, the setting and getting of values, and the release of object references. Some characters
 * take room in memory but none in a record.
 */
#include "runtime/core/field_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"

namespace {

TEST(FieldFormat, FullFormatsJoinTheAncestors) {
  struct Case {
    ClassId cls;
    const char* format;
    const char* indexed;
  };
  for (Case c : {Case{kClassAtom, "!", ""}, Case{kClassTagDict, "##s##", "SSl"},
                 Case{kClassMList, "##ll^", "@"}, Case{kClassStemHint, "##s", "Sff"},
                 Case{kClassMDict, "##s##", "@@"}, Case{kClassZoviReal, "f;", ""}}) {
    EXPECT_EQ(FullFormat(c.cls), c.format) << ClassName(c.cls);
    EXPECT_EQ(FullIndexedFormat(c.cls), c.indexed) << ClassName(c.cls);
  }
  // Each '#' takes 4 bytes and 's' takes 2: 4 + 4 + 2 + 4 + 4 = 18 in memory. In a record only the
  // 's' remains, hence 2.
  EXPECT_EQ(FormatMemoryBytes("##s##"), 18);
  EXPECT_EQ(FormatRecordBytes("##s##"), 2);
  EXPECT_EQ(FormatMemoryBytes("cs@d+"), 1 + 2 + 4 + 8 + 28);
}

TEST(FieldFormat, RecordCopiesLeaveAbsentFieldsOut) {
  // Area "c!lS": byte, memory-only short, long, short.
  uint8_t area[9] = {};
  const uint8_t record_in[7] = {0x11, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  CopyFieldsByFormat(record_in, "c!lS", area, true);
  EXPECT_EQ(area[0], 0x11);
  EXPECT_EQ(area[1], 0) << "absent field untouched";
  // Fields are packed without padding: 'c' at 0, '!' at 1 and 2, 'l' at 3, 'S' at 7. The record
  // has no '!', so its 'l' starts at 1.
  EXPECT_EQ(std::memcmp(area + 3, record_in + 1, 6), 0);

  uint8_t record_out[7] = {};
  CopyFieldsByFormat(area, "c!lS", record_out, false);
  EXPECT_EQ(std::memcmp(record_out, record_in, 7), 0);
}

TEST(FieldFormat, SetAndGetByFormat) {
  uint8_t area[1 + 2 + 4 + 4 + 8] = {};
  // Set takes a value for every character, '#' included, but get below takes only four pointers;
  // passing one for '#' would shift the rest.
  SetFieldsByFormat({7, -2, 0x12345678, 99, 2.5}, "cs#ld", area);
  int8_t c = 0;
  int16_t s = 0;
  int32_t l = 0;
  double d = 0;
  GetFieldsByFormat(area, "cs#ld", {&c, &s, &l, &d});
  EXPECT_EQ(c, 7);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, 99) << "'#' is stored by set but skipped by get";
  EXPECT_EQ(d, 2.5);
}

TEST(FieldFormat, ObjectFieldsAreCountedAndReleased) {
  InstallAtomMethods();
  ObjRef held = static_cast<ObjRef>(SendToClass(kClassULArray, kMsgNewSetCap, 0));
  // A count of 1 held by the test keeps the object alive when the '@' field is released.
  Retain(held);
  uint8_t area[8] = {};
  SetFieldsByFormat({held, held}, "@*", area);
  EXPECT_EQ(ObjectRefCount(held), 2) << "'@' retains, '*' does not";
  ReleaseFieldsByFormat(area, "@*");
  EXPECT_EQ(ObjectRefCount(held), 1);
  EXPECT_EQ(LoadObjectField(area), kNullObject);
  EXPECT_EQ(LoadObjectField(area + 4), held) << "'*' is not released";
  DisposeHandle(held);
}

}  // namespace
