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

void AppendToContext(uint16_t* context, const uint16_t* text) {
  uint32_t length = TextLength(context);
  uint32_t added = TextLength(text);
  if (added > kContextMaxText) {  // cannot happen with composer output; keep the newest
    text += added - kContextMaxText;
    added = kContextMaxText;
  }
  if (length + added > kContextMaxText) {
    const uint32_t drop = length + added - kContextMaxText;
    for (uint32_t i = drop; i <= length; ++i) context[i - drop] = context[i];
    length -= drop;
  }
  for (uint32_t i = 0; i < added; ++i) context[length + i] = text[i];
  context[length + added] = 0;
}

}  // namespace varnex
