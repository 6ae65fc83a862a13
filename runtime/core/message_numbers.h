// Message numbers, named kMsg<Name> after the message table. A method table is indexed by
// these numbers.
#pragma once

#include <cstdint>

enum MessageNumber : uint32_t {
#define MESSAGE_ROW(number, name) kMsg##name = number,
#include "runtime/core/message_table.inc"
#undef MESSAGE_ROW
};
