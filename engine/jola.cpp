/*
 * Turns one key press into text by a fixed sequence: look up the key's text, optionally swap its
 * digit, combine it with the context, then append it to that context. Both entry points share this
 * path and differ only in the digit flag.
 */
#include "engine/jola.h"

#include "engine/combine.h"
#include "engine/keytable.h"

namespace varnex {

namespace {

[[gnu::always_inline]] inline void ComposeJola(int32_t shift, uint32_t scan, uint16_t* context,
                                               uint16_t* output, uint32_t* count,
                                               bool tibetan_digits) {
  LookupKeyText(shift, scan, output);
  // Swapped before combining, so the context receives the Tibetan digit too: 0x0031 becomes
  // 0x0F21.
  if (tibetan_digits) UseTibetanDigit(output);
  *count = 0;
  // The context's length is found once and then kept up to date.
  const uint32_t length = CombineWithContextAt(context, TextLength(context), output, count);
  AppendToContextAt(context, length, output);
}

}  // namespace

void ConvertToJola(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  ComposeJola(shift, scan, context, output, count, false);
}

void ConvertToJolaTibetanDigits(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                                uint32_t* count) {
  ComposeJola(shift, scan, context, output, count, true);
}

}  // namespace varnex
