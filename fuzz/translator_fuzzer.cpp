// libFuzzer target: arbitrary streams of messages, settings changes and busy
// flags from other processes, fed to the real keystroke translator with a
// model editor as its host. Every step checks what typing must never break:
// the context stays terminated within its capacity, the editor's text ends
// with the context, no key erases more than the context held, no output is
// longer than 8 units, and the translator never leaves the busy flag set.
// And Backspace: each Backspace that undoes returns the editor to exactly the
// text it had before the key it undoes, and, within the last kMinUndoKeys keys
// of the history, Backspace always undoes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/acip.h"
#include "engine/context.h"
#include "engine/ewts.h"
#include "engine/keyboard_types.h"
#include "engine/keytable.h"
#include "engine/translator.h"
#include "engine/undo.h"
#include "fuzz/event_stream.h"
#include "tools/typist.h"

using namespace varnex;

namespace {

using namespace fuzz_format;

[[noreturn]] void Fail(const char* what, size_t step) {
  std::fprintf(stderr, "invariant broken at step %zu: %s\n", step, what);
  std::abort();
}

// Length of the context, or kContextCapacity when no terminator lies within
// its capacity.
uint32_t BoundedContextLength() {
  uint32_t length = 0;
  while (length < kContextCapacity && SyllableContext[length] != 0) ++length;
  return length;
}

// An editor with its caret at the end, which applies only what the
// translator asks to type: so the context, since its last reset, is exactly
// the end of the editor's text.
class ModelEditor final : public ModelPlatform {
 public:
  std::u16string text;
  size_t step = 0;
  uint32_t context_length_before = 0;
  int send_calls = 0;
  uint32_t last_count = 0;  // the backspaces of the last SendText
  int erase_before_calls = 0;
  bool undoing = false;  // a Backspace: its erasures may reach before the context

  void SendText(uint32_t count, const uint16_t* units) override {
    ++send_calls;
    if (!undoing && count > context_length_before) {
      Fail("more backspaces than the context held", step);
    }
    uint32_t length = 0;
    while (length <= kMaxOutputUnits && units[length] != 0) ++length;
    if (length > kMaxOutputUnits) Fail("output longer than 8 units", step);
    if (count > text.size()) Fail("backspaces beyond the editor's text", step);
    last_count = count;
    text.resize(text.size() - count);
    text.append(units, units + length);
  }

  void EraseBefore(uint32_t count) override {
    ++erase_before_calls;
    if (count == 0) Fail("EraseBefore of nothing", step);
    if (count > context_length_before) Fail("erasures beyond the context", step);
    if (send_calls > 0) Fail("EraseBefore and SendText for one message", step);
    text.resize(text.size() - count);
  }
};

// What the undo must give back: the editor's text before each key of the
// history, and how many undos the history guarantees (it may hold more).
struct UndoModel {
  std::vector<std::u16string> screens;
  uint32_t guaranteed = 0;
  int composer = -1;  // ComposerClass of the history

