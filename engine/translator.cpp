#include "engine/translator.h"

#include <bit>
#include <cstddef>
#include <iterator>

#include "engine/acip.h"
#include "engine/ewts.h"
#include "engine/jola.h"
#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/tcrc.h"
#include "engine/undo.h"

namespace varnex {

uint16_t SyllableContext[kContextCapacity];
uint16_t ActionText[kOutputBufferUnits];

namespace {

constexpr uint32_t kVkBackspace = 8;
constexpr uint32_t kVkZ = 'Z';
// The keys that are not translated and leave the syllable alone; every other
// one may change the text or move the caret (Escape, a function key, Control
// or Alt with any key, Delete ...), so it ends the syllable.
// - Shift, Control and Alt, pressed between translated keys, keep its
//   history too;
constexpr uint32_t HistoryKeepingKeys[] = {16, 17, 18};
// - Caps Lock and Insert (and Num Lock and Scroll Lock, beyond the mask)
//   change neither the text nor the caret, but end its history;
constexpr uint32_t SyllableKeepingKeys[] = {20, 45};
// - the unassigned virtual keys type nothing and mean nothing.
constexpr uint32_t kFirstUnassignedKey = 0x97, kLastUnassignedKey = 0x9F;

constexpr uint32_t kVkScrollLock = kLockKeys[static_cast<size_t>(LockKey::ScrollLock)].virtual_key;
constexpr uint32_t kVkNumLock = kLockKeys[static_cast<size_t>(LockKey::NumLock)].virtual_key;

constexpr uint64_t HistoryKeepingMask() {
  uint64_t mask = 0;
  for (uint32_t key : HistoryKeepingKeys) mask |= uint64_t{1} << key;
  return mask;
}

constexpr uint64_t SyllableKeepingMask() {
  uint64_t mask = HistoryKeepingMask();
  for (uint32_t key : SyllableKeepingKeys) mask |= uint64_t{1} << key;
  return mask;
}

// The window of the current syllable (KeyEvent::window), per process like
// the syllable.
uintptr_t SyllableWindow = 0;

// The composers of each keyboard type, in the order of KeyboardType: with
// ASCII digits and with the Tibetan digits setting on (the same composer
// where the setting changes nothing).
struct Composers {
  Composer* compose;
  Composer* compose_tibetan_digits;
};

constexpr Composers kComposers[kKeyboardTypeCount] = {
    {ConvertToJola, ConvertToJolaTibetanDigits},
    {ConvertToAcip, ConvertToAcipTibetanDigits},
    {ConvertToEwts, ConvertToEwts},
    {ConvertToTcrc, ConvertToTcrc},
};
static_assert(static_cast<size_t>(KeyboardType::Jola) == 0 &&
              static_cast<size_t>(KeyboardType::Acip) == 1 &&
              static_cast<size_t>(KeyboardType::Ewts) == 2 &&
              static_cast<size_t>(KeyboardType::Tcrc) == 3);

struct TypedKeyboard {
  Composer* compose;
  bool follows_letters;
};

// The stored numbers are the table's indices: a range test finds the row.
static_assert(StoredNumber(KeyboardType::Jola) == 0 && StoredNumber(KeyboardType::Acip) == 1 &&
              StoredNumber(KeyboardType::Ewts) == 2 && StoredNumber(KeyboardType::Tcrc) == 3);

[[gnu::always_inline]] inline TypedKeyboard KeyboardOf(const TranslatorSettings& settings) {
  const auto stored = static_cast<uint32_t>(settings.kbd_type);
  const size_t type = stored < kKeyboardTypeCount ? stored : 0;
  const Composers& composers = kComposers[type];
  return {settings.tibetan_digits != 0 ? composers.compose_tibetan_digits : composers.compose,
          kKeyboardTypes[type].follows_letters};
}

struct ComposerKey {
  uint32_t scan_code;
  bool shift;
};

// The key as the composer takes it: its position, or for the transliterations
// the US key that types the letter the user's keyboard gives it.
[[gnu::always_inline]] inline ComposerKey ComposerKeyOf(const KeyEvent& event,
                                                        const TypedKeyboard& type) {
  if (event.letter_scan_code == KeyEvent::kSameKey || !type.follows_letters) {
    return {event.scan_code, event.shift_down};
  }
  return {event.letter_scan_code, event.letter_shift};
}

// Shift, Control, the extended flag and the target are neighbours: one load
// reads all four, and the three reasons of no text are the word without
// Shift's byte.
static_assert(offsetof(KeyEvent, control_down) == offsetof(KeyEvent, shift_down) + 1 &&
              offsetof(KeyEvent, extended) == offsetof(KeyEvent, shift_down) + 2 &&
              offsetof(KeyEvent, target) == offsetof(KeyEvent, shift_down) + 3);
static_assert(sizeof(bool) == 1 && sizeof(KeyEvent::Target) == 1);
constexpr uint32_t kShiftByteOfWord =
    std::endian::native == std::endian::little ? 0xFF : 0xFF000000;

// Whether the composer types the key; its scan code then lies below 64, which
// the history relies on.
[[gnu::always_inline]] inline bool IsTranslatableKey(ComposerKey key) {
  static_assert(kKeyTableRows <= 64);
  return HasEnglish(key.shift, key.scan_code);
}

// The key as the history stores it: scan code | Shift << 7.
[[gnu::always_inline]] inline uint32_t PackedKey(ComposerKey key) {
  return key.scan_code | (key.shift ? 0x80u : 0u);
}

// Nonzero when Control is down, the key is an extended one or it goes to no
// text.
[[gnu::always_inline]] inline uint32_t NoTextReasons(const KeyEvent& event) {
  static_assert(static_cast<uint8_t>(KeyEvent::Target::Text) == 0);
  uint32_t word;
  __builtin_memcpy(&word, &event.shift_down, sizeof word);
  return word & ~kShiftByteOfWord;
}

[[gnu::always_inline]] inline uint32_t LockKeyOf(int32_t selector) {
  const LockKeyRow* row = StoredLockKey(selector);
  return row != nullptr ? row->virtual_key : 0;
}

// The bits that the three lock keys share, and those in which they differ:
// a key that differs from them elsewhere is none of them.
constexpr uint32_t LockKeysCommonBits() {
  uint32_t bits = ~0u;
  for (const LockKeyRow& key : kLockKeys) bits &= key.virtual_key;
  return bits;
}
constexpr uint32_t LockKeysVaryingBits() {
  uint32_t bits = 0;
  for (const LockKeyRow& key : kLockKeys) bits |= key.virtual_key;
  return bits & ~LockKeysCommonBits();
}

// Nearly every key is none of the three lock keys: one mask test rejects it
// before the selector is looked at (only eight keys pass it).
[[gnu::always_inline]] inline bool MayBeLockKey(uint32_t virtual_key) {
  static_assert(LockKeysVaryingBits() == 0x85 && LockKeysCommonBits() == 0x10);
  return (virtual_key & ~LockKeysVaryingBits()) == LockKeysCommonBits();
}

[[gnu::always_inline]] inline bool IsSelectedLockKey(uint32_t virtual_key, int32_t selector) {
  if (!MayBeLockKey(virtual_key)) return false;
  const uint32_t lock_key = LockKeyOf(selector);
  return lock_key != 0 && virtual_key == lock_key;
}

// Whether the key goes to the window of the syllable: a key whose window is
// unknown (0) is taken to go there, as every click is.
[[gnu::always_inline]] inline bool InSyllableWindow(const KeyEvent& event) {
  return event.window == 0 || event.window == SyllableWindow;
}

// Keys that undo typing: Control+Z, and Alt+Backspace, the Edit control's
// older undo key. Erasing a pending mark in front of them would give them the
// erasure to undo, which brings the mark back; they end the syllable as it
// stands.
[[gnu::always_inline]] inline bool UndoesTyping(const KeyEvent& event) {
  if (event.kind == KeyEventKind::SystemKeyDown) return event.virtual_key == kVkBackspace;
  return event.control_down && event.virtual_key == kVkZ;
}

constexpr KeyAction PassAction() {
  return {};
}

// A translated key while another translation is being typed: the key is left
// alone (the application gets it as it is) rather than two syllables
// interleaved.
constexpr KeyAction LeaveAlone() {
  KeyAction action;
  action.verdict = HookVerdict::EndChain;
  return action;
}

// The syllable ends (a key or click after which the text or the caret may not
// be what the translator typed, Tibetan input switched off). What the
// syllable's composer typed only as a pending choice, the open halanta of an
// ACIP consonant say, is erased in the syllable's window before the key or
// click takes effect, so the text is what a settling key would have left.
// Its composer, not the one the settings name now: the layout may have
// changed since.
[[gnu::noinline]] KeyAction EndSyllable(const KeyEvent& event, const TranslatorSettings& settings) {
  if (SyllableContext[0] == 0) {
    ClearUndoHistory();
    return PassAction();
  }
  const uint32_t provisional = InSyllableWindow(event) && !UndoesTyping(event)
                                   ? ProvisionalUnits(UndoComposer, SyllableContext)
                                   : 0;
  ResetSyllableContext();
  if (provisional == 0 || settings.busy != 0) return PassAction();
  KeyAction action;
  action.verdict = HookVerdict::EndChain;
  action.message = KeyAction::Message::FollowErasures;
  action.erase = static_cast<uint16_t>(provisional);
  return action;
}

// Backspace with keys of the syllable to undo: the screen and the syllable go
// back to what they were before the last key. Otherwise Backspace erases as
// it always does, and the syllable ends.
[[gnu::noinline]] KeyAction Backspace(const KeyEvent& event, const TranslatorSettings& settings) {
  if (settings.bypass == 0 && settings.busy == 0 && NoTextReasons(event) == 0 &&
      UndoPosition != 0 && InSyllableWindow(event)) {
    KeyAction action;
    uint32_t erase = 0;
    ClearOutput(ActionText);
    if (UndoLastKey(&erase, ActionText)) {
      action.verdict = HookVerdict::EndChain;
      action.message = KeyAction::Message::Replace;
      action.erase = static_cast<uint16_t>(erase);
      action.off_screen = KeyAction::OffScreen::EndSyllable;
      return action;
    }
  }
  ResetSyllableContext();
  return PassAction();
}

// A key is about to be typed into another window than the syllable's: the
// syllable there ends without erasing (that window is not where the key
// goes), and the key begins one in its own window.
[[gnu::noinline]] void MoveSyllableTo(uintptr_t window) {
  ResetSyllableContext();
  SyllableWindow = window;
}

// A key is about to be typed on an empty syllable or with another composer
// (the layout changed): a syllable begins. One left, typed with another
// composer, ends as any syllable does, its pending mark erased in front of
// the new key's text. Returns the number of units so erased.
[[gnu::noinline]] uint32_t BeginSyllable() {
  uint32_t settled = 0;
  if (SyllableContext[0] != 0) {
    settled = ProvisionalUnits(UndoComposer, SyllableContext);
    ResetSyllableContext();
  }
  return settled;
}

// Composes a translated key, packed (PackedKey), and types it after settled
// erasures (a pending mark of the syllable that ended in front of it).
[[gnu::always_inline]] inline KeyAction ComposeAndType(uint32_t key, Composer* compose,
                                                       uint32_t settled, bool begins) {
  RecordUndoKey(key);
  KeyAction action;
  uint32_t count;
  ComposePackedKey(compose, key, ActionText, &count);
  action.verdict = HookVerdict::EndChain;
  action.message = KeyAction::Message::Replace;
  action.begins_syllable = begins;
  action.off_screen = KeyAction::OffScreen::TypeAfresh;
  action.erase = static_cast<uint16_t>(count + settled);
  return action;
}

// The rare steps before a key is composed: a syllable begins (its context is
// empty or the key is typed with another composer), and the history takes
// its copy when one is due (PrepareUndoFor).
[[gnu::noinline]] KeyAction PrepareAndTypeKey(uint32_t key, Composer* compose) {
  uint32_t settled = 0;
  const bool begins = SyllableContext[0] == 0 || compose != UndoComposer;
  if (begins) settled = BeginSyllable();
  PrepareUndoFor(compose);
  return ComposeAndType(key, compose, settled, begins);
}

// A translated key, packed (PackedKey), going to the syllable's window.
[[gnu::always_inline]] inline KeyAction TypeKey(uint32_t key, Composer* compose,
                                                const TranslatorSettings& settings) {
  if (settings.busy != 0) return LeaveAlone();
  // One test for the rare steps: a history that has just begun (every
  // syllable's first key), a copy that is due, another composer. A key whose
  // composer emptied the context at a boundary of its own goes on with the
  // history, and the window's record of the syllable with it.
  if ((UndoPosition & (kUndoCheckpointKeys - 1)) == 0 || compose != UndoComposer) {
    return PrepareAndTypeKey(key, compose);
  }
  return ComposeAndType(key, compose, 0, false);
}

// A key that is not translated: it keeps the syllable (Shift, Control, Alt,
// an unassigned key), ends only its history (Insert, the lock keys), undoes a
// key (Backspace) or ends the syllable (every other key).
[[gnu::always_inline]] inline KeyAction PassKey(const KeyEvent& event,
                                                const TranslatorSettings& settings) {
  const uint32_t key = event.virtual_key;
  // English typing: no syllable and no history to end.
  if (SyllableContext[0] == 0 && UndoPosition == 0) return PassAction();
  if (key < 64) {
    if (((SyllableKeepingMask() >> key) & 1) != 0) {
      if (((HistoryKeepingMask() >> key) & 1) == 0) ClearUndoHistory();
      return PassAction();
    }
    if (key == kVkBackspace) return Backspace(event, settings);
  } else if (key == kVkNumLock || key == kVkScrollLock) {
    ClearUndoHistory();
    return PassAction();
  } else if (key - kFirstUnassignedKey <= kLastUnassignedKey - kFirstUnassignedKey) {
    return PassAction();
  }
  return EndSyllable(event, settings);
}

// Keys in a menu and on buttons are no text. A button ends the syllable as a
// click would (its text is elsewhere: nothing is erased); a menu leaves the
// syllable to the text it came from, but its command may change that text.
[[gnu::noinline]] KeyAction PassNonTextKey(const KeyEvent& event) {
  if (event.target == KeyEvent::Target::Button) {
    ResetSyllableContext();
  } else {
    ClearUndoHistory();
  }
  return PassAction();
}

// The activation key: the platform switches, then asks AfterModeSwitch.
constexpr KeyAction SwitchMode() {
  KeyAction action;
  action.switches_mode = true;
  return action;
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
  ClearUndoHistory();
}

namespace {

// A key-down that goes to text while Tibetan input is on, which is no lock key
// and, unless its letter is another key's, one that the composers type.
[[gnu::noinline]] KeyAction TypeTextKeyDown(const KeyEvent& event,
                                            const TranslatorSettings& settings) {
  const TypedKeyboard type = KeyboardOf(settings);
  ComposerKey key{event.scan_code, event.shift_down};  // tested by the caller
  if (event.letter_scan_code != KeyEvent::kSameKey) {
    key = ComposerKeyOf(event, type);
    if (!IsTranslatableKey(key)) return PassKey(event, settings);
  }
  if (event.window != SyllableWindow) MoveSyllableTo(event.window);
  return TypeKey(PackedKey(key), type.compose, settings);
}

// A key-down that is no activation key. A key that is no text, any key while
// Tibetan input is off (English typing) and a key that no composer types is
// not translated whatever the keyboard type. One test for the three reasons
// of no text; the target is told apart only then: a menu or button takes
// the key whether Tibetan input is on or off.
[[gnu::always_inline]] inline KeyAction DecideKeyDown(const KeyEvent& event,
                                                      const TranslatorSettings& settings) {
  if (NoTextReasons(event) != 0) {
    if (event.target != KeyEvent::Target::Text) return PassNonTextKey(event);
    return PassKey(event, settings);
  }
  if (settings.bypass != 0) return PassKey(event, settings);
  // The keyboard type matters only for a key whose letter is another key's.
  if (event.letter_scan_code == KeyEvent::kSameKey &&
      !IsTranslatableKey({event.scan_code, event.shift_down})) {
    return PassKey(event, settings);
  }
  return TypeTextKeyDown(event, settings);
}

// Out of line so that TranslateKeyEvent, which every message of every GUI
// thread passes, needs no stack frame.
[[gnu::noinline]] KeyAction TranslateKeyDown(const KeyEvent& event,
                                             const TranslatorSettings& settings) {
  if (IsSelectedLockKey(event.virtual_key, settings.activation_key)) return SwitchMode();
  return DecideKeyDown(event, settings);
}

[[gnu::noinline]] KeyAction TranslateClick(const KeyEvent& event,
                                           const TranslatorSettings& settings) {
  return EndSyllable(event, settings);
}

// A key with Alt held, or F10: never text. The activation key switches as
// without Alt; Alt+Backspace undoes, and every other key but the modifiers
// ends the syllable as Control with a key does.
[[gnu::noinline]] KeyAction TranslateSystemKeyDown(const KeyEvent& event,
                                                   const TranslatorSettings& settings) {
  if (IsSelectedLockKey(event.virtual_key, settings.activation_key)) return SwitchMode();
  if (event.target != KeyEvent::Target::Text) return PassNonTextKey(event);
  if (event.virtual_key == kVkBackspace) return EndSyllable(event, settings);
  return PassKey(event, settings);
}

// The key-up of a translated key: its key-down's text took the key's place.
// Only a key whose letter is another key's needs the keyboard type.
[[gnu::noinline]] KeyAction TranslateKeyUp(const KeyEvent& event,
                                           const TranslatorSettings& settings) {
  if (NoTextReasons(event) != 0 || settings.bypass != 0) return PassAction();
  const ComposerKey key = event.letter_scan_code == KeyEvent::kSameKey
                              ? ComposerKey{event.scan_code, event.shift_down}
                              : ComposerKeyOf(event, KeyboardOf(settings));
  if (!IsTranslatableKey(key)) return PassAction();
  KeyAction action;
  action.verdict = HookVerdict::EndChain;
  action.message = KeyAction::Message::NullKeyUp;
  return action;
}

// The handler of each kind of message but Other, in the order of
// KeyEventKind: one indexed jump instead of a chain of comparisons.
using EventHandler = KeyAction(const KeyEvent&, const TranslatorSettings&);
constexpr EventHandler* kEventHandlers[] = {TranslateKeyDown, TranslateKeyUp, TranslateClick,
                                            TranslateClick, TranslateSystemKeyDown};
static_assert(static_cast<uint32_t>(KeyEventKind::KeyDown) == 0 &&
              static_cast<uint32_t>(KeyEventKind::KeyUp) == 1 &&
              static_cast<uint32_t>(KeyEventKind::LeftButtonDown) == 2 &&
              static_cast<uint32_t>(KeyEventKind::LeftButtonDoubleClick) == 3 &&
              static_cast<uint32_t>(KeyEventKind::SystemKeyDown) == 4 &&
              static_cast<uint32_t>(KeyEventKind::Other) == std::size(kEventHandlers));

}  // namespace

KeyAction TranslateKeyEvent(const KeyEvent& event, const TranslatorSettings& settings) {
  // Tested first: most messages are neither keys nor clicks (Other, and any
  // value beyond the kinds, passes).
  const auto kind = static_cast<uint32_t>(event.kind);
  if (kind >= std::size(kEventHandlers)) return PassAction();
  return kEventHandlers[kind](event, settings);
}

// Switching Tibetan input off ends the syllable; switching it on starts
// afresh.
KeyAction AfterModeSwitch(const KeyEvent& event, const TranslatorSettings& settings,
                          bool tibetan_was_on) {
  const bool tibetan_on = settings.bypass == 0;
  if (tibetan_was_on && !tibetan_on) return EndSyllable(event, settings);
  if (tibetan_on && !tibetan_was_on) {
    ResetSyllableContext();
  } else {
    ClearUndoHistory();
  }
  return PassAction();
}

// A typed key begins a syllable of its own, composed on an empty context. The
// key and its composer are read back from where the key left them, so that
// the common path keeps neither.
KeyAction ActionOffScreen(const KeyAction& planned) {
  switch (planned.off_screen) {
    case KeyAction::OffScreen::TypeAfresh: {
      const uint32_t key = static_cast<uint8_t>(UndoKeys[(UndoPosition - 1) & (kUndoRingKeys - 1)]);
      Composer* const compose = UndoComposer;
      ResetSyllableContext();
      PrepareUndoFor(compose);
      return ComposeAndType(key, compose, 0, true);
    }
    case KeyAction::OffScreen::EndSyllable:
      ResetSyllableContext();
      return PassAction();
    case KeyAction::OffScreen::Pass:
      break;
  }
  return PassAction();
}

}  // namespace varnex
