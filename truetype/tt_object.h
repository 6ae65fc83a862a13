#pragma once
// The TrueType object model: a font file is a tree of objects (the font owns its tables,
// tables own their records). Operations never throw (the one exception is the name table's
// writer, whose NameTableTooLarge the font generator turns into its message): they store a
// failure code in the object's error field and return 0; containers copy a failing child's
// code into their own. Memory comes from new (std::nothrow); a failed allocation is code 1.

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "bytes/byte_swap.h"
#include "bytes/tag.h"
#include "truetype/ttf_file.h"

namespace truetype {

// Failure codes kept in the error field.
enum TTError : int32_t {
  kTTNoError = 0,
  kTTOutOfMemory = 1,
  kTTNoStream = 2,
  kTTInvalid = 3,
  kTTReadFailure = 4,
  kTTWriteFailure = 4,  // the same code: fewer bytes moved than asked for
  kTTCancelled = 5,
  kTTDamaged = 6,  // read with repairs the caller has not accepted: not saved
};

// Object states.
enum TTState : int32_t {
  kTTListed = 0,   // listed in a directory, not read
  kTTNew = 1,      // created empty by Reset
  kTTRead = 2,     // read from a stream
  kTTChanged = 3,  // changed since read or created
};

class TTObject {
 public:
  TTObject() = default;
  TTObject(const TTObject&) = delete;
  TTObject& operator=(const TTObject&) = delete;
  virtual ~TTObject();

  virtual void DeleteChildren();
  virtual const char* GetTypeName() const { return "type_TTObject"; }
  // A deep copy with the same parent; the source is unchanged.
  virtual TTObject* Clone() const;
  // Replaces this object's fields and children by copies of the other's; keeps the parent.
  virtual void Assign(const TTObject& other);

  int32_t AddChild(TTObject* child);
  int32_t InsertChild(TTObject* child, int32_t index);
  void RemoveChildren(int32_t first, int32_t last);
  void AddChildChanged(TTObject* child);
  // Takes the child at `index` out of the list without deleting it.
  TTObject* DetachChild(int32_t index);

  void SetState(int32_t state) { state_ = state; }
  int32_t GetState() const { return state_; }
  int32_t GetError() const { return error_; }
  void SetError(int32_t error) { error_ = error; }
  TTObject* GetParent() const { return parent_; }
  void SetParent(TTObject* parent) { parent_ = parent; }
  int32_t GetChildCount() const { return static_cast<int32_t>(children_.size()); }
  TTObject* GetChild(int32_t index) const {
    return index >= 0 && index < GetChildCount() ? children_[index] : nullptr;
  }

 protected:
  int32_t state_ = kTTListed;
  int32_t error_ = kTTNoError;
  TTObject* parent_ = nullptr;
  std::vector<TTObject*> children_;
};

class TTStreamed : public TTObject {
 public:
  const char* GetTypeName() const override { return "type_TTStreamed"; }

  virtual int32_t Load() = 0;
  virtual int32_t LoadFrom(TTF_FILE* stream);
  virtual int32_t LoadFrom(TTF_FILE* stream, int32_t) { return LoadFrom(stream); }
  virtual int32_t Save() = 0;
  virtual int32_t SaveTo(TTF_FILE* stream);
  virtual int32_t SaveTo(TTF_FILE* stream, int32_t) { return SaveTo(stream); }
  virtual void Reset();

  // Big-endian transfers: items of 1, 2 or 4 bytes are swapped per item; other sizes are
  // reversed byte by byte. Read returns items read, Write bytes written; a write the stream
  // takes only in part sets error 4.
  int32_t Read(void* buffer, int32_t itemSize, int32_t count);
  int32_t Write(const void* buffer, int32_t itemSize, int32_t count);
  int32_t WriteBytes(const std::vector<uint8_t>& bytes);

  TTF_FILE* InputStream() { return ResolveInput(); }
  TTF_FILE* OutputStream() { return ResolveOutput(); }
  void SetInputStream(TTF_FILE* stream) { in_ = stream; }
  void SetOutputStream(TTF_FILE* stream) { out_ = stream; }

