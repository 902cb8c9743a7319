// The keystroke translator: decides, for each message the hook sees, whether
// it passes, switches the mode, or is replaced by Tibetan text, and answers
// with a KeyAction that the platform (the hook, or a model of an editor)
// carries out. It calls nothing back.
#pragma once

#include <cstdint>

#include "engine/context.h"

namespace varnex {

// SystemKeyDown: a key going down with Alt held (Alt+key, Alt+Tab, Alt+F4),
// or F10, which the platform delivers apart from the other keys.
enum class KeyEventKind : uint8_t {
  KeyDown,
  KeyUp,
  LeftButtonDown,
  LeftButtonDoubleClick,
  SystemKeyDown,
  Other
};

struct KeyEvent {
  KeyEventKind kind = KeyEventKind::Other;
  uint32_t virtual_key = 0;
  uint32_t scan_code = 0;
  bool shift_down = false;
  bool control_down = false;
  // An extended key or a key of the numeric keypad: keypad / shares its scan
  // code with the / key, but such keys always pass unchanged.
  bool extended = false;
  // Where the key goes when it is no text: in a menu it passes and the
  // syllable stays; on a button, check box or radio button it passes and the
  // syllable is reset.
  enum class Target : uint8_t { Text, Menu, Button };
  Target target = Target::Text;
  // The US key that types the character the user's keyboard layout gives
  // this key (its scan code and Shift), which the transliterations read; the
  // positional layouts read the physical key above. kSameKey when the two
  // are the same key (a US layout, or a caller that knows no layout),
  // kNoUsKey when no US key types that character.
  static constexpr uint32_t kSameKey = 0xFFFFFFFF;
  static constexpr uint32_t kNoUsKey = 0xFFFF;
  uint32_t letter_scan_code = kSameKey;
  bool letter_shift = false;
  // The window the key goes to, 0 when the caller does not know it. A
  // syllable lives in the window it was typed into: a key for another window
  // starts afresh and erases nothing there.
  uintptr_t window = 0;
};

struct TranslatorSettings {
  int32_t bypass = 1;          // 1 = keys pass unchanged, 0 = Tibetan input
  int32_t kbd_type = 0;        // KbdType (engine/keyboard_types.h); any other value types JOLA
  int32_t activation_key = 0;  // ActivationKey (engine/keyboard_types.h)
  int32_t tibetan_digits = 0;  // nonzero: JOLA's and ACIP's digit keys type U+0F20 to U+0F29
  // Another translation is being typed, here or in another process: the
  // caller takes the busy flag around each call and says when it could not.
  int32_t busy = 0;
};

enum class HookVerdict : uint8_t { PassOn, EndChain };

// The translator's answer to one event: what the platform does with the
// message. The platform carries it out in this order:
//  1. switches_mode: it switches Tibetan input as the activation key says
//     (from the key's light) and takes AfterModeSwitch's action instead;
//  2. begins_syllable: it may note where the caret of the key's window stands;
//  3. erase != 0: the erasures remove units of the syllable; a platform that
//     can ask the window whether it still shows the syllable as typed does,
//     and when it does not, takes ActionOffScreen's action instead (which
//     may begin a syllable again);
//  4. it applies message.
struct KeyAction {
  enum class Message : uint8_t {
    // The message reaches the application as it is.
    Pass,
    // erase units are erased and text typed in place of the message.
    Replace,
    // erase units are erased in the syllable's window before the message
    // takes effect; the message follows them as it is.
    FollowErasures,
    // The key-up becomes nothing: its key-down's text took the key's place.
    NullKeyUp,
  };
  // What ActionOffScreen does when the window no longer shows the syllable.
  enum class OffScreen : uint8_t { Pass, EndSyllable, TypeAfresh };

  HookVerdict verdict = HookVerdict::PassOn;
  Message message = Message::Pass;
  bool switches_mode = false;
  bool begins_syllable = false;
  OffScreen off_screen = OffScreen::Pass;
  // Every byte defined, so that an action is built as one word.
  uint8_t unused = 0;
  uint16_t erase = 0;
  // Replace: the text typed after the erasures is ActionText.
};
// Eight bytes: returned in a register on both platforms' calling conventions.
static_assert(sizeof(KeyAction) == 8);

// The text of the last action that replaces its message: zero-terminated, at
// most kMaxOutputUnits units, possibly empty, valid until the next call.
// Per process like the syllable; only actions that type write it, and they
// run under the busy flag.
extern uint16_t ActionText[kOutputBufferUnits];

// The current syllable as typed into the focused window since the last reset;
// per process, shared by its threads.
extern uint16_t SyllableContext[kContextCapacity];

// The action for one event, with the settings as the caller read them for it.
KeyAction TranslateKeyEvent(const KeyEvent& event, const TranslatorSettings& settings);

// After the activation key's switch (KeyAction::switches_mode): settings as
// they are now, tibetan_was_on as before the key.
KeyAction AfterModeSwitch(const KeyEvent& event, const TranslatorSettings& settings,
                          bool tibetan_was_on);

// The window no longer shows the syllable as typed (it refused or removed
// some of its units): what to do instead of planned, which erases. Nothing
// of the syllable is erased; a typed key begins a syllable of its own.
KeyAction ActionOffScreen(const KeyAction& planned);

// The virtual key of the lock key that an activation-key selector names
// (0 Scroll Lock, 1 Num Lock, 2 Caps Lock), or 0 for any other selector.
uint32_t ActivationVirtualKey(int32_t selector);
bool IsActivationKey(uint32_t virtual_key, int32_t selector);
// Empties the context; the keys typed so far can no longer be undone.
void ResetSyllableContext();

}  // namespace varnex
