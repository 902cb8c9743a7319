// What the chart's buttons do when clicked and which button a key pressed on
// the physical keyboard lights, free of the platform so that it can be tested
// natively. Keys are named by their scan codes (set 1, as KeyTable has them).
#pragma once

#include <cstdint>

namespace chart {

enum class ButtonRole : uint8_t {
  kKey,         // types the key of scan_code
  kShiftLatch,  // Shift for the next key; a second click releases it
  kNormal,      // back to the unshifted view, releasing Shift
  kNone,        // Caps and anything that is no button of the chart
};

struct ButtonAction {
  ButtonRole role;
  uint32_t scan_code;  // for kKey
};

ButtonAction ActionOfButton(int button_id);

// The button that shows the key of a scan code, or 0 for none. Extended keys
// (the keypad's Enter and slash, the arrows, the right-hand Control and Alt)
// share their scan codes with other keys and are none of the chart's.
int ButtonOfScanCode(uint32_t scan_code, bool extended);

}  // namespace chart
