// The byte format of the translator fuzzer's inputs, shared by the fuzzer and
// the seed writer: a sequence of 3-byte steps, each [op, a, b].
//
//   op & 0x0F  action
//     0..5, 15 press and release the key with scan code a % 64 (its US virtual
//              key, or b when op & 0x40); Shift = op & 0x10, Control = op & 0x20
//     6, 7     key-down (6) or key-up (7) alone: virtual key b, scan code a,
//              or a huge scan code 0xFFFFFF00 | a when op & 0x40
//     8        left-button press (a even) or double click (a odd)
//     9        any other message
//     10       keyboard type := (int8_t)a      (1 ACIP, 2 EWTS, anything else JOLA)
//     11       bypass flag := (int8_t)a        (0 = Tibetan input)
//     12       activation-key selector := a % 5
//     13       another process holds the busy flag (a odd) or not (a even)
//     14       key-down and key-up of lock key a % 3 (Scroll, Num, Caps Lock)
#pragma once

#include <cstdint>

namespace fuzz_format {

inline constexpr int kStepBytes = 3;

enum Op : uint8_t {
  kPress = 0,
  kKeyDownOnly = 6,
  kKeyUpOnly = 7,
  kLeftButton = 8,
  kOtherMessage = 9,
  kSetKbdType = 10,
  kSetBypass = 11,
  kSetActivationKey = 12,
  kSetForeignBusy = 13,
  kPressLockKey = 14,
  kPressToo = 15,
};

inline constexpr uint8_t kShiftBit = 0x10;
inline constexpr uint8_t kControlBit = 0x20;
inline constexpr uint8_t kAltBit = 0x40;  // op-specific variant (see above)

}  // namespace fuzz_format