  void Clear() {
    screens.clear();
    guaranteed = 0;
  }
};

constexpr uint32_t kGuaranteedUndos = kMinUndoKeys;

// The composer the translator types with, as its table of keyboard types
// has them: one per type (unknown types are JOLA), and for JOLA and ACIP one
// more with the Tibetan digits. The history starts anew when it changes.
int ComposerClass(const TranslatorSettings& settings) {
  const KeyboardTypeRow& type = RowOf(TypedKeyboardType(settings.kbd_type));
  const bool digits = settings.tibetan_digits != 0 && type.digits_follow_setting;
  return 2 * static_cast<int>(type.type) + (digits ? 1 : 0);
}

bool IsTranslatable(const ModelEditor& editor, const KeyEvent& event) {
  return editor.settings.bypass == 0 && !event.control_down && !event.extended &&
         KeyToAscii(event.shift_down ? 1 : 0, event.scan_code) != 0;
}

// Keys that type nothing and leave the history alone: Shift, Control and
// Alt, and the unassigned virtual keys 0x97 to 0x9F, which mean nothing.
bool KeepsTheHistory(uint32_t virtual_key) {
  return (virtual_key >= 16 && virtual_key <= 18) || (virtual_key >= 0x97 && virtual_key <= 0x9F);
}

// Follows a key-down through the history as the translator must keep it.
void FollowKeyDown(UndoModel& undo, const ModelEditor& editor, const KeyEvent& event,
                   const std::u16string& text_before, HookVerdict verdict, bool busy_before) {
  const bool translatable = IsTranslatable(editor, event);
  if (editor.send_calls > 0 && translatable) {  // a key of the history
    const int composer = ComposerClass(editor.settings);
    if (composer != undo.composer) {
      // The syllable of the other composer ended: the key's erasures were
      // its pending mark, which undoing the key does not bring back.
      undo.Clear();
      undo.screens.push_back(text_before.substr(0, text_before.size() - editor.last_count));
    } else {
      undo.screens.push_back(text_before);
    }
    undo.composer = composer;
    if (undo.guaranteed < kGuaranteedUndos) ++undo.guaranteed;
    return;
  }
  if (editor.send_calls > 0) {  // Backspace undid a key
    if (event.virtual_key != 8) Fail("SendText for a key that is not translated", editor.step);
    if (undo.screens.empty()) Fail("Backspace undid a key outside the history", editor.step);
    if (editor.text != undo.screens.back()) {
      Fail("Backspace did not give back the text before the key", editor.step);
    }
    undo.screens.pop_back();
    if (undo.guaranteed > 0) --undo.guaranteed;
    return;
  }
  if (event.virtual_key == 8 && !translatable && editor.settings.bypass == 0 &&
      !event.control_down && !busy_before && undo.guaranteed > 0) {
    Fail("Backspace did not undo within the history", editor.step);
  }
  // A translatable key left alone because another translation is running.
  if (translatable && verdict == HookVerdict::EndChain && editor.erase_before_calls == 0) return;
  if (!translatable && KeepsTheHistory(event.virtual_key)) return;
  undo.Clear();
}

void CheckAfterStep(const ModelEditor& editor, bool busy_before) {
  const uint32_t length = BoundedContextLength();
  if (length >= kContextCapacity) Fail("context not terminated within its capacity", editor.step);
  if (editor.busy != busy_before) Fail("busy flag changed by the translator", editor.step);
  if (editor.send_calls > 1) Fail("more than one SendText for one message", editor.step);
  if (length > editor.text.size() ||
      editor.text.compare(editor.text.size() - length, length,
                          reinterpret_cast<const char16_t*>(SyllableContext), length) != 0) {
    Fail("editor text does not end with the context", editor.step);
  }
}

void Deliver(ModelEditor& editor, UndoModel& undo, const KeyEvent& event) {
  editor.context_length_before = BoundedContextLength();
  editor.send_calls = 0;
  editor.erase_before_calls = 0;
  const bool busy_before = editor.busy;
  const std::u16string text_before = editor.text;
  editor.undoing = event.kind == KeyEventKind::KeyDown && event.virtual_key == 8 &&
                   !IsTranslatable(editor, event);
  const HookVerdict verdict = editor.Handle(event);
  CheckAfterStep(editor, busy_before);
  switch (event.kind) {
    case KeyEventKind::KeyDown:
      FollowKeyDown(undo, editor, event, text_before, verdict, busy_before);
      break;
    case KeyEventKind::LeftButtonDown:
    case KeyEventKind::LeftButtonDoubleClick:
      undo.Clear();
      break;
    default:
      if (editor.send_calls > 0 || editor.erase_before_calls > 0) {
        Fail("typing for a message that is no key-down or click", editor.step);
      }
      break;
  }
}

void Press(ModelEditor& editor, UndoModel& undo, KeyEvent event) {
  event.kind = KeyEventKind::KeyDown;
  Deliver(editor, undo, event);
  event.kind = KeyEventKind::KeyUp;
  Deliver(editor, undo, event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A freshly loaded process.
  ResetSyllableContext();
  ResetAcipState();
  ResetEwtsState();
  ModelEditor editor;
  UndoModel undo;

  for (size_t at = 0; at + kStepBytes <= size; at += kStepBytes, ++editor.step) {
    const uint8_t op = data[at];
    const uint8_t a = data[at + 1];
    const uint8_t b = data[at + 2];
    KeyEvent event;
    event.shift_down = (op & kShiftBit) != 0;
    event.control_down = (op & kControlBit) != 0;
    switch (op & 0x0F) {
      case kKeyDownOnly:
      case kKeyUpOnly:
        event.kind = (op & 0x0F) == kKeyDownOnly ? KeyEventKind::KeyDown : KeyEventKind::KeyUp;
        event.virtual_key = b;
        event.scan_code = (op & kAltBit) != 0 ? 0xFFFFFF00u | a : a;
        Deliver(editor, undo, event);
        break;
      case kLeftButton:
        event.kind =
            (a & 1) != 0 ? KeyEventKind::LeftButtonDoubleClick : KeyEventKind::LeftButtonDown;
        Deliver(editor, undo, event);
        break;
      case kOtherMessage:
        event.kind = KeyEventKind::Other;
        event.virtual_key = b;
        event.scan_code = a;
        Deliver(editor, undo, event);
        break;
      case kSetKbdType:  // with the Tibetan digits setting from the second byte
        editor.settings.kbd_type = static_cast<int8_t>(a);
        editor.settings.tibetan_digits = b & 1;
        break;
      case kSetBypass:
        editor.settings.bypass = static_cast<int8_t>(a);
        break;
      case kSetActivationKey:
        editor.settings.activation_key = a % 5;
        break;
      case kSetForeignBusy:
        editor.busy = (a & 1) != 0;
        break;
      case kPressLockKey:
        event.virtual_key = ActivationVirtualKey(a % 3);
        event.scan_code = 70;
        Press(editor, undo, event);
        break;
      default:  // a key press and release
        event.scan_code = a % 64;
        event.virtual_key = (op & kAltBit) != 0 ? b : UsVirtualKey(event.scan_code);
        Press(editor, undo, event);
        break;
    }
  }
  return 0;
}
