// The installed hook in this thread, with real controls of this process: how
// erasures reach an Edit and a RichEdit control (and what becomes of them when
// TranslateMessage sees them), the key state the hook reads Shift and Control
// from, keys of the numeric keypad, and a key whose window cannot be typed
// into. Keys are posted to the control's window; this thread has no focus, so
// the hook types into the window of the key message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "hooklib/varnex.h"
#include "tests/hooklib/hooklib_test_support.h"

namespace {

using ::testing::ElementsAre;

LPARAM KeyData(UINT vk, bool down) {
  LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
  if (!down) data |= static_cast<LPARAM>(0xC0000000u);
  return data;
}

// Retrieves everything waiting, as an application's message loop does
// (TranslateMessage, DispatchMessage), and returns what it retrieved.
std::vector<RetrievedMessage> RunLoop() {
  std::vector<RetrievedMessage> retrieved;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    retrieved.push_back({msg.message, msg.wParam, msg.lParam});
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return retrieved;
}

// One key press posted to window, the key-up once the loop has retrieved
// all that came of the key-down (as a typist's key-up arrives after the
// messages the hook posted); the messages the loop retrieved for both.
std::vector<RetrievedMessage> PressInto(HWND window, UINT vk, LPARAM extra_data = 0) {
  PostMessageW(window, WM_KEYDOWN, vk, KeyData(vk, true) | extra_data);
  std::vector<RetrievedMessage> retrieved = RunLoop();
  PostMessageW(window, WM_KEYUP, vk, KeyData(vk, false) | extra_data);
  for (const RetrievedMessage& m : RunLoop()) retrieved.push_back(m);
  return retrieved;
}

std::u16string TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return std::u16string(text, text + lstrlenW(text));
}

void SetKeyDown(int virtual_key, bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[virtual_key] =
      static_cast<BYTE>(down ? (keys[virtual_key] | 0x80) : (keys[virtual_key] & ~0x80));
  SetKeyboardState(keys);
}

class HookInThisThread : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(LoadLibraryW(L"riched20.dll"), nullptr); }

  void SetUp() override {
    ASSERT_EQ(InstallMsgHook(), 1);
    SetKbdType(0);
    SetLockLight(VK_SCROLL, true);
    SetActivationKey(0);
    ASSERT_EQ(ByPass(), 0);
    RunLoop();
  }
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    SetKeyDown(VK_SHIFT, false);
    SetKeyDown(VK_CONTROL, false);
    SetLockLight(VK_SCROLL, false);
    SetActivationKey(0);
    SetKbdType(0);
    EXPECT_EQ(ReleaseMsgHook(), 0);
    RunLoop();
  }

  HWND Control(const wchar_t* class_name) {
    HWND window = CreateWindowExW(0, class_name, L"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr) << "class " << static_cast<const void*>(class_name);
    windows_.push_back(window);
    RunLoop();
    EXPECT_EQ(GetFocus(), nullptr);
    return window;
  }

  std::vector<HWND> windows_;
};

// Every control gets the same whole Backspace press for each erasure and
// erases once: the Edit control on the WM_CHAR 8, RichEdit on the key-down.
// TranslateMessage turns each Backspace key-down into a WM_CHAR 8 at the back
// of the queue, after the text: it arrives as WM_NULL.
TEST_F(HookInThisThread, EveryControlErasesOnceFromTheSameBackspacePress) {
  for (const wchar_t* class_name : {L"Edit", L"RichEdit20W"}) {
    HWND control = Control(class_name);
    PressInto(control, 'G');
    PressInto(control, 'A');
    EXPECT_THAT(PressInto(control, 'H'),
                ElementsAre(kErasureDown, kErasureChar, kErasureUp, kErasureDown, kErasureChar,
                            kErasureUp, Char(0x0F43), kNull, kNull, kNull));
    EXPECT_EQ(TextOf(control), u"\u0F43");
    PressInto(control, VK_RETURN);  // the next control starts a syllable of its own
  }
}

TEST_F(HookInThisThread, OwnErasuresKeepTheSyllableAndAnEmptyOutputPostsNothingMore) {
  // ACIP: k, h (erases the KA and its halanta), a (erases the halanta of KHA,
  // which the syllable must still hold, and types nothing).
  SetKbdType(1);
  HWND rich = Control(L"RichEdit20W");
  PressInto(rich, 'K');
  PressInto(rich, 'H');
  EXPECT_THAT(PressInto(rich, 'A'),
              ElementsAre(kErasureDown, kErasureChar, kErasureUp, kNull, kNull));
  EXPECT_EQ(TextOf(rich), u"\u0F41");
}

