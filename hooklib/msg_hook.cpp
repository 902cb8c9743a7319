// The get-message hook: the platform binding of the keystroke translator.
#include <windows.h>

#include <cstddef>
#include <iterator>

#include "engine/context.h"
#include "engine/keytable.h"
#include "engine/layout_letters.h"
#include "engine/syllable_screen.h"
#include "engine/translator.h"
#include "hooklib/library_internals.h"

namespace varnex {
namespace {

constexpr WPARAM kBackspaceCharacter = 8;
constexpr LPARAM kBackspaceKeyData = 0xE0001;  // repeat 1, scan code 14
constexpr LPARAM kTypedUnitKeyData = 1;        // repeat 1, no scan code

// Bits 25 to 28 of key data are reserved: no keyboard sets them. They mark
// the messages that this library posts, which come back through the hook:
//  - bit 25 the Backspace key-down and key-up of an erasure, bit 26 the
//    WM_CHAR 8 between them, so that the character that TranslateMessage
//    makes of the key-down (which carries the key-down's data) is told apart
//    from the press's own;
//  - bit 27 a message that reaches the application as it is, its mark taken
//    off: a unit of text;
//  - bit 28 the last message that a key posted: until it is retrieved, the
//    rest of that key's output is still queued.
constexpr LPARAM kOwnKeyMark = LPARAM{1} << 25;
constexpr LPARAM kOwnCharacterMark = LPARAM{1} << 26;
constexpr LPARAM kPassMark = LPARAM{1} << 27;
constexpr LPARAM kLastPostedMark = LPARAM{1} << 28;
constexpr LPARAM kErasureKeyDownData = kBackspaceKeyData | kOwnKeyMark;
constexpr LPARAM kErasureCharacterData = kBackspaceKeyData | kOwnCharacterMark;
constexpr LPARAM kErasureKeyUpData = kErasureKeyDownData | static_cast<LPARAM>(0xC0000000u);
constexpr LPARAM kExtendedKeyBit = LPARAM{1} << 24;

struct OutputMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// The application receives nothing in place of the message.
void TurnIntoNull(MSG* message) {
  message->message = WM_NULL;
  message->wParam = 0;
  message->lParam = 0;
}

// ---- The rest of a key's output, still queued -------------------------------

// The thread whose queue holds the posted rest of a key's output, and since
// when: (tick << 32) | thread id, 0 for none. One per process: the queue is
// per thread, and two threads of one process typing at once are rare (the
// second one's keys are then not held back).
uint64_t pending_output = 0;

// A rest never retrieved (its window went away, the application filters it
// out) holds keys back no longer than this.
constexpr uint32_t kStalePendingMilliseconds = 250;

void StartPendingOutput() {
  const uint64_t word = (uint64_t{GetTickCount()} << 32) | GetCurrentThreadId();
  __atomic_store_n(&pending_output, word, __ATOMIC_RELAXED);
}

void EndPendingOutput() {
  uint64_t seen = __atomic_load_n(&pending_output, __ATOMIC_RELAXED);
  if (static_cast<uint32_t>(seen) == GetCurrentThreadId()) {
    __atomic_compare_exchange_n(&pending_output, &seen, 0, false, __ATOMIC_RELAXED,
                                __ATOMIC_RELAXED);
  }
}

bool OutputPendingHere() {
  const uint64_t word = __atomic_load_n(&pending_output, __ATOMIC_RELAXED);
  return word != 0 && static_cast<uint32_t>(word) == GetCurrentThreadId() &&
         GetTickCount() - static_cast<uint32_t>(word >> 32) <= kStalePendingMilliseconds;
}

// ---- Modifiers held while erasures are read -------------------------------

// A Backspace press read with Control held is no erasure (an Edit control
// ignores it, RichEdit deletes a word), and one with Alt held is an undo.
// When a key's output erases while the user holds either (Control+Home ends
// a syllable, AltGr types a letter), the thread reads the output with both
// up, as a real Backspace press would be typed, and gets them back when the
// last message of that output is retrieved.
constexpr int kHeldModifiers[] = {VK_CONTROL, VK_LCONTROL, VK_RCONTROL,
                                  VK_MENU,    VK_LMENU,    VK_RMENU};

struct LiftedModifiers {
  DWORD thread = 0;  // 0: none lifted
  BYTE states[std::size(kHeldModifiers)] = {};
};
LiftedModifiers lifted_modifiers;

bool ModifiersHeldForQueue() {
  return ((GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) & 0x8000) != 0;
}

void LiftModifiers() {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return;
  for (size_t i = 0; i < std::size(kHeldModifiers); ++i) {
    lifted_modifiers.states[i] = keys[kHeldModifiers[i]];
    keys[kHeldModifiers[i]] &= 0x7F;
  }
  if (SetKeyboardState(keys)) lifted_modifiers.thread = GetCurrentThreadId();
}

void RestoreModifiers() {
  if (lifted_modifiers.thread == 0 || lifted_modifiers.thread != GetCurrentThreadId()) return;
  lifted_modifiers.thread = 0;
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return;
  for (size_t i = 0; i < std::size(kHeldModifiers); ++i) {
    keys[kHeldModifiers[i]] = lifted_modifiers.states[i];
  }
  SetKeyboardState(keys);
}

// ---- Delivering a key's output ----------------------------------------------

// Delivers the messages of one translated key in order, from the retrieved
// record on: the first takes the place of the key-down that the application
// is retrieving, the rest are posted behind it. Nothing is ever taken out of
// the queue, so the user's next keys and clicks keep their places.
class Delivery {
 public:
  Delivery(MSG* record, HWND target) : record_(record), target_(target) {}

