// What a click on each button of the chart does, and which button a key of
// the physical keyboard lights.
#include "manager/chart_keys.h"

#include <gtest/gtest.h>

namespace {

using chart::ButtonRole;

TEST(ChartKeys, EveryButtonClicksItsKeyOrItsMode) {
  struct Case {
    int button;
    ButtonRole role;
    uint32_t scan_code;
  };
  const Case cases[] = {
      {1111, ButtonRole::kKey, 2},        {1150, ButtonRole::kKey, 41},  // 1 and the key left of it
      {1123, ButtonRole::kKey, 14},       {1124, ButtonRole::kKey, 15},  // Backspace, Tab
      {1137, ButtonRole::kKey, 28},       {1152, ButtonRole::kKey, 43},  // Enter, backslash
      {1162, ButtonRole::kKey, 53},       {1163, ButtonRole::kKey, 57},  // slash, Space
      {1138, ButtonRole::kShiftLatch, 0}, {1151, ButtonRole::kShiftLatch, 0},
      {1165, ButtonRole::kNormal, 0},     {1167, ButtonRole::kNormal, 0},
      {1164, ButtonRole::kNone, 0},       {1166, ButtonRole::kNone, 0},  // Caps, no button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const chart::ButtonAction action = chart::ActionOfButton(c.button);
    EXPECT_EQ(action.role, c.role);
    if (c.role == ButtonRole::kKey) {
      EXPECT_EQ(action.scan_code, c.scan_code);
    }
  }
}

TEST(ChartKeys, AKeyLightsTheButtonThatShowsIt) {
  // Every key button lights for its own scan code.
  for (int button = 1111; button <= 1163; ++button) {
    const chart::ButtonAction action = chart::ActionOfButton(button);
    if (action.role != ButtonRole::kKey) continue;
    EXPECT_EQ(chart::ButtonOfScanCode(action.scan_code, false), button);
  }
  EXPECT_EQ(chart::ButtonOfScanCode(42, false), 1138);  // left Shift
  EXPECT_EQ(chart::ButtonOfScanCode(54, false), 1151);  // right Shift
  EXPECT_EQ(chart::ButtonOfScanCode(58, false), 1164);  // Caps Lock
  EXPECT_EQ(chart::ButtonOfScanCode(29, false), 0) << "Control is on no button";
  EXPECT_EQ(chart::ButtonOfScanCode(1, false), 0) << "Escape";
  EXPECT_EQ(chart::ButtonOfScanCode(59, false), 0) << "F1";
  // The keypad's Enter and slash share the scan codes of Enter and slash.
  EXPECT_EQ(chart::ButtonOfScanCode(28, true), 0);
  EXPECT_EQ(chart::ButtonOfScanCode(53, true), 0);
}

}  // namespace
