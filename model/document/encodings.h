// The process-wide table of encodings: 1001 slots mapping character codes to glyph names
// (name atoms) and back. The loaders fill slots 0, 1, 2 … at start-up; slots 996 to 1000
// are scratch slots where callers put a font's own encoding vector to compare, recode or
// look up names. A vector is a PSArray (dense), a SparseDict (sparse, code keys) or a
// SharedArray; its elements are name atoms or empty. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/object.h"

inline constexpr int kEncodingSlotCount = 1001;
inline constexpr int16_t kFirstScratchEncodingSlot = 996;

struct EncodingSlot {
  ObjRef name = kNullObject;        // name atom, or none
  ObjRef vector = kNullObject;      // code → name
  ObjRef name_lists = kNullObject;  // per code an OidArray of every name, primary first
  ObjRef lookup = kNullObject;      // OLDict name → code
  uint32_t flags = 0;               // bit 0: listed in the encoding menu and popups
  uint32_t group = 0;
  int32_t id = 0;
  int32_t mac_script = 0;
  int32_t win_charset = 0;
};
inline constexpr uint32_t kEncodingListed = 1;

// The slots with well-known roles, found by id after loading.
struct EncodingRoles {
  int16_t standard = 0;  // id 2
  int16_t latin1 = 0;    // id 3
  int16_t mac = 0;       // id 4
  int16_t windows = 0;   // id 8
  int16_t unicode = 0;   // id -1
  int16_t empty = 0;     // 256 codes, every one ".notdef"
  int16_t expert = 0, mac_expert = 0, truetype_glyphs = 0, unicode_glyph_list = 0;
};

// The table and its counters.
struct EncodingTable {
  EncodingSlot slots[kEncodingSlotCount];
  int16_t slot_count = 0;   // slots filled by the loaders
  int16_t group_count = 0;  // group of the encodings loaded next
  int16_t default_slot = 0;
  EncodingRoles roles;
  ObjRef notdef = kNullObject;  // the name atom ".notdef", retained
};
EncodingTable& Encodings();
// Releases every object of the table and clears it (tests, end of the program).
void ResetEncodingTable();
// The atom ".notdef" (made on first use).
ObjRef NotdefName();

// Vectors of any of the three kinds.
int32_t EncodingVectorLength(ObjRef vector);
ObjRef EncodingVectorGet(ObjRef vector, int32_t code);
void EncodingVectorPut(ObjRef vector, int32_t code, ObjRef name);

// Slot access; -1 means the default slot where said.
void SetDefaultEncodingSlot(int16_t slot);
int16_t GetDefaultEncodingSlot();
ObjRef GetEncodingVector(int16_t slot);  // -1 allowed; slot 0's vector when the slot has none
ObjRef CloneEncodingVector(int16_t slot);
ObjRef EncodingSlotNameLists(int16_t slot);  // -1 allowed
std::string EncodingSlotName(int16_t slot);  // at most 255 characters
uint32_t EncodingSlotFlags(int16_t slot);
int32_t EncodingSlotId(int16_t slot);
int32_t EncodingSlotMacScript(int16_t slot);
int32_t EncodingSlotWinCharset(int16_t slot);
int16_t FindEncodingSlotById(int32_t id);
// Stores a PSArray or SharedArray vector (retained) in slot 0..1000, dropping the slot's old
// vector and lookup; any other object leaves the slot without a vector.
void SetEncodingSlot(ObjRef vector, int16_t slot);
bool EncodingHasCode(int16_t slot, int32_t code);
// Keeps a vector in a (scratch) slot for the scope's life and empties the slot afterwards,
// however the scope ends.
class EncodingSlotScope {
 public:
  EncodingSlotScope(ObjRef vector, int16_t slot) : slot_(slot) { SetEncodingSlot(vector, slot); }
  ~EncodingSlotScope() { SetEncodingSlot(kNullObject, slot_); }
  EncodingSlotScope(const EncodingSlotScope&) = delete;
  EncodingSlotScope& operator=(const EncodingSlotScope&) = delete;

 private:
  int16_t slot_;
};

// ".notdef" belongs to the lowest code that carries it; higher ".notdef" codes read as empty.
ObjRef EncodingNameAt(ObjRef vector, int32_t code);
ObjRef EncodingNameOfCode(int16_t slot, int32_t code);
ObjRef GetEncodingLookup(int16_t slot);  // built on first use
int32_t EncodingCodeOfName(ObjRef name, int16_t slot);

// The codes of a look-up dictionary read once, for many look-ups against it. A dictionary whose
// look-ups go straight to its entries and whose keys are name atoms of one class in ascending
// handle order finds a name atom exactly when an entry holds that atom: such names are found
// in the copy; anything else is asked of the dictionary.
class EncodingLookupCopy {
 public:
  explicit EncodingLookupCopy(ObjRef lookup);
  bool Find(ObjRef name, int32_t* code) const;

 private:
  ObjRef lookup_;
  bool copied_ = false;
  std::vector<std::pair<ObjRef, int32_t>> entries_;
};

// EncodingCodeOfName(name, slot) for the many names of one pass, while no encoding changes.
// The slot's look-up is asked name by name until the pass has asked it about an eighth as
// many times as it holds entries; from there on a copy of its codes answers, which costs
// about that many look-ups to make. The answers are the same either way.
class EncodingCodeFinder {
 public:
  explicit EncodingCodeFinder(int16_t slot) : slot_(slot) {}
  int32_t CodeOf(ObjRef name);

 private:
  int16_t slot_;
  int64_t asked_ = 0;
  std::optional<EncodingLookupCopy> copy_;  // made once it pays
};
int32_t EncodingCodeOfUnicode(int32_t code_point, int16_t slot);
bool EncodingMatches(ObjRef vector, int16_t slot);
// A name atom "_<code>", "_0<code>", … that the vector does not hold, retained for the caller.
ObjRef UniqueGlyphName(int32_t code, ObjRef vector);

int32_t RecodeChar(int16_t from, int16_t to, int32_t code);
int32_t RecodeCharByName(int16_t from, int16_t to, int32_t code);
// A new LLDict from codes of `from` to codes of `to`.
ObjRef BuildRecodeDict(int16_t from, int16_t to, int32_t* max_code);
int32_t FontCodeGetUnicode(ObjRef font, int32_t code);
int32_t FontCodeToEncodingCode(ObjRef font, int16_t slot, int32_t code);
ObjRef BuildFontRecodeDict(int16_t from, int16_t to, int32_t* max_code, ObjRef font);
// Gives every key of the LODict `keys` that `numbers` does not hold the next number.
void NumberNewKeys(ObjRef numbers, ObjRef keys, int32_t* next);
