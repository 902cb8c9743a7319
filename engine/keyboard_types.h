// What a keyboard type stands for, apart from its composer: read by the
// translator and by the manager's chart, which labels the keys as the hook
// types them.
#pragma once

#include <cstdint>

namespace varnex {

// Whether a keyboard type (KbdType) stands for the Latin letters on the keys,
// as the transliterations ACIP (1) and EWTS (2) do, rather than for their
// positions (JOLA, TCRC, and any other value, which types JOLA).
constexpr bool FollowsLetters(int32_t kbd_type) {
  return kbd_type == 1 || kbd_type == 2;
}

}  // namespace varnex
