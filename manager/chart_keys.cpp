#include "manager/chart_keys.h"

#include "engine/keytable.h"
#include "manager/keyboard_text.h"
#include "manager/resource.h"

namespace chart {

using varnex::kScanCapsLock;
using varnex::kScanLeftShift;
using varnex::kScanRightShift;
using varnex::kScanSpace;

ButtonAction ActionOfButton(int button_id) {
  switch (button_id) {
    // Their identifiers fall on the scan codes of Control and the left Shift.
    case IDC_SHIFT_LEFT:
    case IDC_SHIFT_RIGHT:
      return {ButtonRole::kShiftLatch, 0};
    case IDC_NORMAL_LEFT:
    case IDC_NORMAL_RIGHT:
      return {ButtonRole::kNormal, 0};
    case IDC_SPACE:
      return {ButtonRole::kKey, kScanSpace};
    default:
      break;
  }
  if (button_id >= kFirstKeyButton && button_id <= kLastKeyButton) {
    return {ButtonRole::kKey, static_cast<uint32_t>(button_id - kKeyButtonBase)};
  }
  return {ButtonRole::kNone, 0};
}

int ButtonOfScanCode(uint32_t scan_code, bool extended) {
  if (extended) return 0;
  switch (scan_code) {
    case kScanLeftShift:
      return IDC_SHIFT_LEFT;
    case kScanRightShift:
      return IDC_SHIFT_RIGHT;
    case kScanSpace:
      return IDC_SPACE;
    case kScanCapsLock:
      return IDC_CAPS;
    default:
      break;
  }
  const int button = static_cast<int>(scan_code) + kKeyButtonBase;
  if (button < kFirstKeyButton || button > kLastKeyButton) return 0;
  // The scan code of the left Control falls on the left Shift button.
  return ActionOfButton(button).role == ButtonRole::kKey ? button : 0;
}

}  // namespace chart
