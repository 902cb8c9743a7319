// The JOLA direct-layout composer: each key's text from the key table,
// combined with the syllable typed so far.
#pragma once

#include "engine/context.h"

namespace varnex {

// Composer of keyboard type 0.
Composer ConvertToJola;

}  // namespace varnex