 protected:
  // Own stream, else the parent's (kept); null when missing or unusable.
  TTF_FILE* ResolveInput();
  TTF_FILE* ResolveOutput();
  // Reads `length` bytes at `offset` of the input stream, after checking that they lie inside
  // the stream. Failure: error 2 (no stream), 4 (outside the data or short read), 1 (memory).
  bool ReadRange(uint32_t offset, uint32_t length, std::vector<uint8_t>& out);
  // The same bytes, checked the same way, without a copy when the input is an in-memory file:
  // `out` then views that file's block (valid while the file lives and is not written);
  // otherwise they are read into `storage` and `out` views it. The stream's position is left
  // where it was for a view.
  bool ViewRange(uint32_t offset, uint32_t length, std::vector<uint8_t>& storage, std::span<const uint8_t>& out);
  void CopyStreamsFrom(const TTStreamed& other) {
    in_ = other.in_;
    out_ = other.out_;
  }

  TTF_FILE* in_ = nullptr;
  TTF_FILE* out_ = nullptr;
};

// dynamic_cast<T*>(p), answered by comparing the dynamic type first: the tree's objects are
// nearly always of exactly the class asked for, and the comparison costs far less than the
// general cast, which still answers every other case.
template <class T, class From>
T* CastTo(From* p) {
  if (p != nullptr && typeid(*p) == typeid(T)) return static_cast<T*>(p);
  return dynamic_cast<T*>(p);
}

// Builds a tag value from four characters in file order ("head" → 0x68656164).
constexpr uint32_t MakeTag(const char (&t)[5]) { return bytes::Tag(t); }
std::string TagText(uint32_t tag);

class TTF;

// A table of an sfnt file; kept as raw bytes unless a subclass parses it.
class TTF_TABLE : public TTStreamed {
 public:
  TTF_TABLE(uint32_t tag, TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset);
  const char* GetTypeName() const override { return "type_TTF_TABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;

  int32_t Load() override;
  int32_t Save() override;

  bool BeginLoad();
  bool BeginSave();
  uint32_t GetData(const uint8_t** data) const;
  void SetData(const uint8_t* data, uint32_t length);

  uint32_t ComputeChecksum(TTF_FILE* stream);

  uint32_t GetTag() const { return tag_; }
  void SetTag(uint32_t tag) { tag_ = tag; }
  uint32_t GetOffset() const { return offset_; }
  uint32_t GetLength() const { return length_; }
  void SetOffsetAndLength(uint32_t offset, uint32_t length) {
    offset_ = offset;
    length_ = length;
  }
  uint32_t GetDirectoryOffset() const { return dirOffset_; }
  uint32_t GetDirectoryLength() const { return dirLength_; }
  uint32_t GetDirectoryChecksum() const { return dirChecksum_; }
  uint32_t GetComputedChecksum() const { return computedChecksum_; }
  bool IsLoaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }
  // The font that owns the table, or null.
  TTF* Font() const;

 protected:
  // Reads the whole table as listed in the directory (checked against the stream).
  bool ReadTableBytes(std::vector<uint8_t>& out) { return ReadRange(dirOffset_, dirLength_, out); }
  // The whole table for a parse that keeps nothing of the bytes themselves (see ViewRange).
  bool ViewTableBytes(std::vector<uint8_t>& storage, std::span<const uint8_t>& out) {
    return ViewRange(dirOffset_, dirLength_, storage, out);
  }
  void CopyTableFields(const TTF_TABLE& other);

  uint32_t tag_;
  uint32_t dirChecksum_;
  uint32_t offset_;
  uint32_t length_;
  uint32_t dirOffset_;
  uint32_t dirLength_;
  uint32_t computedChecksum_ = 0;
  std::vector<uint8_t> data_;
  bool loaded_;
};

// What a table's Clone answers: a new table of its type under the same parent, given
// everything else through Assign; null when there is no memory for it.
template <typename T>
TTObject* CloneTable(const T& table) {
  auto* copy = new (std::nothrow) T(table.GetParent());
  if (copy) copy->Assign(table);
  return copy;
}

// Small helpers of the library used by the table classes.
using bytes::SwapShort;
int16_t ToF2Dot14(double x);
inline int16_t MaxShort(int16_t a, int16_t b) { return a > b ? a : b; }
inline int16_t MinShort(int16_t a, int16_t b) { return a < b ? a : b; }
inline int32_t MinCount(int32_t a, uint16_t b) { return a < int32_t(b) ? a : int32_t(b); }
inline constexpr int32_t MaxInt = 0x7FFFFFFF;

// Drops the null pointers at the end of a pointer array; returns the new count.
template <typename T>
int32_t TrimNullTail(T* const* array, int32_t count) {
  while (count > 0 && array[count - 1] == nullptr) --count;
  return count;
}

// A value holding a private copy of n bytes (no copy when n ≤ 0).
struct ByteBlock {
  ByteBlock(const void* bytes, int32_t n);
  std::vector<uint8_t> bytes;
};

}  // namespace truetype