  void Deliver(const OutputMessage& message) {
    if (!placed_) {
      record_->hwnd = target_;
      record_->message = message.message;
      record_->wParam = message.wparam;
      record_->lParam = message.lparam & ~kPassMark;
      placed_ = true;
      return;
    }
    if (holding_) PostMessageW(target_, held_.message, held_.wparam, held_.lparam);
    held_ = message;
    holding_ = true;
  }

  // The last message posted carries its mark; with nothing delivered at all
  // the key-down becomes WM_NULL. Output that erases while Control or Alt is
  // held is read with them up, until its last message.
  void Finish(bool erases) {
    if (!placed_) TurnIntoNull(record_);
    if (holding_ &&
        PostMessageW(target_, held_.message, held_.wparam, held_.lparam | kLastPostedMark)) {
      StartPendingOutput();
      if (erases && ModifiersHeldForQueue()) LiftModifiers();
    }
  }

 private:
  MSG* record_;
  HWND target_;
  bool placed_ = false;
  bool holding_ = false;
  OutputMessage held_{};
};

// One erasure is what a Backspace press delivers, in its order: the key-down,
// the character TranslateMessage makes of it, the key-up. Every control acts
// on one of them (an Edit control on the character, RichEdit, browsers and
// most toolkits on the key-down), so each erases exactly once, whatever its
// class.
constexpr OutputMessage kErasurePress[] = {
    {WM_KEYDOWN, VK_BACK, kErasureKeyDownData},
    {WM_CHAR, kBackspaceCharacter, kErasureCharacterData},
    {WM_KEYUP, VK_BACK, kErasureKeyUpData},
};

// Delivers count whole Backspace presses.
void DeliverErasures(Delivery& delivery, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    for (const OutputMessage& message : kErasurePress) delivery.Deliver(message);
  }
}

// Returns the number of units delivered.
uint32_t DeliverText(Delivery& delivery, const uint16_t* text) {
  const uint16_t* unit = text;
  for (; *unit != 0; ++unit) delivery.Deliver({WM_CHAR, *unit, kTypedUnitKeyData | kPassMark});
  return static_cast<uint32_t>(unit - text);
}

// ---- What comes back through the hook -------------------------------------

// What becomes of a message that this library posted itself.
enum class OwnMessage : uint8_t {
  None,      // not one of ours
  Erasure,   // a message of our Backspace press: passes to the control untouched
  PassAsIs,  // passes with its mark taken off
  Echo,      // the WM_CHAR 8 that TranslateMessage made of our key-down
};

OwnMessage OwnMessageOf(UINT message, WPARAM wparam, LPARAM data) {
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_BACK && data == kErasureKeyDownData) return OwnMessage::Erasure;
      break;
    case WM_SYSKEYDOWN:
      break;
    case WM_KEYUP:
      if (wparam == VK_BACK && data == kErasureKeyUpData) return OwnMessage::Erasure;
      break;
    case WM_CHAR:
      // TranslateMessage keeps the key data of the key-down it translates.
      if (data == kErasureKeyDownData) return OwnMessage::Echo;
      if (wparam == kBackspaceCharacter && data == kErasureCharacterData) {
        return OwnMessage::Erasure;
      }
      break;
    default:
      return OwnMessage::None;
  }
  return (data & kPassMark) != 0 ? OwnMessage::PassAsIs : OwnMessage::None;
}

