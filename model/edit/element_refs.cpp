/*
 * Turns character tags into element kinds through their interned names, and tests a kind against a
 * single tag.
 */
#include "model/edit/element_refs.h"

#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"

int32_t ElementKind(uint16_t tag) { return static_cast<int32_t>(GetTagNameObject(tag)); }

int32_t OutlineAndBitsKind() { return ElementKind(kTagPath) + ElementKind(kTagBits); }

bool KindIs(int32_t kind, uint16_t tag) { return kind > kElementAll && kind == ElementKind(tag); }
