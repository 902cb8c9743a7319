// The TCRC direct layout (of the Tibetan Computer Resource Centre), as m17n's
// bo-tcrc has it: each key types a fixed text, and the halanta key "a" makes
// the next consonant key type its subjoined form in the halanta's place.
#pragma once

#include <cstdint>

#include "engine/context.h"
#include "engine/keytable.h"

namespace varnex {

inline constexpr uint32_t kTcrcTextUnits = 4;  // up to 3 units and the terminator

struct TcrcKeyText {
  uint16_t text[kTcrcTextUnits];
  // Typed instead of text right after a halanta, which it replaces; empty when
  // the key types text there too.
  uint16_t after_halanta[kTcrcTextUnits];
};

struct TcrcKeyRow {
  TcrcKeyText unshifted;
  TcrcKeyText shifted;
};

// Indexed by scan code, as KeyTable; built from m17n's map (tcrc_table.inc).
extern const TcrcKeyRow TcrcKeyTable[kKeyTableRows];

// The rules that read further back than the halanta: a shad after NGA gets a
// tsheg in front; a tsheg typed after GA and a tsheg takes that tsheg away.
struct TcrcContextRule {
  uint16_t typed;     // the first unit of the key's text
  uint16_t last;      // the context's last unit
  uint16_t before;    // the unit before it, or 0 for any
  uint16_t in_front;  // put in front of the text, or 0
  uint8_t erase;      // units erased from the end of the context
  bool types_nothing;
};
inline constexpr int kTcrcContextRules = 4;
extern const TcrcContextRule TcrcContextRules[kTcrcContextRules];

// Composer of keyboard type 3.
Composer ConvertToTcrc;

}  // namespace varnex