// Our erasures are no keys of the user: Backspace must not empty the syllable
// that they are recomposing. The echo arrives at the back of the queue, after
// the text, where erasing would hit the wrong unit: it is dropped, and the
// last message of an output ends it. Returns whether the message is ours, and in *shown the key
// data the application is to see: the marks that only the hook reads come off once the later hooks
// have seen them (a second copy of this hook among them, left by an installer
// that died, must know them too).
bool HandleOwnMessage(MSG* message, LPARAM* shown) {
  const LPARAM data = message->lParam & ~kLastPostedMark;
  const OwnMessage own = OwnMessageOf(message->message, message->wParam, data);
  if (own == OwnMessage::None) return false;
  if (own == OwnMessage::Echo) TurnIntoNull(message);
  if (data != message->lParam) {
    EndPendingOutput();
    RestoreModifiers();
  }
  *shown = own == OwnMessage::PassAsIs ? data & ~kPassMark : message->lParam & ~kLastPostedMark;
  return true;
}

// A key message retrieved while the rest of the previous key's output is
// still queued was posted before it (input comes after every posted message):
// keys that a program posts. Handled now it would type in the middle of that
// output; posted again it comes after it, in its order among the others.
bool HoldBackBehindPendingOutput(MSG* message) {
  switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      break;
    default:
      return false;
  }
  if (!OutputPendingHere()) return false;
  PostMessageW(message->hwnd, message->message, message->wParam, message->lParam);
  TurnIntoNull(message);
  return true;
}

// ---- Where the key goes -----------------------------------------------------

// What the hook learns of the retrieving thread before a key is translated.
struct KeyPlace {
  HWND focus = nullptr;  // this thread's focus window, null when another thread has it
  KeyEvent::Target target = KeyEvent::Target::Text;
};

constexpr LRESULT kButtonDialogCodes =
    DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON;

// The focus window when this thread owns it, else null.
HWND FocusOfThisThread(const GUITHREADINFO& gui) {
  if (gui.hwndFocus == nullptr ||
      GetWindowThreadProcessId(gui.hwndFocus, nullptr) != GetCurrentThreadId()) {
    return nullptr;
  }
  return gui.hwndFocus;
}

// A thread in a menu loop takes keys as menu commands; a focused button,
// check box or radio button takes Space as a press and letters as its
// dialog's mnemonics. Windows that do not answer WM_GETDLGCODE (custom
// editors, browsers) answer 0 and take text. The question names no message:
// an Edit control asked about a message takes itself to be in a dialog and
// gives Enter to the dialog instead of breaking the line.
KeyPlace PlaceOfKey(MSG* record) {
  KeyPlace place;
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (!GetGUIThreadInfo(GetCurrentThreadId(), &gui)) return place;
  if ((gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0) {
    place.target = KeyEvent::Target::Menu;
  }
  place.focus = FocusOfThisThread(gui);
  if (place.target == KeyEvent::Target::Text && place.focus != nullptr &&
      (SendMessageW(place.focus, WM_GETDLGCODE, record->wParam, 0) & kButtonDialogCodes) != 0) {
    place.target = KeyEvent::Target::Button;
  }
  return place;
}

// The focus window when this thread owns it. Otherwise (no focus, or the
// focus of an attached thread, whose queue this thread cannot take from) the
// window of the retrieved message, or this thread itself when it has none.
HWND TypingTarget(const KeyPlace& place, HWND message_window) {
  return place.focus != nullptr ? place.focus : message_window;
}

// ---- The letters of the keyboard layout -----------------------------------

// The layout letters of the calling thread's keyboard layout. Per process,
// built again when the layout changes.
LayoutLetters layout_letters;
HKL letters_layout = nullptr;

void ReadLayoutLetters(HKL layout) {
  BuildLayoutLetters(layout_letters,
                     [layout](uint16_t c) -> int32_t { return VkKeyScanExW(c, layout); });
  __atomic_store_n(&letters_layout, layout, __ATOMIC_RELEASE);
}

void SetLetterKey(KeyEvent* event, bool alt_graph) {
  const HKL layout = GetKeyboardLayout(0);
  if (__atomic_load_n(&letters_layout, __ATOMIC_ACQUIRE) != layout) ReadLayoutLetters(layout);
  SetLetterOf(layout_letters, event, alt_graph);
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

// ---- The syllable's window ---------------------------------------------------

// The window the current syllable was typed into and what it should show of
// it. Per process, like the syllable.
HWND syllable_window = nullptr;
SyllableScreen syllable_screen;
// The window had a selection when last asked: the program selected text
// that the typist did not (an inline suggestion), which the next Backspace
// press deletes instead of a unit of the syllable.
bool program_selection = false;

struct Selection {
  DWORD start = SyllableScreen::kUnknown;
  DWORD end = SyllableScreen::kUnknown;

  // Where typed text goes: the selection's first position (the two may come
  // in either order).
  DWORD Caret() const { return start < end ? start : end; }
};

// EM_GETSEL where the window answers it (Edit, RichEdit, Scintilla and the
// many controls built on them); a window that does not leaves both unknown.
// The question needs no table of classes: no other window gives the message
// a meaning.
Selection SelectionOf(HWND window) {
  Selection selection;
  if (window != nullptr) {
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start),
                 reinterpret_cast<LPARAM>(&selection.end));
  }
  return selection;
}

