// The hook procedure and another process's message. On 64-bit Windows the
// platform runs a hook of the other bitness in the thread that installed it
// (the manager's, or its 32-bit helper's), for messages of other processes'
// windows; Wine cannot do that, so the hook procedure is called here
// directly, linked into this program, as the platform would call it. Such a
// message must pass as it is: no typing, no mode switch, no reset of this
// process's syllable. The same calls for a window of this process show that
// each case would otherwise have acted.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/translator.h"
#include "hooklib/library_internals.h"

using namespace varnex;

namespace {

void SetScrollLockLight(bool on) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SCROLL] = static_cast<BYTE>((keys[VK_SCROLL] & ~1) | (on ? 1 : 0));
  SetKeyboardState(keys);
}

std::vector<UINT> DrainThreadQueue() {
  std::vector<UINT> messages;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
  return messages;
}

struct Outcome {
  MSG record;                // the message as the application then retrieves it
  std::vector<UINT> queued;  // what the call left in this thread's queue
  int32_t bypass;            // the shared bypass flag afterwards
  std::u16string context;    // this process's syllable afterwards
};

// With Tibetan input on (JOLA), GA typed in this process and the Scroll Lock
// light off in this thread (so a detected toggle would turn input off), the
// hook retrieves message for window.
Outcome CallHook(HWND window, UINT message, WPARAM wparam) {
  SharedState.bypass = 0;
  SharedState.kbd_type = 0;
  SharedState.activation_key = 0;
  SetScrollLockLight(false);
  SyllableContext[0] = 0x0F42;
  SyllableContext[1] = 0;
  DrainThreadQueue();
  const LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(wparam), 0)) << 16);
  MSG record = {window, message, wparam, data, 0, {0, 0}};
  MsgHookProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&record));
  Outcome outcome = {record, DrainThreadQueue(), SharedState.bypass, u""};
  for (const uint16_t* unit = SyllableContext; *unit != 0; ++unit) outcome.context.push_back(*unit);
  return outcome;
}

TEST(HookGuard, AnotherProcesssMessagesPassAsTheyAre) {
  HWND foreign = GetDesktopWindow();
  DWORD foreign_process = 0;
  GetWindowThreadProcessId(foreign, &foreign_process);
  ASSERT_NE(foreign_process, GetCurrentProcessId());
  HWND own = CreateWindowExW(0, L"STATIC", L"own window", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);

  struct Case {
    const char* what;
    UINT message;
    WPARAM wparam;
  };
  const Case cases[] = {
      {"h after GA, an aspirate", WM_KEYDOWN, 'H'},
      {"the activation key", WM_KEYDOWN, VK_SCROLL},
      {"a left click", WM_LBUTTONDOWN, 0},
      {"a double click", WM_LBUTTONDBLCLK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome passed = CallHook(foreign, c.message, c.wparam);
    EXPECT_EQ(passed.record.hwnd, foreign);
    EXPECT_EQ(passed.record.message, c.message);
    EXPECT_EQ(passed.record.wParam, c.wparam);
    EXPECT_TRUE(passed.queued.empty());
    EXPECT_EQ(passed.bypass, 0);
    EXPECT_EQ(passed.context, u"\u0F42");

    const Outcome acted = CallHook(own, c.message, c.wparam);
    const bool changed = acted.record.message != c.message || !acted.queued.empty() ||
                         acted.bypass != 0 || acted.context != u"\u0F42";
    EXPECT_TRUE(changed) << "the same message of this process's window is acted on";
  }
  DestroyWindow(own);
  DrainThreadQueue();
}

}  // namespace
