// The collections' process-wide state in one object, so that a test can put it back as a
// fresh program has it: the name pool, the interpreter's null object, the interned tag
// names, the sort routines with the pivot of the sort in progress, and whether texts are
// being compared as texts. Main thread only.
#pragma once

#include <array>

#include "runtime/collections/arrays.h"
#include "runtime/collections/bit_array.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/object.h"

struct CollectionsContext {
  ObjRef name_pool = kNullObject;
  bool text_comparison = false;  // MString's _Compare orders by text while set
  ObjRef null_object = kNullObject;
  std::array<ObjRef, kTagCount> tag_names{};

  // The sort engine and the element each ordering compares against.
  SortRoutines sort_routines;
  ObjRef list_pivot = kNullObject;
  ObjRef font_list_pivot = kNullObject;
  InsertPoint point_pivot{};
  ZTElement zt_pivot{};
  uint16_t tag_pivot = 0;
};

CollectionsContext& Collections();

// Frees the objects the collections made (name pool, null object, tag names, the real cache
// and the document filter's stream object) and returns every field of the collections', the
// numeric and the stream areas' contexts to its start value: the end of the program, or
// between tests.
void ResetRuntimeContexts();
