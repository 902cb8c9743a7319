/*
 * Sets lock-key lights for the calling thread, and posts keys to its own queue, then drains it
 * until empty, so messages a hook posts during retrieval are returned too.
 */
#include "tests/hooklib/hooklib_test_support.h"

#include <cstring>

void SetLockLight(int virtual_key, bool on) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // Only the toggle bit 0 changes; the pressed bit 0x80 stays as it was.
  keys[virtual_key] = static_cast<BYTE>((keys[virtual_key] & ~1) | (on ? 1 : 0));
  SetKeyboardState(keys);
}

std::vector<RetrievedMessage> DrainThreadQueue() {
  std::vector<RetrievedMessage> retrieved;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    retrieved.push_back({msg.message, msg.wParam, msg.lParam});
  }
  return retrieved;
}

std::vector<RetrievedMessage> PostKey(UINT virtual_key, bool down) {
  const UINT scan = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
  LPARAM data = 1 | (static_cast<LPARAM>(scan) << 16);
  // Bits 30 and 31, previously down and now released, mark a key-up.
  if (!down) data |= static_cast<LPARAM>(0xC0000000u);
  PostMessageW(nullptr, down ? WM_KEYDOWN : WM_KEYUP, virtual_key, data);
  return DrainThreadQueue();
}

void PrintTo(const RetrievedMessage& m, std::ostream* os) {
  *os << std::hex << "{0x" << m.message << ", 0x" << m.wparam << ", 0x" << m.lparam << "}"
      << std::dec;
}
