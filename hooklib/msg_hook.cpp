// The get-message hook: the platform binding of the keystroke translator.
#include <windows.h>

#include <cstddef>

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

// Bit 25 of key data is reserved: no keyboard sets it, so it marks the
// Backspace key messages that this library posts as erasures.
constexpr LPARAM kOwnKeyMark = LPARAM{1} << 25;
constexpr LPARAM kErasureKeyDownData = kBackspaceKeyData | kOwnKeyMark;
constexpr LPARAM kErasureKeyUpData = kErasureKeyDownData | static_cast<LPARAM>(0xC0000000u);
constexpr LPARAM kExtendedKeyBit = LPARAM{1} << 24;

// ---- Erasures ---------------------------------------------------------------

// How a control is told to erase the unit before the caret.
enum class Erasure : uint8_t {
  BackspaceCharacter,  // WM_CHAR 8, which the plain Edit control and most windows honour
  BackspaceKey,        // a Backspace key-down and key-up: the control drops WM_CHAR 8
};

struct ErasureRule {
  const wchar_t* class_name;
  bool prefix;  // the rule names the start of the class name
  Erasure erasure;
};

// Window classes that erase only on the Backspace key-down and drop control
// characters below U+0020 that arrive as WM_CHAR. Every other class gets
// WM_CHAR 8.
constexpr ErasureRule kErasureRules[] = {
    // RichEdit20A/W, RICHEDIT50W, RICHEDIT60W, RichEditD2DPT (Windows 11 Notepad).
    {L"RichEdit", true, Erasure::BackspaceKey},
    // Chromium: Chrome, Edge, Electron applications.
    {L"Chrome_WidgetWin_", true, Erasure::BackspaceKey},
    {L"Chrome_RenderWidgetHostHWND", false, Erasure::BackspaceKey},
    // Firefox and Thunderbird.
    {L"MozillaWindowClass", false, Erasure::BackspaceKey},
};

wchar_t AsciiLower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether name matches the rule, ignoring ASCII case as window classes do.
bool ClassMatches(const wchar_t* name, const ErasureRule& rule) {
  const wchar_t* wanted = rule.class_name;
  for (; *wanted != 0; ++wanted, ++name) {
    if (AsciiLower(*name) != AsciiLower(*wanted)) return false;
  }
  return rule.prefix || *name == 0;
}

Erasure ErasureFor(HWND window) {
  wchar_t name[64];
  if (window == nullptr || GetClassNameW(window, name, 64) == 0) {
    return Erasure::BackspaceCharacter;
  }
  for (const ErasureRule& rule : kErasureRules) {
    if (ClassMatches(name, rule)) return rule.erasure;
  }
  return Erasure::BackspaceCharacter;
}

void PostErasures(HWND target, uint32_t count) {
  const Erasure erasure = ErasureFor(target);
  for (uint32_t i = 0; i < count; ++i) {
    if (erasure == Erasure::BackspaceCharacter) {
      PostMessageW(target, WM_CHAR, kBackspaceCharacter, kBackspaceKeyData);
    } else {
      PostMessageW(target, WM_KEYDOWN, VK_BACK, kErasureKeyDownData);
      PostMessageW(target, WM_KEYUP, VK_BACK, kErasureKeyUpData);
    }
  }
}

// What becomes of a message that this library posted itself.
enum class OwnMessage : uint8_t {
  None,     // not one of ours
  Erasure,  // our Backspace key-down or key-up, or a key-down posted again
            // after erasures (EraseBefore): passes to the control untouched
  Echo,     // the WM_CHAR 8 that TranslateMessage made of our key-down
};

OwnMessage OwnMessageOf(const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
      return (message.lParam & kOwnKeyMark) != 0 ? OwnMessage::Erasure : OwnMessage::None;
    case WM_KEYUP:
      return message.wParam == VK_BACK && message.lParam == kErasureKeyUpData ? OwnMessage::Erasure
                                                                              : OwnMessage::None;
    case WM_CHAR:
      // TranslateMessage keeps the key data of the key-down it translates.
      return message.lParam == kErasureKeyDownData ? OwnMessage::Echo : OwnMessage::None;
    default:
      return OwnMessage::None;
  }
}

// The application receives nothing in place of the message.
void TurnIntoNull(MSG* message) {
  message->message = WM_NULL;
  message->wParam = 0;
  message->lParam = 0;
}

