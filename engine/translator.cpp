#include "engine/translator.h"

#include <iterator>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/keytable.h"
#include "engine/tcrc.h"

namespace varnex {

uint16_t SyllableContext[kContextCapacity];

namespace {

// Left, right and middle button, Cancel, Backspace, Tab, Enter, Space, Page Up,
// Page Down, End, Home, the four arrows and Delete.
constexpr uint32_t ContextResetKeys[] = {1,  2,  3,  4,  8,  9,  13, 32, 33,
                                         34, 35, 36, 37, 38, 39, 40, 46};

constexpr uint32_t kVkScrollLock = 145;
constexpr uint32_t kVkNumLock = 144;
constexpr uint32_t kVkCapsLock = 20;
// The lock key of each activation-key selector, in selector order.
constexpr uint32_t kActivationKeys[] = {kVkScrollLock, kVkNumLock, kVkCapsLock};

// Every reset key is below 64, so one mask test answers for any key: this runs
// for every non-translated key-down in every application.
constexpr uint64_t ContextResetMask() {
  uint64_t mask = 0;
  for (uint32_t key : ContextResetKeys) mask |= uint64_t{1} << key;
  return mask;
}

// Forced inline, here and below: at -Os, with which the library is built, these
// few comparisons would otherwise cost a call on every key.
[[gnu::always_inline]] inline bool IsContextResetKey(uint32_t virtual_key) {
  static_assert(ContextResetMask() != 0);
  return virtual_key < 64 && ((ContextResetMask() >> virtual_key) & 1) != 0;
}

// Each keyboard type, by KbdType: its composer with ASCII digits and with the
// Tibetan digits setting on (EWTS and TCRC type Tibetan digits either way),
// and whether it stands for the Latin letters on the keys (the
// transliterations) rather than for their positions. A type without a row
// types JOLA.
struct KeyboardType {
  Composer* compose;
  Composer* compose_tibetan_digits;
  bool follows_letters;
};

constexpr KeyboardType kKeyboardTypes[] = {
    {ConvertToJola, ConvertToJolaTibetanDigits, false},  // 0 JOLA
    {ConvertToAcip, ConvertToAcipTibetanDigits, true},   // 1 ACIP
    {ConvertToEwts, ConvertToEwts, true},                // 2 EWTS
    {ConvertToTcrc, ConvertToTcrc, false},               // 3 TCRC
};

[[gnu::always_inline]] inline const KeyboardType& KeyboardTypeOf(
    const TranslatorSettings& settings) {
  const auto type = static_cast<uint32_t>(settings.kbd_type);
  return kKeyboardTypes[type < std::size(kKeyboardTypes) ? type : 0];
}

[[gnu::always_inline]] inline Composer* ComposerOf(const TranslatorSettings& settings) {
  const KeyboardType& type = KeyboardTypeOf(settings);
  return settings.tibetan_digits != 0 ? type.compose_tibetan_digits : type.compose;
}

struct ComposerKey {
  uint32_t scan_code;
  bool shift;
};

[[gnu::always_inline]] inline ComposerKey ComposerKeyOf(const KeyEvent& event,
                                                        const TranslatorSettings& settings) {
  if (event.letter_scan_code == KeyEvent::kSameKey || !KeyboardTypeOf(settings).follows_letters) {
    return {event.scan_code, event.shift_down};
  }
  return {event.letter_scan_code, event.letter_shift};
}

[[gnu::always_inline]] inline bool IsTranslatable(const KeyEvent& event,
                                                  const TranslatorSettings& settings) {
  if (settings.bypass != 0 || event.control_down || event.extended) return false;
  if (event.target != KeyEvent::Target::Text) return false;
  const ComposerKey key = ComposerKeyOf(event, settings);
  return KeyToAscii(key.shift ? 1 : 0, key.scan_code) != 0;
}

[[gnu::always_inline]] inline uint32_t LockKeyOf(int32_t selector) {
  const auto index = static_cast<uint32_t>(selector);
  return index < std::size(kActivationKeys) ? kActivationKeys[index] : 0;
}

[[gnu::always_inline]] inline bool IsSelectedLockKey(uint32_t virtual_key, int32_t selector) {
  const uint32_t lock_key = LockKeyOf(selector);
  return lock_key != 0 && virtual_key == lock_key;
}

HookVerdict TranslateKeyDown(const KeyEvent& event, const TranslatorSettings& settings,
                             TranslatorHost& host) {
  if (IsSelectedLockKey(event.virtual_key, settings.activation_key)) {
    host.ToggleActivation();
    return HookVerdict::PassOn;
  }
  // Keys in a menu and on buttons are no text. A button ends the syllable as
  // a click would; a menu leaves it to the text it came from.
  if (event.target != KeyEvent::Target::Text) {
    if (event.target == KeyEvent::Target::Button) ResetSyllableContext();
    return HookVerdict::PassOn;
  }
  if (!IsTranslatable(event, settings)) {
    if (IsContextResetKey(event.virtual_key)) ResetSyllableContext();
    return HookVerdict::PassOn;
  }
  // Another translation is being typed (here or in another process): leave
  // the key alone rather than interleave two syllables.
  if (!host.TrySetBusy()) return HookVerdict::EndChain;

  uint16_t output[kOutputBufferUnits] = {};
  uint32_t count = 0;
  const ComposerKey key = ComposerKeyOf(event, settings);
  const int32_t shift = key.shift ? 1 : 0;
  ComposerOf(settings)(shift, key.scan_code, SyllableContext, output, &count);
  host.SendText(count, output);
  host.SetBusy(false);
  return HookVerdict::EndChain;
}

}  // namespace

uint32_t ActivationVirtualKey(int32_t selector) {
  return LockKeyOf(selector);
}

bool IsActivationKey(uint32_t virtual_key, int32_t selector) {
  return IsSelectedLockKey(virtual_key, selector);
}

void ResetSyllableContext() {
  SyllableContext[0] = 0;
}

namespace {

// The two key paths read the settings, which only keys need. They stay out of
// line so that TranslateKeyEvent, which every message of every GUI thread
// passes, needs no stack frame.
[[gnu::noinline]] HookVerdict TranslateKeyDownEvent(const KeyEvent& event, TranslatorHost& host) {
  return TranslateKeyDown(event, host.ReadSettings(), host);
}

[[gnu::noinline]] HookVerdict TranslateKeyUp(const KeyEvent& event, TranslatorHost& host) {
  if (!IsTranslatable(event, host.ReadSettings())) return HookVerdict::PassOn;
  host.ReplaceKeyUp();
  return HookVerdict::EndChain;
}

}  // namespace

HookVerdict TranslateKeyEvent(const KeyEvent& event, TranslatorHost& host) {
  // Tested first: most messages are neither keys nor clicks.
  if (event.kind == KeyEventKind::Other) return HookVerdict::PassOn;
  switch (event.kind) {
    case KeyEventKind::KeyDown:
      return TranslateKeyDownEvent(event, host);
    case KeyEventKind::KeyUp:
      return TranslateKeyUp(event, host);
    case KeyEventKind::LeftButtonDown:
    case KeyEventKind::LeftButtonDoubleClick:
      ResetSyllableContext();
      return HookVerdict::PassOn;
    case KeyEventKind::Other:
      break;
  }
  return HookVerdict::PassOn;
}

}  // namespace varnex
