#include "ui/framework/dialogs/text_list.h"

#include <cstdlib>
#include <cstring>

namespace ui::framework {

char* CopyTextBytes(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

TextList* ListNew(const TextList* source) {
  auto* head = static_cast<TextList*>(std::calloc(1, sizeof(TextList)));
  if (head == nullptr) return nullptr;
  head->next = head->previous = head;
  if (source == nullptr) return head;
  for (const TextListNode* n = source->next; n != source; n = n->next) ListInsertCopy(head, n, nullptr);
  return head;
}

void ListFree(TextList* list) {
  if (list == nullptr) return;
  for (TextListNode* n = list->next; n != list;) {
    TextListNode* next = n->next;
    ListNodeFree(n);
    n = next;
  }
  std::free(list);
}

TextListNode* ListNodeNew(const char* text, int32_t value) {
  return ListNodeNewPrefix(text, text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text)), value);
}

TextListNode* ListNodeNewPrefix(const char* text, int32_t length, int32_t value) {
  auto* node = static_cast<TextListNode*>(std::calloc(1, sizeof(TextListNode)));
  if (node == nullptr) return nullptr;
  node->element = node;
  node->next = node->previous = node;
  node->value = value;
  if (text != nullptr && length > 0) node->text = CopyTextBytes(text, static_cast<std::size_t>(length));
  return node;
}

int ListNodeFree(TextListNode* node) {
  if (node == nullptr) return 0;
  std::free(node->text);
  std::free(node);
  return 1;
}

void ListNodeSet(TextListNode* node, const char* const* text, const int32_t* value) {
  if (node == nullptr) return;
  if (text != nullptr) {
    std::free(node->text);
    node->text = *text == nullptr ? nullptr : CopyTextBytes(*text, std::strlen(*text));
  }
  if (value != nullptr) node->value = *value;
}

TextListNode* ListUnlink(TextListNode* node) {
  if (node == nullptr) return nullptr;
  node->previous->next = node->next;
  node->next->previous = node->previous;
  return node;
}

void ListInsert(TextList* list, TextListNode* node, TextListNode* before) {
  if (list == nullptr || node == nullptr) return;
  if (before == nullptr) before = list;
  node->next = before;
  node->previous = before->previous;
  before->previous->next = node;
  before->previous = node;
}

void ListInsertCopy(TextList* list, const TextListNode* source, TextListNode* before) {
  ListInsert(list, source == nullptr ? ListNodeNew(nullptr, 0) : ListNodeNew(source->text, source->value), before);
}

TextListNode* ListNodeAt(const TextList* list, int32_t position) {
  if (list == nullptr || position < 0) return nullptr;
  for (TextListNode* n = list->next; n != list; n = n->next) {
    if (position-- == 0) return n;
  }
  return nullptr;
}

TextListNode* ListFindValue(const TextList* list, int32_t value) {
  if (list == nullptr) return nullptr;
  for (TextListNode* n = list->next; n != list; n = n->next) {
    if (n->value == value) return n;
  }
  return nullptr;
}

int32_t ListCount(const TextList* list) {
  int32_t count = 0;
  if (list != nullptr) {
    for (const TextListNode* n = list->next; n != list; n = n->next) ++count;
  }
  return count;
}

}  // namespace ui::framework
