// A model of typing into an editor through the real keystroke translator:
// characters become key presses on a US keyboard, and an editor host applies
// what the translator asks to type. Used by varnex-type, the tests and the
// fuzzer; never by the hook library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/translator.h"
#include "tools/key_notation.h"

namespace varnex {

inline constexpr uint32_t kVkEnter = 13;
inline constexpr uint32_t kVkBackspace = 8;

struct KeyStroke {
  uint32_t virtual_key = 0;
  uint32_t scan_code = 0;
  bool shift = false;
};

// The virtual-key code that a US layout gives the key with this scan code
// (0 for scan codes that the layout does not use).
uint32_t UsVirtualKey(uint32_t scan);

// The key press that types c on a US keyboard: the unshifted key when both
// states type it; a newline is the Enter key, the character 8 the Backspace
// key. Empty when no key types c.
std::optional<KeyStroke> KeyForCharacter(char32_t c);

// The key press of one character of a typing stream (bench/typing_streams.h):
// as KeyForCharacter, but a tab stands for Shift with the space bar.
std::optional<KeyStroke> KeyForStreamCharacter(char c);

// The platform of models, tests and benchmarks: it hands each event to the
// translator as the hook does (the busy flag taken around the call, the
// settings read once) and carries out the action. The settings and the busy
// flag are plain fields instead of shared memory; each part of an action is
// a virtual function that does nothing unless a model says otherwise.
class ModelPlatform {
 public:
  TranslatorSettings settings{0, 0, 0};  // Tibetan input on, JOLA, Scroll Lock
  // Held by another translation when set (a model of another process).
  bool busy = false;

  // Carries out the translator's action for event; returns its verdict.
  HookVerdict Handle(const KeyEvent& event);

  // The parts of an action, in the order Handle carries them out.
  virtual void ToggleActivation() {}
  virtual void SyllableBegins(uintptr_t window) { (void)window; }
  virtual bool ScreenHoldsSyllable() { return true; }
  // Message::Replace: count backspaces, then text (zero-terminated).
  virtual void SendText(uint32_t count, const uint16_t* text) {
    (void)count;
    (void)text;
  }
  // Message::FollowErasures: count backspaces before the message.
  virtual void EraseBefore(uint32_t count) { (void)count; }
  // Message::NullKeyUp.
  virtual void ReplaceKeyUp() {}

 protected:
  ModelPlatform() = default;
  ModelPlatform(const ModelPlatform&) = default;
  ModelPlatform& operator=(const ModelPlatform&) = default;
  virtual ~ModelPlatform() = default;
};

// An editor with its caret at the end of its text. It inserts every unit it
// is sent, erases one unit per backspace and ignores the character 0. The
// activation key switches its bypass flag, as the lock key's light does.
class EditorModel final : public ModelPlatform {
 public:
  std::u16string text;

  // What the last key-down asked for.
  uint32_t last_count = 0;
  std::u16string last_output;
  uint32_t last_erased_before = 0;  // EraseBefore, or 0
  int send_calls = 0;
  int erase_before_calls = 0;
  int toggle_calls = 0;
  int replace_key_up_calls = 0;

  void ToggleActivation() override {
    ++toggle_calls;
    settings.bypass = settings.bypass == 0 ? 1 : 0;
  }
  void SendText(uint32_t count, const uint16_t* units) override;
  void EraseBefore(uint32_t count) override;
  void ReplaceKeyUp() override { ++replace_key_up_calls; }

  // An application's own handling of a key that reached it untranslated:
  // Enter, Backspace and the keys of characters.
  void ReceivePlainKey(const KeyStroke& key);
};

// The name of the key that types c in traces (KeyName): the character
// itself, or "space", "Enter" or "BS" (the character 8, a Backspace press).
std::string KeyLabel(char32_t c);

struct TraceStep {
  std::string key;          // KeyLabel of the key
  uint32_t backspaces = 0;  // erasures the translator asked for
  std::u16string output;
  std::u16string context;
};

// Types key presses into an EditorModel, starting from the state of a freshly
// loaded process: empty syllable context and fresh composer state.
class Typist {
 public:
  explicit Typist(KeyboardType type) : Typist(StoredNumber(type)) {}
  // Any stored KbdType, also one that is none (typed as JOLA).
  explicit Typist(int32_t kbd_type);

  EditorModel& host() { return host_; }
  // What the editor holds.
  const std::u16string& text() const { return host_.text; }

  // One press and release; returns what the key did.
  TraceStep Press(const KeyStroke& key, std::string label);

  // A key that reaches the editor as it is (Control or Alt with a key, a key
  // of the numeric keypad), given by its key-down: the editor gets only what
  // the translator erases in front of it; its own effect is the caller's.
  TraceStep PressPassingKey(const KeyEvent& down, std::string label);

  // One step of the key notation (tools/key_notation.h): a press, a press
  // or a release alone, or a left click. Modifiers of a press are held
  // around it; Control or Alt with a key passes as PressPassingKey's keys.
  TraceStep PressStep(const KeyStep& key);

  // Types a text of the key notation; fails on the first step no key
  // types, returning the offset and the reason.
  ParsedKeys TypeKeys(std::string_view notation, std::vector<TraceStep>* trace);

  // A press of the activation key (Scroll Lock), which switches Tibetan
  // input on or off.
  TraceStep PressActivationKey();

  // Types every character (the character 8 is a Backspace press); fails on
  // the first character that no key types, returning its index.
  std::optional<size_t> Type(std::u32string_view text, std::vector<TraceStep>* trace);

 private:
  EditorModel host_;
  bool shift_held_ = false;  // between {Shift down} and {Shift up}
};

// Units in hex, four digits each, separated by spaces, each after prefix.
std::string FormatUnits(std::u16string_view text, const char* prefix);
// "U+0F42 U+0F84" style, empty for an empty text.
inline std::string FormatCodePoints(std::u16string_view text) {
  return FormatUnits(text, "U+");
}
std::string TraceLine(const TraceStep& step);

}  // namespace varnex
