#include "engine/context.h"

namespace varnex {

uint32_t TextLength(const uint16_t* text) {
  uint32_t length = 0;
  while (length < kContextMaxText && text[length] != 0) ++length;
  return length;
}

void TruncateEnd(uint16_t* context, uint32_t length, uint32_t count) {
  // Another thread of the process may have shortened the context since the
  // caller measured it: never index before its start or past its capacity.
  if (length > kContextMaxText) length = kContextMaxText;
  if (count > length) count = length;
  context[length - count] = 0;
}

namespace {

// The append when the result would not fit: the oldest units are dropped.
uint32_t AppendDroppingOldest(uint16_t* context, uint32_t length, const uint16_t* text) {
  if (length > kContextMaxText) length = kContextMaxText;  // never read past the capacity
  uint32_t added = TextLength(text);
  if (added > kContextMaxText) {  // cannot happen with composer output; keep the newest
    text += added - kContextMaxText;
    added = kContextMaxText;
  }
  const uint32_t drop = length + added - kContextMaxText;
  for (uint32_t i = drop; i <= length; ++i) context[i - drop] = context[i];
  length -= drop;
  for (uint32_t i = 0; i < added; ++i) context[length + i] = text[i];
  context[length + added] = 0;
  return length + added;
}

}  // namespace

void AppendToContext(uint16_t* context, const uint16_t* text) {
  AppendToContextAt(context, TextLength(context), text);
}

uint32_t AppendToContextAt(uint16_t* context, uint32_t length, const uint16_t* text) {
  // Nearly every append fits: copy up to the terminator while there is room.
  // Units copied before running out of room are overwritten by the fallback.
  uint32_t i = 0;
  for (; text[i] != 0; ++i) {
    if (length + i >= kContextMaxText) return AppendDroppingOldest(context, length, text);
    context[length + i] = text[i];
  }
  context[length + i] = 0;
  return length + i;
}

}  // namespace varnex
