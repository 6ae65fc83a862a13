// The collections' process-wide state in one object, so that a test can put it back as a
// fresh program has it: the name pool and the interpreter's null object (the interned tag
// names, kept by the tag dictionaries, are freed with them). Beside it, each thread's sorting
// state: the sort routines with the pivot of the sort in progress, and whether texts are being
// compared as texts.
#pragma once

#include "runtime/collections/arrays.h"
#include "runtime/collections/bit_array.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/object.h"

struct CollectionsContext {
  ObjRef name_pool = kNullObject;
  ObjRef null_object = kNullObject;
};

CollectionsContext& Collections();

// The sort engine's routines and the element each ordering compares against. A font is read
// on its own thread while the main thread's windows look things up in sorted containers, so
// each thread sorts and searches with its own.
struct SortingContext {
  bool text_comparison = false;  // MString's _Compare orders by text while set
  SortRoutines sort_routines;
  ObjRef list_pivot = kNullObject;
  ObjRef font_list_pivot = kNullObject;
  InsertPoint point_pivot{};
  ZTElement zt_pivot{};
  uint16_t tag_pivot = 0;
};

namespace collections_detail {
// Each thread's, set up before the thread runs: every search of a sorted container reads it, so
// it is reached without a call.
extern constinit thread_local SortingContext g_sorting;
}  // namespace collections_detail

// The calling thread's.
inline SortingContext& Sorting() { return collections_detail::g_sorting; }

// Frees the objects the collections made (name pool, null object, tag names, the real cache
// and the document filter's stream object) and returns every field of the collections', the
// numeric and the stream areas' contexts to its start value: the end of the program, or
// between tests.
void ResetRuntimeContexts();
