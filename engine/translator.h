// The keystroke translator: decides, for each message the hook sees, whether
// it passes, switches the mode, or is replaced by Tibetan text. The platform
// binding supplies a TranslatorHost that carries the decisions out.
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
  int32_t activation_key = 0;  // 0 Scroll Lock, 1 Num Lock, 2 Caps Lock
  int32_t tibetan_digits = 0;  // nonzero: JOLA's and ACIP's digit keys type U+0F20 to U+0F29
};

enum class HookVerdict : uint8_t { PassOn, EndChain };

class TranslatorHost {
 public:
  virtual TranslatorSettings ReadSettings() = 0;
  // The bypass setting of ReadSettings, read without a call: every key going
  // down or up asks it first, and English typing then needs nothing more of
  // the host.
  bool TibetanInputOn() const { return *bypass_ == 0; }
  virtual bool IsBusy() = 0;
  virtual void SetBusy(bool busy) = 0;
  // Sets the busy flag unless it is set; false when it was. Hosts whose flag
  // is seen by other threads make the test and the set one indivisible step.
  virtual bool TrySetBusy() {
    if (IsBusy()) return false;
    SetBusy(true);
    return true;
  }
  virtual void ToggleActivation() = 0;
  // A syllable begins in window (the key about to be typed is its first):
  // a host that can ask the window notes where its caret stands.
  virtual void SyllableBegins(uintptr_t window) { (void)window; }
  // Asked before units of the syllable are erased: whether its window may
  // still show the syllable as it was typed (a window that refused or
  // removed some of its units does not). A host that cannot tell trusts the
  // window.
  virtual bool ScreenHoldsSyllable() { return true; }
  // Types count backspaces and then text (zero-terminated, at most 8 units,
  // possibly empty) into the focused window, in place of the key message.
  virtual void SendText(uint32_t count, const uint16_t* text) = 0;
  // Erases count units (count > 0) in the syllable's window before the
  // retrieved message, a key-down or a left click, takes effect: the message
  // itself then reaches the application unchanged, after the erasures, with
  // its own character.
  virtual void EraseBefore(uint32_t count) = 0;
  virtual void ReplaceKeyUp() = 0;

 protected:
  // bypass: where the host keeps the value that ReadSettings returns as
  // bypass, for as long as the host lives.
  explicit TranslatorHost(const int32_t* bypass) : bypass_(bypass) {}
  // A copy would read the original's setting.
  TranslatorHost(const TranslatorHost&) = delete;
  TranslatorHost& operator=(const TranslatorHost&) = delete;
  ~TranslatorHost() = default;

 private:
  const int32_t* bypass_;
};

// The current syllable as typed into the focused window since the last reset;
// per process, shared by its threads.
extern uint16_t SyllableContext[kContextCapacity];

HookVerdict TranslateKeyEvent(const KeyEvent& event, TranslatorHost& host);

// The virtual key of the lock key that an activation-key selector names
// (0 Scroll Lock, 1 Num Lock, 2 Caps Lock), or 0 for any other selector.
uint32_t ActivationVirtualKey(int32_t selector);
bool IsActivationKey(uint32_t virtual_key, int32_t selector);
// Empties the context; the keys typed so far can no longer be undone.
void ResetSyllableContext();

}  // namespace varnex
