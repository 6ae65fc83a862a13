// The text list: a circular doubly linked list of (text, value) nodes behind a head node. The
// dialog manager keeps the entries of its popup and combo items in one; the resource loader
// fills them from string lists. Walking starts at the head's next node and stops back at the
// head; positions count from 0 there. Constructors answer null when memory runs out, and every
// operation does nothing for a null node.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui::framework {

struct TextListNode {
  TextListNode* element;  // the node itself; null in the head
  TextListNode* next;
  TextListNode* previous;
  char* text;             // own zero-terminated copy, or null
  int32_t value;
};
using TextList = TextListNode;  // the head

// A new list; with `source`, a copy of each of its nodes (text and value) in order.
TextList* ListNew(const TextList* source);
void ListFree(TextList* list);
TextListNode* ListNodeNew(const char* text, int32_t value);
// The first `length` bytes of the text; no text when the text is null or the length is not
// positive.
TextListNode* ListNodeNewPrefix(const char* text, int32_t length, int32_t value);
int ListNodeFree(TextListNode* node);
// With `text`, the node's text becomes a copy of *text (null when *text is null); with
// `value`, its value becomes *value.
void ListNodeSet(TextListNode* node, const char* const* text, const int32_t* value);
TextListNode* ListUnlink(TextListNode* node);
// Links the node in before `before`, or at the end when `before` is null.
void ListInsert(TextList* list, TextListNode* node, TextListNode* before);
void ListInsertCopy(TextList* list, const TextListNode* source, TextListNode* before);
TextListNode* ListNodeAt(const TextList* list, int32_t position);
TextListNode* ListFindValue(const TextList* list, int32_t value);
int32_t ListCount(const TextList* list);

// A zero-terminated copy of the first `length` bytes, from malloc (null when memory runs out);
// the entry records of combo boxes keep their texts the same way.
char* CopyTextBytes(const char* text, std::size_t length);

}  // namespace ui::framework