// The syllable's window, when it is still one of this thread's: the only
// windows whose queue this thread feeds.
HWND SyllableWindowOfThisThread() {
  if (syllable_window == nullptr ||
      GetWindowThreadProcessId(syllable_window, nullptr) != GetCurrentThreadId()) {
    return nullptr;
  }
  return syllable_window;
}

// The erasures of count units, after one press for a selection the program
// made, if any.
void DeliverSyllableErasures(Delivery& delivery, uint32_t count) {
  if (count == 0) return;
  if (program_selection) DeliverErasures(delivery, 1);
  program_selection = false;
  DeliverErasures(delivery, count);
}

// ---- Carrying out the translator's action -------------------------------------

// The shared settings, read once for each message the translator sees.
TranslatorSettings ReadSettings() {
  return {SharedState.bypass, SharedState.kbd_type, SharedState.activation_key,
          SharedState.tibetan_digits};
}

// A syllable begins in window: where its caret stands, so that later
// erasures can be checked against it. Text the typist selected is replaced by
// the syllable's first key.
void NoteSyllableBegins(HWND window) {
  syllable_window = window;
  program_selection = false;
  syllable_screen.Begin(SelectionOf(window).Caret());
}

// Asked before units of the syllable are erased: whether its window may
// still show the syllable as typed. A selection there, which the typist did
// not make (a key or click of theirs that selects ends the syllable), is an
// inline suggestion: the erasure deletes it first.
bool ScreenHoldsSyllable() {
  const Selection selection = SelectionOf(SyllableWindowOfThisThread());
  program_selection = selection.start != selection.end;
  return syllable_screen.Holds(selection.Caret());
}

// count erasures and then text in place of the retrieved message.
void TypeInPlaceOf(MSG* message, const KeyPlace& place, uint32_t count, const uint16_t* text) {
  Delivery delivery(message, TypingTarget(place, message->hwnd));
  DeliverSyllableErasures(delivery, count);
  const uint32_t typed = DeliverText(delivery, text);
  delivery.Finish(count != 0);
  syllable_screen.Typed(count, typed);
}

// The erasures take the key-down's place, and the key itself follows them,
// posted again marked so that it passes the hook untouched (its mark comes
// off before the application sees it) and its own character, Enter's 13 or
// Tab's 9, still comes from it.
void EraseBeforeKey(MSG* message, const KeyPlace& place, uint32_t count) {
  const MSG original = *message;
  Delivery delivery(message, TypingTarget(place, original.hwnd));
  DeliverSyllableErasures(delivery, count);
  delivery.Deliver({original.message, original.wParam, original.lParam | kPassMark});
  delivery.Finish(true);
}

// The erasures take the click's place, in the syllable's window when it is
// still one of this thread's (the clicked window need not be where the
// syllable was typed), and the click is posted again as it was (its data are
// coordinates, which take no mark); it then finds the syllable empty.
void EraseBeforeClick(MSG* message, uint32_t count) {
  const MSG original = *message;
  const HWND window = SyllableWindowOfThisThread();
  if (window == nullptr) return;
  Delivery delivery(message, window);
  DeliverSyllableErasures(delivery, count);
  delivery.Finish(true);
  PostMessageW(original.hwnd, original.message, original.wParam, original.lParam);
}

