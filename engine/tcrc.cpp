#include "engine/tcrc.h"

namespace varnex {

constexpr TcrcKeyRow TcrcKeyTable[kKeyTableRows] = {
#include "engine/tcrc_table.inc"
};

namespace {

constexpr uint16_t kTsheg = 0x0F0B;    // MARK INTERSYLLABIC TSHEG
constexpr uint16_t kShad = 0x0F0D;     // MARK SHAD
constexpr uint16_t kHalanta = 0x0F84;  // MARK HALANTA
constexpr uint16_t kLetterGa = 0x0F42;
constexpr uint16_t kSubjoinedGa = 0x0F92;
constexpr uint16_t kLetterNga = 0x0F44;
constexpr uint16_t kSubjoinedNga = 0x0F94;

}  // namespace

constexpr TcrcContextRule TcrcContextRules[kTcrcContextRules] = {
    {kShad, kLetterNga, 0, kTsheg, 0, false},
    {kShad, kSubjoinedNga, 0, kTsheg, 0, false},
    {kTsheg, kTsheg, kLetterGa, 0, 1, true},
    {kTsheg, kTsheg, kSubjoinedGa, 0, 1, true},
};

namespace {

// Only the tsheg and the shad have rules; the other keys skip the search.
constexpr bool RulesTypeOnlyTshegAndShad() {
  for (const TcrcContextRule& rule : TcrcContextRules) {
    if (rule.typed != kTsheg && rule.typed != kShad) return false;
    if (rule.in_front != 0 && rule.types_nothing) return false;
  }
  return true;
}
static_assert(RulesTypeOnlyTshegAndShad());

// The tsheg and the shad end the syllable: the context then starts afresh,
// except after GA and subjoined GA, before which a second tsheg reads them.
bool KeepsContextBeforeBoundary(uint16_t last) {
  return last == kLetterGa || last == kSubjoinedGa;
}

constexpr bool TextsFitTheBuffer() {
  for (const TcrcKeyRow& row : TcrcKeyTable) {
    if (row.unshifted.text[kTcrcTextUnits - 1] != 0 ||
        row.unshifted.after_halanta[kTcrcTextUnits - 1] != 0 ||
        row.shifted.text[kTcrcTextUnits - 1] != 0 ||
        row.shifted.after_halanta[kTcrcTextUnits - 1] != 0) {
      return false;
    }
  }
  return true;
}
// A text, a unit put in front and the terminator fit the output buffer.
static_assert(TextsFitTheBuffer() && kTcrcTextUnits + 1 <= kOutputBufferUnits);

}  // namespace

void ConvertToTcrc(int32_t shift, uint32_t scan, uint16_t* context, uint16_t* output,
                   uint32_t* count) {
  *count = 0;
  if (scan >= kKeyTableRows) {  // beyond the table: like a row without a key
    output[0] = 0;
    return;
  }
  const TcrcKeyText& key = shift != 0 ? TcrcKeyTable[scan].shifted : TcrcKeyTable[scan].unshifted;
  uint32_t length = TextLength(context);
  const uint16_t last = length > 0 ? context[length - 1] : 0;

  if (last == kHalanta && key.after_halanta[0] != 0) {  // the stack under the halanta
    __builtin_memcpy(output, key.after_halanta, sizeof key.after_halanta);
    --length;
    context[length] = 0;
    *count = 1;
    AppendToContextAt(context, length, output);
    return;
  }
  __builtin_memcpy(output, key.text, sizeof key.text);

  const uint16_t typed = output[0];
  if (typed != kTsheg && typed != kShad) {
    AppendToContextAt(context, length, output);
    return;
  }
  const uint16_t before = length > 1 ? context[length - 2] : 0;
  for (const TcrcContextRule& rule : TcrcContextRules) {
    if (rule.typed != typed || rule.last != last || (rule.before != 0 && rule.before != before)) {
      continue;
    }
    length -= rule.erase;
    context[length] = 0;
    *count = rule.erase;
    if (rule.types_nothing) {
      output[0] = 0;
      return;
    }
    if (rule.in_front != 0) {
      for (uint32_t i = kTcrcTextUnits; i > 0; --i) output[i] = output[i - 1];
      output[0] = rule.in_front;
    }
    break;
  }
  if (!KeepsContextBeforeBoundary(length > 0 ? context[length - 1] : 0)) length = 0;
  AppendToContextAt(context, length, output);
}

}  // namespace varnex
