// The object-graph stream: a root object and everything reachable from it, each object
// once, shared and cyclic references kept, classes and dictionary tags identified by name,
// packed into the database container (database.h).
//
// Object reference: id (i32; 0 for none). On an id's first appearance the class reference
// follows (class number u16, then, on the class's first use in the stream, its name as a
// length byte and characters), then the body the class's WriteObject produces. Ids are
// numbered 1, 2, 3 … in the order objects are first written, so the same graph always gives
// the same bytes and no memory layout leaks into a file.
//
// Reading treats the file as hostile: only persistent classes may be named, an object read
// where a class is expected is type-checked, counts are bounded by the bytes left, nesting
// is limited, and every failure detaches the file and frees what was read.
//
// The pass state (written classes and tags, class and tag maps, stream version) is
// process-wide: one read or write pass at a time, on the main thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io/database.h"

class ValueRun;

inline constexpr int32_t kClassMapEntries = 1024;
inline constexpr int32_t kTagMapEntries = 8192;
inline constexpr uint16_t kUnknownMapping = 0xFFFF;
// Objects nested deeper than this in a file fail with kErrDatabaseFormat.
inline constexpr int32_t kMaxObjectNesting = 256;

struct ObjectStreamPass {
  std::bitset<kClassCount> written_classes;
  std::bitset<128> written_tags;
  std::vector<uint16_t> class_map = std::vector<uint16_t>(kClassMapEntries, kUnknownMapping);
  std::vector<uint16_t> tag_map = std::vector<uint16_t>(kTagMapEntries, kUnknownMapping);
  int version = 0;
};
ObjectStreamPass& CurrentObjectStreamPass();

// Whether files may name the class: a persistent class of the document model that
// answers ReadObject.
bool IsPersistentClass(ClassId cls);

class ObjectFilter : public DatabaseFilter {
 public:
  explicit ObjectFilter(std::string_view signature = "Qlm4");
  ~ObjectFilter() override;
  ObjectFilter(const ObjectFilter&) = delete;
  ObjectFilter& operator=(const ObjectFilter&) = delete;

  // The stream object (class ObjectFilter) that stands for this filter in the ReadObject
  // and WriteObject messages.
  ObjRef StreamObject();
  // Frees that object (end of the program, tests); a later use makes a new one.
  void DisposeStreamObject();

  void SetSignature(std::string_view signature);
  std::string Signature() const { return signature_; }

  // Writes `root` and everything reachable from it to `file`, packed. An object of a class
  // that is not persistent fails with kErrDatabaseFormat.
  void FilerWrite(ObjRef root, StreamRef file);
  // Reads the root object of `file`, retained for the caller. Raises 4 for a wrong header,
  // an unknown or non-persistent class, or a mistyped object; -201 for data that ends
  // early or a damaged block.
  ObjRef FilerRead(StreamRef file);

  ObjRef ReadObject() override;
  void WriteObject(ObjRef obj) override;
  // Class name without its number ("^" fields, class values of tag dictionaries).
  void WriteClassRef(ClassId cls) override;
  ClassId ReadClassRef(uint16_t stored) override;

  // Reads an object reference that must name an object of class `expected` or a
  // descendant (or none when `allow_none`); anything else fails with kErrDatabaseFormat.
  ObjRef ReadObjectOfClass(ClassId expected, bool allow_none);
  // Notes an object that a reader stored without counting it (a back-reference): when the
  // read ends and nothing but the id table holds it, it is kept alive rather than freed
  // under the reference.
  void NoteUncountedReference(ObjRef obj);

 private:
  // The class's name (a length byte and its characters) into the run on the class's first
  // use in the pass; false, nothing encoded, when the pass has named it already.
  bool EncodeClassName(ValueRun& run, ClassId cls);
  ClassId ReadClassReference(int32_t stored);
  void ResetPass();
  void ForgetWritten();
  void FreeIdTable();

  std::string signature_;
  ObjRef stream_object_ = kNullObject;
  ObjRef id_table_ = kNullObject;
  int32_t depth_ = 0;
  // The ids of the objects written in this pass (0 for one not written yet), by handle
  // number, and the objects in the order written: the id of written_[i] is i + 1.
  std::vector<int32_t> id_of_;
  std::vector<ObjRef> written_;
  std::vector<ObjRef> uncounted_;
};


// The program's single document filter (signature "Qlm4"), made on first use.
ObjectFilter& DocumentObjectFilter();
// Reads a document through the program's filter. Failures give none, except the user's
// Cancel (0, 0x10000), running out of memory (-108) and -1100, which pass on.
ObjRef FontReadDocument(StreamRef file);
void FontWriteDocument(ObjRef root, StreamRef file);
// Whether the file reads as a document whose root is a QlmDoc or an OutlineFont.
bool FontCanReadDocument(StreamRef file);

// Attaches FilerGetSignature, FilerSetSignature, FilerRead and FilerWrite to the object
// filter's stream objects, and CanRead, FontRead and FontWrite with the class initialiser
// that makes the program's filter to the font reader class.
void RegisterObjectFilterClasses();

// Object references read or written through any filter chain whose end is an object filter.
ObjectFilter* ObjectFilterOf(MStream& stream);