// Our erasures are no keys of the user: Backspace must not empty the syllable
// that they are recomposing. The echo arrives at the back of the queue, after
// the text, where erasing would hit the wrong unit: it is dropped.
bool PassOwnMessage(MSG* message) {
  switch (OwnMessageOf(*message)) {
    case OwnMessage::None:
      return false;
    case OwnMessage::Erasure:
      return true;
    case OwnMessage::Echo:
      TurnIntoNull(message);
      return true;
  }
  return false;
}

// ---- Where the text goes --------------------------------------------------

// The focus window when this thread owns it. Otherwise (no focus, or the
// focus of an attached thread, whose queue this thread cannot take from) the
// window of the retrieved message, or this thread itself when it has none.
HWND TypingTarget(HWND message_window) {
  const HWND focus = GetFocus();
  if (focus != nullptr && GetWindowThreadProcessId(focus, nullptr) == GetCurrentThreadId()) {
    return focus;
  }
  return message_window;
}

void PostUnits(HWND target, const uint16_t* text) {
  if (text[0] == 0) {
    PostMessageW(target, WM_CHAR, 0, 0);
    return;
  }
  for (const uint16_t* unit = text; *unit != 0; ++unit) {
    PostMessageW(target, WM_CHAR, *unit, kTypedUnitKeyData);
  }
}

// ---- The busy flag ------------------------------------------------------------

// The flag and the time it was set, side by side in the shared record, are
// tested and set as one 64-bit word, so that of two threads (or processes)
// that find it clear, or stale, at the same moment only one takes it.
using BusyWord = uint64_t __attribute__((may_alias));
static_assert(offsetof(SharedHookState, busy_since) == offsetof(SharedHookState, busy) + 4);
static_assert(offsetof(SharedHookState, busy) % 64 <= 56, "the word stays in one cache line");

BusyWord* SharedBusyWord() {
  return reinterpret_cast<BusyWord*>(&SharedState.busy);
}

uint32_t FlagOf(uint64_t word) {
  return static_cast<uint32_t>(word);
}
uint32_t SinceOf(uint64_t word) {
  return static_cast<uint32_t>(word >> 32);
}

// A flag set longer ago than kStaleBusyMilliseconds was left behind by a
// translation that never finished (its process died): it no longer counts.
bool HeldAndFresh(uint64_t word, uint32_t now) {
  return FlagOf(word) != 0 && now - SinceOf(word) <= kStaleBusyMilliseconds;
}

bool TakeBusyFlag() {
  const uint32_t now = GetTickCount();
  uint64_t seen = __atomic_load_n(SharedBusyWord(), __ATOMIC_SEQ_CST);
  if (HeldAndFresh(seen, now)) return false;
  const uint64_t taken = (uint64_t{now} << 32) | 1;
  return __atomic_compare_exchange_n(SharedBusyWord(), &seen, taken, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST);
}

void ClearBusyFlag() {
  __atomic_and_fetch(SharedBusyWord(), ~uint64_t{0xFFFFFFFF}, __ATOMIC_SEQ_CST);
}

// ---- The host -------------------------------------------------------------------

// The translator's host for one call of the hook, bound to the message record
// that the application is retrieving.
class HookCall final : public TranslatorHost {
 public:
  explicit HookCall(MSG* message) : message_(message), window_(message->hwnd) {}

  TranslatorSettings ReadSettings() override {
    return {SharedState.bypass, SharedState.kbd_type, SharedState.activation_key};
  }

  bool IsBusy() override {
    return HeldAndFresh(__atomic_load_n(SharedBusyWord(), __ATOMIC_SEQ_CST), GetTickCount());
  }

  bool TrySetBusy() override { return TakeBusyFlag(); }

  void SetBusy(bool busy) override {
    if (busy) {
      TakeBusyFlag();
    } else {
      ClearBusyFlag();
    }
  }

  void ToggleActivation() override { UpdateBypassState(); }

  void SendText(uint32_t count, const uint16_t* text) override {
    const HWND target = TypingTarget(window_);
    PostErasures(target, count);
    PostUnits(target, text);
    // Posted messages come before input, so this takes the first one posted
    // above and puts it in place of the key-down being retrieved. Should it
    // find nothing, the key-down must not reach the application as well.
    if (!PeekMessageW(message_, target, kFirstKeyMessage, kLastKeyMessage, PM_REMOVE)) {
      TurnIntoNull(message_);
    }
  }