bool IsKeyDownMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// What the action does to the message itself.
void ApplyToMessage(const KeyAction& action, MSG* message, const KeyPlace& place) {
  switch (action.message) {
    case KeyAction::Message::Replace:
      TypeInPlaceOf(message, place, action.erase, ActionText);
      break;
    case KeyAction::Message::FollowErasures:
      if (IsKeyDownMessage(message->message)) {
        EraseBeforeKey(message, place, action.erase);
      } else {
        EraseBeforeClick(message, action.erase);
      }
      break;
    case KeyAction::Message::NullKeyUp:
      TurnIntoNull(message);
      break;
    case KeyAction::Message::Pass:
      break;
  }
}

// Carries the translator's action out, in the order KeyAction gives.
HookVerdict CarryOut(KeyAction action, const KeyEvent& event, const TranslatorSettings& read,
                     MSG* message, const KeyPlace& place) {
  if (action.switches_mode) {
    UpdateBypassState();
    TranslatorSettings now = ReadSettings();
    now.busy = read.busy;
    action = AfterModeSwitch(event, now, read.bypass == 0);
  }
  const HWND window = reinterpret_cast<HWND>(event.window);
  if (action.begins_syllable) NoteSyllableBegins(window);
  if (action.erase != 0 && !ScreenHoldsSyllable()) {
    action = ActionOffScreen(action);
    if (action.begins_syllable) NoteSyllableBegins(window);
  }
  ApplyToMessage(action, message, place);
  return action.verdict;
}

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
    case WM_SYSKEYDOWN:
      return KeyEventKind::SystemKeyDown;
    default:
      return KeyEventKind::Other;
  }
}

// The messages that the hook acts on: keys and left clicks, which the
// translator sees, and characters, among which the hook's own are recognised
// (HandleOwnMessage).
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

bool IsKey(KeyEventKind kind) {
  return kind == KeyEventKind::KeyDown || kind == KeyEventKind::KeyUp ||
         kind == KeyEventKind::SystemKeyDown;
}

// The events whose action may type or erase: key-downs and left clicks (a
// key-up at most becomes nothing).
bool MayTypeOrErase(KeyEventKind kind) {
  return kind != KeyEventKind::KeyUp && kind != KeyEventKind::Other;
}

// Key states, the key mapping and where the key goes are platform calls; only
// key messages use them, and where the key goes and the layout's letter only
// matter while Tibetan input is on.
KeyEvent KeyEventOf(const MSG& message, const KeyPlace& place, bool tibetan_on) {
  KeyEvent event;
  event.kind = KindOf(message.message);
  event.virtual_key = static_cast<uint32_t>(message.wParam);
  if (IsKey(event.kind)) {
    event.shift_down = IsDownForQueue(VK_SHIFT);
    event.control_down = IsDownForQueue(VK_CONTROL);
    event.scan_code = MapVirtualKeyW(event.virtual_key, MAPVK_VK_TO_VSC);
    event.extended = IsExtendedOrKeypad(message);
    event.target = place.target;
    event.window = reinterpret_cast<uintptr_t>(TypingTarget(place, message.hwnd));
    if (tibetan_on) {
      SetLetterKey(&event, event.control_down && event.kind != KeyEventKind::SystemKeyDown &&
                               IsDownForQueue(VK_MENU) && !event.shift_down);
    }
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
    case WM_SYSKEYDOWN:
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
  LPARAM shown = 0;
  if (HandleOwnMessage(record, &shown)) {
    const LRESULT result = CallNextHookEx(SharedState.hook, code, removal, message);
    record->lParam = shown;
    return result;
  }
  RestoreModifiers();
  if (HoldBackBehindPendingOutput(record)) return 0;
  TranslatorSettings settings = ReadSettings();
  // Where the key goes matters while Tibetan input is on, and while a
  // syllable typed before it was switched off (elsewhere) may still end;
  // only then can an action type or erase, under the busy flag.
  const KeyEventKind kind = KindOf(record->message);
  const bool engaged = settings.bypass == 0 || SyllableContext[0] != 0;
  KeyPlace place;
  if (engaged && IsKey(kind)) place = PlaceOfKey(record);
  const KeyEvent event = KeyEventOf(*record, place, settings.bypass == 0);
  const bool guarded = engaged && MayTypeOrErase(kind);
  const bool took_busy = guarded && TakeBusyFlag();
  settings.busy = guarded && !took_busy ? 1 : 0;
  const HookVerdict verdict =
      CarryOut(TranslateKeyEvent(event, settings), event, settings, record, place);
  if (took_busy) ClearBusyFlag();
  if (verdict == HookVerdict::PassOn) {
    return CallNextHookEx(SharedState.hook, code, removal, message);
  }
  return 0;
}

}  // namespace varnex
