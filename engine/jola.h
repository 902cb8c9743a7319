// The JOLA direct-layout composer: each key's text from the key table,
// combined with the syllable typed so far.
#pragma once

#include "engine/context.h"

namespace varnex {

// Composer of keyboard type 0.
Composer ConvertToJola;
// The same with the Tibetan digits setting on: the digit keys type U+0F20 to
// U+0F29.
Composer ConvertToJolaTibetanDigits;

}  // namespace varnex