  // The erasures are posted, then the message itself again (a key-down
  // marked, so that the hook passes it: its own character, Enter's 13 or
  // Tab's 9, still comes from it; a click as it was, which then finds the
  // syllable empty), and the first erasure takes its place. For a click the
  // erasures go only to a focus window of this thread: the clicked window
  // is not where the syllable was typed.
  void EraseBefore(uint32_t count) override {
    const bool key = message_->message == WM_KEYDOWN;
    const HWND focus = GetFocus();
    const bool own_focus =
        focus != nullptr && GetWindowThreadProcessId(focus, nullptr) == GetCurrentThreadId();
    if (!key && !own_focus) return;
    const HWND target = key ? TypingTarget(window_) : focus;
    PostErasures(target, count);
    PostMessageW(message_->hwnd, message_->message, message_->wParam,
                 key ? message_->lParam | kOwnKeyMark : message_->lParam);
    if (!PeekMessageW(message_, target, kFirstKeyMessage, kLastKeyMessage, PM_REMOVE)) {
      TurnIntoNull(message_);
    }
  }

  void ReplaceKeyUp() override {
    PeekMessageW(message_, window_, kFirstKeyMessage, kLastKeyMessage, PM_REMOVE);
  }

 private:
  MSG* message_;
  HWND window_;
};

// ---- The key event ----------------------------------------------------------

// Forced inline: the early return of MsgHookProc tests it for every message.
[[gnu::always_inline]] inline KeyEventKind KindOf(UINT message) {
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

// The messages that the hook acts on: keys and left clicks, which the
// translator sees, and characters, among which the echo of the hook's own
// erasures is dropped (PassOwnMessage).
[[gnu::always_inline]] inline bool IsActedOn(UINT message) {
  return KindOf(message) != KeyEventKind::Other || message == WM_CHAR;
}

// The key state that goes with the messages this thread has retrieved so
// far, as TranslateMessage uses it: a key that waited in the queue is read
// with the modifiers held when it was typed, not those of this moment.
bool IsDownForQueue(int virtual_key) {
  return (GetKeyState(virtual_key) & 0x8000) != 0;
}

// Extended keys (the keypad's / and Enter, the cursor block) and the keys of
// the numeric keypad, VK_NUMPAD0 to VK_DIVIDE, whatever their key data says.
bool IsExtendedOrKeypad(const MSG& message) {
  return (message.lParam & kExtendedKeyBit) != 0 ||
         (message.wParam >= VK_NUMPAD0 && message.wParam <= VK_DIVIDE);
}

KeyEvent KeyEventOf(const MSG& message) {
  KeyEvent event;
  event.kind = KindOf(message.message);
  event.virtual_key = static_cast<uint32_t>(message.wParam);
  // Key states and the key mapping are platform calls; only key messages use them.
  if (event.kind == KeyEventKind::KeyDown || event.kind == KeyEventKind::KeyUp) {
    event.shift_down = IsDownForQueue(VK_SHIFT);
    event.control_down = IsDownForQueue(VK_CONTROL);
    event.scan_code = MapVirtualKeyW(event.virtual_key, MAPVK_VK_TO_VSC);
    event.extended = IsExtendedOrKeypad(message);
  }
  return event;
}

// On 64-bit Windows the platform runs a hook of the other bitness in the
// installing thread (the manager's, or its 32-bit helper's) for another
// process's message. Keys, lights, focus and syllable there are not this
// thread's, so such a message must pass as it is. Only the messages that the
// translator acts on are looked at; a message without a window, or for a
// window that no longer exists, is this thread's own.
bool IsAnotherProcessMessage(const MSG& record) {
  switch (record.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      break;
    default:
      return false;
  }
  if (record.hwnd == nullptr) return false;
  DWORD process = 0;
  if (GetWindowThreadProcessId(record.hwnd, &process) == 0) return false;
  return process != GetCurrentProcessId();
}

}  // namespace

LRESULT CALLBACK MsgHookProc(int code, WPARAM removal, LPARAM message) {
  // Most messages are none that the hook acts on: they pass on before
  // anything else is read.
  if (code == HC_ACTION && !IsActedOn(reinterpret_cast<const MSG*>(message)->message)) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  // Only a message being removed is acted on: an application that peeks at a
  // key before removing it would otherwise have it typed twice.
  if (code != HC_ACTION || (removal & PM_REMOVE) == 0) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  MSG* record = reinterpret_cast<MSG*>(message);
  if (IsAnotherProcessMessage(*record)) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  if (PassOwnMessage(record)) return CallNextHookEx(SharedState.hook, code, removal, message);
  HookCall host(record);
  if (TranslateKeyEvent(KeyEventOf(*record), host) == HookVerdict::PassOn) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  return 0;
}

}  // namespace varnex
