// The get-message hook: the platform binding of the keystroke translator.
#include <windows.h>

#include "engine/context.h"
#include "engine/translator.h"
#include "hooklib/library_internals.h"

namespace varnex {
namespace {

constexpr WPARAM kBackspaceCharacter = 8;
constexpr LPARAM kBackspaceKeyData = 0xE0001;  // repeat 1, scan code 14
constexpr LPARAM kTypedUnitKeyData = 1;        // repeat 1, no scan code
constexpr UINT kFirstKeyMessage = WM_KEYDOWN;  // 0x100
constexpr UINT kLastKeyMessage = 0x108;

// A busy flag set longer ago than kStaleBusyMilliseconds was left behind by a
// translation that never finished (its process died): it no longer counts,
// and the next translation sets and clears it afresh.
bool BusyFlagExpired() {
  return GetTickCount() - SharedState.busy_since > kStaleBusyMilliseconds;
}

// The translator's host for one call of the hook, bound to the message record
// that the application is retrieving.
class HookCall final : public TranslatorHost {
 public:
  explicit HookCall(MSG* message) : message_(message), window_(message->hwnd) {}

  TranslatorSettings ReadSettings() override {
    return {SharedState.bypass, SharedState.kbd_type, SharedState.activation_key};
  }

  bool IsBusy() override { return SharedState.busy != 0 && !BusyFlagExpired(); }

  void SetBusy(bool busy) override {
    if (busy) SharedState.busy_since = GetTickCount();
    SharedState.busy = busy ? 1 : 0;
  }

  void ToggleActivation() override { UpdateBypassState(); }

  void SendText(uint32_t count, const uint16_t* text) override {
    HWND target = GetFocus();
    for (uint32_t i = 0; i < count; ++i) {
      PostMessageW(target, WM_CHAR, kBackspaceCharacter, kBackspaceKeyData);
    }
    if (text[0] == 0) {
      PostMessageW(target, WM_CHAR, 0, 0);
    } else {
      for (const uint16_t* unit = text; *unit != 0; ++unit) {
        PostMessageW(target, WM_CHAR, *unit, kTypedUnitKeyData);
      }
    }
    // Posted messages come before input, so this takes the first one posted
    // above and puts it in place of the key-down being retrieved.
    PeekMessageW(message_, target, kFirstKeyMessage, kLastKeyMessage, PM_REMOVE);
  }

  void ReplaceKeyUp() override {
    PeekMessageW(message_, window_, kFirstKeyMessage, kLastKeyMessage, PM_REMOVE);
  }

 private:
  MSG* message_;
  HWND window_;
};

KeyEventKind KindOf(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
      return KeyEventKind::KeyDown;
    case WM_KEYUP:
      return KeyEventKind::KeyUp;
    case WM_LBUTTONDOWN:
      return KeyEventKind::LeftButtonDown;
    case WM_LBUTTONDBLCLK:
      return KeyEventKind::LeftButtonDoubleClick;
    default:
      return KeyEventKind::Other;
  }
}

bool IsDown(int virtual_key) {
  return (GetAsyncKeyState(virtual_key) & 0x8000) != 0;
}

}  // namespace

LRESULT CALLBACK MsgHookProc(int code, WPARAM removal, LPARAM message) {
  // Only a message being removed is acted on: an application that peeks at a
  // key before removing it would otherwise have it typed twice.
  if (code != HC_ACTION || (removal & PM_REMOVE) == 0) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  MSG* record = reinterpret_cast<MSG*>(message);
  KeyEvent event;
  event.kind = KindOf(record->message);
  event.virtual_key = static_cast<uint32_t>(record->wParam);
  // Key states and the key mapping are platform calls; only key messages use them.
  if (event.kind == KeyEventKind::KeyDown || event.kind == KeyEventKind::KeyUp) {
    event.shift_down = IsDown(VK_SHIFT);
    event.control_down = IsDown(VK_CONTROL);
    event.scan_code = MapVirtualKeyW(event.virtual_key, MAPVK_VK_TO_VSC);
  }
  HookCall host(record);
  if (TranslateKeyEvent(event, host) == HookVerdict::PassOn) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  return 0;
}

}  // namespace varnex