// A program that posts keys faster than the loop retrieves them: the keys
// wait ahead of everything the hook posts, yet each key's output stays whole
// and in order, as when the keys come one at a time.
TEST_F(HookInThisThread, KeysPostedAllAtOnceTypeWhatTheyTypeOneAtATime) {
  const UINT keys[] = {'G', 'A', 'H', 'I', VK_SPACE, 'K', 'A', 'H', 'U', 'S', 'A', 'H'};
  for (const wchar_t* class_name : {L"Edit", L"RichEdit20W"}) {
    HWND one_at_a_time = Control(class_name);
    HWND all_at_once = Control(class_name);
    for (UINT vk : keys) PressInto(one_at_a_time, vk);
    ASSERT_EQ(InstallMsgHook(), 1);  // already installed: a fresh syllable
    for (UINT vk : keys) {
      PostMessageW(all_at_once, WM_KEYDOWN, vk, KeyData(vk, true));
      PostMessageW(all_at_once, WM_KEYUP, vk, KeyData(vk, false));
    }
    RunLoop();
    EXPECT_EQ(TextOf(all_at_once), TextOf(one_at_a_time));
    EXPECT_GT(TextOf(one_at_a_time).size(), 6u);
    ASSERT_EQ(InstallMsgHook(), 1);
  }
}

TEST_F(HookInThisThread, ShiftAndControlComeFromTheThreadsKeyState) {
  // SetKeyboardState changes what GetKeyState reads in this thread, not the
  // physical state that GetAsyncKeyState reads.
  HWND edit = Control(L"Edit");
  SetKeyDown(VK_SHIFT, true);
  PressInto(edit, 'K');
  SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(TextOf(edit), u"\u0F41");  // KHA, not KA
  SetKeyDown(VK_CONTROL, true);
  const std::vector<RetrievedMessage> control_g = PressInto(edit, 'G');
  SetKeyDown(VK_CONTROL, false);
  ASSERT_FALSE(control_g.empty());
  EXPECT_EQ(control_g.front(), (RetrievedMessage{WM_KEYDOWN, 'G', KeyData('G', true)}));
}

TEST_F(HookInThisThread, KeypadKeysPass) {
  HWND edit = Control(L"Edit");
  const LPARAM extended = LPARAM{1} << 24;
  struct Case {
    UINT vk;
    LPARAM extra;
  };
  // Keypad / (VK_DIVIDE, extended), keypad / posted without the extended bit,
  // and the / key's own code flagged extended.
  for (const Case& c : {Case{VK_DIVIDE, extended}, Case{VK_DIVIDE, 0}, Case{VK_OEM_2, extended}}) {
    const std::vector<RetrievedMessage> retrieved = PressInto(edit, c.vk, c.extra);
    ASSERT_FALSE(retrieved.empty());
    EXPECT_EQ(retrieved.front(),
              (RetrievedMessage{WM_KEYDOWN, c.vk, KeyData(c.vk, true) | c.extra}));
  }
  PressInto(edit, VK_OEM_2);  // the / key itself types a shad
  EXPECT_EQ(TextOf(edit).back(), u'\u0F0D');
}

// An application hook that runs before ours and points key messages at a
// window that no longer exists.
HWND stale_window = nullptr;
LRESULT CALLBACK StaleWindowHook(int code, WPARAM removal, LPARAM message) {
  auto* msg = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && msg->message == WM_KEYDOWN) msg->hwnd = stale_window;
  return CallNextHookEx(nullptr, code, removal, message);
}

TEST_F(HookInThisThread, KeyForAWindowThatIsGoneTypesNothingAnywhere) {
  HWND edit = Control(L"Edit");
  stale_window =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(stale_window);
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, StaleWindowHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const std::vector<RetrievedMessage> retrieved = PressInto(edit, 'G');
  UnhookWindowsHookEx(hook);
  // The Tibetan letter takes the key's place, addressed to the window that is
  // gone: the application gets neither it nor the Latin letter.
  ASSERT_FALSE(retrieved.empty());
  EXPECT_NE(retrieved.front().message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(TextOf(edit), u"");
}

}  // namespace
